// The demo's look-up lists, schedule, dashboard counts and notes routes.
#include "demo_backend.h"

#include <QDate>

namespace {

// Text that does not parse gives JSON null, so callers that go on to get_object depend on the
// literals in this file being valid objects.
Json::Value parsedText(std::string_view text)
{
    return Json::parse(text).value_or(Json::Value());
}

// A missing body, broken JSON or a body that is no object, such as "[]", all give an empty object,
// so handlers can look up fields without checking first.
Json::Object bodyOf(const RecordedRequest &request)
{
    if (auto body = request.json(); body && body->is_object())
        return body->get_object();
    return {};
}

// Sends the literal as it is, without parsing it, so a mistake in the JSON shows only at the
// client.
ScriptedAnswer fixed(std::string_view text)
{
    return ScriptedAnswer::jsonText(200, text);
}

QString today(int offsetDays = 0)
{
    return QDate::currentDate().addDays(offsetDays).toString(Qt::ISODate);
}

// The outer keys are countries and the inner ones their regions, so "CA" occurs twice with two
// meanings: Canada outside, California inside "US".
constexpr std::string_view provinces = R"({
  "CA": {"ON": "Ontario", "QC": "Quebec", "BC": "British Columbia", "AB": "Alberta", "NS": "Nova Scotia"},
  "US": {"NY": "New York", "CA": "California", "TX": "Texas", "WA": "Washington"},
  "DE": {"BY": "Bavaria", "BE": "Berlin", "HH": "Hamburg"}
})";

} // namespace

const Json::Object &DemoBackend::employeeNames()
{
    // Held as an object of its own, because the parsed value is a temporary that ends with this
    // statement. The ids are the ones the demo's leads use for their owners.
    static const Json::Object names =
        parsedText(R"({"12":"Ann Keller","14":"Bob Tremblay","17":"Omar Haddad","21":"Lina Sato","23":"Sam Ortega"})")
            .get_object();
    return names;
}

// Builds the current month's events for the given user: shifts by a rule, then three absences,
// then three reminders. They are appended in that order, so the list is not sorted by date, and
// the user only changes "user_id", not the plan.
Json::Array DemoBackend::schedule(std::int64_t user)
{
    // Goes back to the first of the month: on the 17th it adds 1 - 17 = -16 days.
    const QDate first = QDate::currentDate().addDays(1 - QDate::currentDate().day());
    // Days count from 1, so on(1) is the first itself. The fixed days used below go up to 26 and
    // exist in every month.
    const auto on = [&first](int day) { return Json::fromQString(first.addDays(day - 1).toString(Qt::ISODate)); };
    // An empty table gives JSON null, so a reminder can still be built without a task or ticket.
    const auto firstRow = [this](const QString &model) {
        const Json::Array &all = rows(model);
        return all.empty() ? Json::Value() : all.front();
    };
    Json::Array events;
    // One counter serves all three kinds of event and is raised before use, so ids start at 701
    // and are unique within one answer.
    int id = 700;
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        // Qt numbers Monday as 1, so this leaves out Friday to Sunday, and every third day
        // besides, which gives the month some gaps.
        if (first.addDays(day - 1).dayOfWeek() > Qt::Thursday || day % 3 == 0)
            continue;
        // Odd days get the early shift and even days the late one; days divisible by four are
        // marked as overload. If they fall between Monday and Thursday, day 5 runs 08:30 to 17:00
        // with 0, and day 8 runs 12:00 to 20:30 with 1.
        events.push_back(Json::Object{{"date", on(day)},
                                      {"type", "time_sheet"},
                                      {"data", Json::Object{{"id", ++id},
                                                            {"user_id", user},
                                                            {"start_time", day % 2 ? "08:30" : "12:00"},
                                                            {"end_time", day % 2 ? "17:00" : "20:30"},
                                                            {"is_overload", day % 4 == 0 ? 1 : 0}}}});
    }
    // The availability goes out as a text that itself contains JSON, so the client has to parse it
    // a second time.
    const auto timeOff = [&](int day, const char *type, const char *status, const char *availability) {
        events.push_back(Json::Object{{"date", on(day)},
                                      {"type", "time_off"},
                                      {"data", Json::Object{{"id", ++id},
                                                            {"user_id", user},
                                                            {"type", type},
                                                            {"status", status},
                                                            {"availability", availability}}}});
    };
    // The three entries differ in status and in shape: a range with a reason, a range without one,
    // and a day with no ranges. The weekday names are fixed and do not follow the date's real
    // weekday.
    timeOff(12, "vacation", "approved", R"({"monday":[{"from":"09:00","to":"17:00","reason":"Family visit"}]})");
    timeOff(19, "sick leave", "pending", R"({"friday":[{"from":"09:00","to":"13:00"}]})");
    timeOff(26, "personal", "declined", R"({"monday":[]})");
    // A null model or url leaves its key out of the data altogether, in place of sending JSON
    // null.
    const auto reminder = [&](int day, const char *model, const char *description, Json::Value item, const char *url) {
        Json::Object data{{"id", ++id},
                          {"description", description},
                          {"remind_at_date", Json::fromQString(first.addDays(day - 1).toString(Qt::ISODate) +
                                                               QStringLiteral(" 09:00:00"))},
                          {"item", std::move(item)}};
        if (model)
            data["model"] = model;
        if (url)
            data["url"] = url;
        events.push_back(Json::Object{{"date", on(day)}, {"type", "reminder"}, {"data", std::move(data)}});
    };
    reminder(4, "Task", "Check the printer driver on the 3rd floor", firstRow(QStringLiteral("Task")), nullptr);
    reminder(12, "Ticket", "Call Harbor Dental back about the VPN", firstRow(QStringLiteral("Ticket")), nullptr);
    // The one reminder that has a link and no record behind it: "item" is null and "model" is
    // absent.
    reminder(19, nullptr, "Read the new safety guide", Json::Value(), "https://orvane.example/guides/safety");
    return events;
}

void DemoBackend::_installLookupRoutes()
{
    _server.route("GET", QStringLiteral("/api/getEmployees"),
                  [](const RecordedRequest &) { return ScriptedAnswer::json(200, employeeNames()); });
    _server.route("GET", QStringLiteral("/api/getTeamNames"), [](const RecordedRequest &) {
        return fixed(R"({"3":"Field Service","4":"Help Desk","6":"Installations"})");
    });
    _server.route("GET", QStringLiteral("/api/getCountries"), [](const RecordedRequest &) {
        return fixed(R"({"CA":"Canada","US":"United States","DE":"Germany"})");
    });
    _server.route("POST", QStringLiteral("/api/getProvinces"), [](const RecordedRequest &request) {
        // Has to stay alive until the answer is built, because the pointer below refers into it.
        const Json::Value all = parsedText(provinces);
        // "DE" finds the three German states; an unknown or missing country code finds nothing and
        // is answered with an empty object, still with status 200.
        const Json::Object *ofCountry =
            Json::object(all.get_object(), Json::toJsonString(Json::text(bodyOf(request), "countryCode")));
        return ScriptedAnswer::json(200, ofCountry ? Json::Value(*ofCountry) : Json::Value(Json::Object()));
    });
    _server.route("GET", QStringLiteral("/api/getAllLanguages"), [](const RecordedRequest &) {
        return fixed(R"({"data":{"en":"English","ar":"العربية","fr":"Français","de":"Deutsch"}})");
    });
    _server.route("GET", QStringLiteral("/api/getRoles"), [](const RecordedRequest &) {
        return fixed(R"({"1":"Admin","2":"Manager","3":"Technician","4":"Customer"})");
    });
    // Receiver rows are keyed "<receiver type>_<record id>", each list led by a
    // hint and a group heading; "others" comes as an object.
    _server.route("POST", QStringLiteral("/api/getAllListDeliveryForm"), [](const RecordedRequest &) {
        // For example "10_9" is lead 9, the Lakeside Pharmacy of the demo's leads, and "0_57" is
        // customer 57. The hint and heading rows are not receivers and are known by their leading
        // underscores.
        return fixed(R"({"data":{
          "types":{"Standard":"Standard","Express":"Express","Scheduled":"Scheduled"},
          "states":{"New":"New","Ready":"Ready","Scheduled":"Scheduled","In Transit":"In Transit","Delivered":"Delivered"},
          "customers":[{"id":"__hint__","name":"Select a customer"},{"id":"__group__customers","name":"Customers"},
                       {"id":"0_57","name":"Harbor Dental Group"},{"id":"0_58","name":"Maple Leaf Logistics"}],
          "leads":[{"id":"__hint__","name":"Select a lead"},{"id":"__group__leads","name":"Leads"},
                   {"id":"10_9","name":"Lakeside Pharmacy"}],
          "vendors":[{"id":"__hint__","name":"Select a vendor"},{"id":"__group__vendors","name":"Vendors"},
                     {"id":"20_31","name":"Office Supply Depot"}],
          "service_contacts":[{"id":"__hint__","name":"Select a contact"},{"id":"__group__contacts","name":"Service contacts"},
                              {"id":"30_44","name":"Dana Whitfield"}],
          "others":{"__hint__":"Select a receiver","__group__others":"Others","40_1":"Front desk pickup"}}})");
    });
    _server.route("GET", QStringLiteral("/api/getClients"), [](const RecordedRequest &) {
        // The row of "harbor.office" has no "employee", so a reader has to manage with the
        // username there.
        return fixed(R"([
          {"id":12,"username":"akeller","employee":{"name":"Ann Keller","user":{"name":"Ann Keller","username":"akeller","image":"avatars/akeller.png"}}},
          {"id":14,"username":"btremblay","employee":{"name":"Bob Tremblay","user":{"name":"Bob Tremblay","username":"btremblay","image":"avatars/btremblay.png"}}},
          {"id":90,"username":"harbor.office"},
          {"id":1,"username":"dana","employee":{"name":"Dana Whitfield","user":{"name":"Dana Whitfield","username":"dana","image":"avatars/dana.png"}}},
          {"id":2,"username":"omar","employee":{"name":"Omar Haddad","user":{"name":"Omar Haddad","username":"omar","image":"avatars/omar.png"}}}])");
    });

    // Workforce schedule of one user over the current month; the dashboard counts from the tickets.
    _server.route("POST", QStringLiteral("/api/getSchedule"), [this](const RecordedRequest &request) {
        // Built anew for each request, so the dates move on with the month while the demo runs.
        return ScriptedAnswer::json(200, Json::Object{{"data", schedule(Json::integer(bodyOf(request), "user_id"))}});
    });
    _server.route("POST", QStringLiteral("/api/getTicketAndTasksOverview"), [this](const RecordedRequest &) {
        // Counted from the table at each request, so a ticket opened or closed during the demo
        // changes "new"; the other three numbers are fixed.
        std::int64_t open = 0;
        for (const Json::Value &row : rows(QStringLiteral("Ticket")))
            open += Json::text(row.get_object(), "list_status") == u"open" ? 1 : 0;
        const Json::Object data{{"tickets", Json::Object{{"new", open}, {"overDue", 1}}},
                                {"tasks", Json::Object{{"new", 2}, {"overDue", 0}}}};
        return ScriptedAnswer::json(200, Json::Object{{"data", data}, {"eTag", Json::fromQString(today())}});
    });

    // The notes of one task, first page.
    _server.route("GET", QStringLiteral("/api/getNotes"), [this](const RecordedRequest &request) {
        const QString model = request.query.queryItemValue(QStringLiteral("model"));
        // Turns the address's field and id into the filter form that page takes. With
        // field=task_id and id=5 the attribute is "task_id" and the value a list holding the text
        // "5".
        const Json::Object filter{
            {"attribute", Json::fromQString(request.query.queryItemValue(QStringLiteral("field")))},
            {"value", Json::Array{Json::fromQString(request.query.queryItemValue(QStringLiteral("id")))}}};
        // The page number comes from the request; a missing or unreadable one becomes 0, as
        // toLongLong gives that on failure.
        const Json::Object query{{"page", request.query.queryItemValue(QStringLiteral("page")).toLongLong()},
                                 {"filters", Json::Array{filter}}};
        return ScriptedAnswer::json(200, Json::Object{{"data", page(model, query)}});
    });
}
