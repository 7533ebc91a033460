/*
 * Signs the demo users in. Installing the route builds one full record per user, starting from a
 * common staff record and adding what sets each apart, such as permissions, employee, chat or
 * customer data. The login handler checks the form against demoUsers, copies the matching record,
 * puts a fresh token in it and sends it. That token carries the user's name, from which other
 * routes can tell who is asking. User names in demoUsers have to match the keys of the records.
 */
#include "demo_backend.h"
#include "demo_chat_server.h"

#include <QUrlQuery>
#include <QUuid>

namespace {

Json::Array codes(std::initializer_list<int> list)
{
    Json::Array array;
    for (int code : list)
        array.push_back(code);
    return array;
}

// Common base for staff and customer alike, with phone and chat switched off; the caller turns on
// what a user has. "active_chat" and "active_notification" are the texts "0" and "1", while the
// phone switches are real booleans.
Json::Object staffRecord(int id, const char *name, const char *email, const char *username, const char *phone,
                         const char *role, const char *roleName, Json::Array permissions, const char *lang)
{
    return Json::Object{
        {"id", id},
        {"name", name},
        {"email", email},
        {"username", username},
        {"phone", phone},
        {"roles", Json::Array{role}},
        {"roles_name", Json::Array{roleName}},
        {"permissions", std::move(permissions)},
        {"image", nullptr},
        {"lang", lang},
        {"slug", "northwind"},
        {"prefix", "NW"},
        {"phone_enabled", false},
        {"organization_phone_enabled", false},
        {"has_phone_settings", false},
        {"has_pbx_configuration", false},
        {"active_chat", "0"},
        {"active_notification", "1"},
    };
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<DemoUser> &DemoBackend::demoUsers()
{
    static const QList<DemoUser> users{
        {QStringLiteral("dana"), QStringLiteral("northwind-admin"), QStringLiteral("staff administrator")},
        {QStringLiteral("omar"), QStringLiteral("northwind-staff"),
         QStringLiteral("staff member: customers, tickets, tasks and teams; Arabic")},
        {QStringLiteral("harbor"), QStringLiteral("harbor-portal"), QStringLiteral("customer (Harbor Dental Group)")},
    };
    return users;
}

void DemoBackend::_installLoginRoutes()
{
    // A seed without an organisation is allowed: the name is then JSON null in each record.
    const Json::Object *organization = Json::object(_seed, "organization");
    const Json::Value organizationName =
        organization ? Json::fromQString(Json::text(*organization, "name")) : Json::Value();
    const Json::Array everything = codes({1010, 2010, 3010, 4010, 5010, 6010, 8010, 9010, 10010, 21010, 22010, 28010,
                                          30010, 31010, 32010, 35010, 35070, 67010, 69010});

    // Shared with the login handler, which needs the records long after this function has
    // returned.
    auto records = std::make_shared<QHash<QString, Json::Object>>();
    records->insert(QStringLiteral("dana"),
                    staffRecord(1, "Dana Whitfield", "dana@northwind.example", "dana", "+1 416 555 0100",
                                "administration", "Administrator", everything, "en"));
    // The organisation runs two kinds of delivery; the portal has the marketplace.
    (*records)[QStringLiteral("dana")]["delivery_types"] =
        Json::Object{{"parcel", "Parcels"}, {"equipment", "Equipment"}};
    records->insert(QStringLiteral("omar"),
                    staffRecord(2, "Omar Haddad", "omar@northwind.example", "omar", "+1 416 555 0107", "staff", "Staff",
                                codes({1010, 6010, 8010, 28010}), "ar"));
    Json::Object customer = staffRecord(3, "Grace Liu", "grace@harbordental.example", "harbor", "", "customer",
                                        "Customer", codes({26020, 27010, 67010}), "en");
    // staffRecord takes the phone as text only, so the missing number is put in as null
    // afterwards.
    customer["phone"] = nullptr;
    customer["customer"] = Json::Object{
        {"organizationName", "Harbor Dental Group"},
        {"phone", "+1 416 555 0142"},
        {"unit", "Suite 300"},
        {"address", "88 Queens Quay W"},
        {"city", "Toronto"},
        {"country", "Canada"},
        {"prov", "ON"},
        {"postal", "M5J 0B8"},
        {"fax", nullptr},
        {"ext", nullptr},
    };
    customer["market_place"] = true;
    // The record is moved away here, so additions to the customer have to come before this line.
    records->insert(QStringLiteral("harbor"), std::move(customer));
    // Has to follow the three inserts, since it reaches only records already in the table.
    for (Json::Object &record : *records)
        record["organizationName"] = organizationName;
    // Omar's record names his employee by id only; Dana's holds a whole employee row.
    (*records)[QStringLiteral("omar")]["employee"] = Json::Object{{"id", 17}};
    // Copies the row of employee 12 as it is now; later edits of that employee do not reach the
    // record. The Employee table has to be filled by this point, or Dana's record stays without an
    // employee. Comparing ids as text accepts 12 and "12" alike.
    for (const Json::Value &employee : rows(QStringLiteral("Employee"))) {
        if (employee.is_object() && Json::mapText(employee.get_object().at("id")) == "12")
            (*records)[QStringLiteral("dana")]["employee"] = employee;
    }
    // Staff belong to the one organisation.
    for (const QString &staff : {QStringLiteral("dana"), QStringLiteral("omar")}) {
        Json::Object &record = (*records)[staff];
        record["organizations"] = Json::Array{Json::Object{{"id", 1}}};
        // Both have a desk phone.
        record["phone_enabled"] = true;
        // and chat on the demo chat server.
        record["chat_server"] = Json::fromQString(_chatServer);
        record["chat_server_ws"] = "chat";
        record["chat_client"] = Json::Object{{"username", Json::fromQString(staff)},
                                             {"token", Json::fromQString(DemoChatServer::chatToken(staff))}};
        record["active_chat"] = "1";
    }

    // The form's name and password against the demo users; a new token per sign-in.
    _server.route("POST", QStringLiteral("/api/login"), [this, records](const RecordedRequest &request) {
        // Percent codes are decoded, so "%40" arrives as "@", but QUrlQuery leaves a plus sign as
        // a plus and does not make it a space.
        const QUrlQuery form(QString::fromUtf8(request.body));
        const QString username = form.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
        const QString password = form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
        for (const DemoUser &user : demoUsers()) {
            if (user.username != username || user.password != password)
                continue;
            // A copy, so the token added below stays out of the stored record.
            Json::Object record = records->value(username);
            // The chat address is read again at each sign-in, so one set after the routes were
            // installed still gets through. The customer has no "chat_client" and gets no address.
            if (record.contains("chat_client"))
                record["chat_server"] = Json::fromQString(_chatServer);
            // Gives "demo-dana-" and 32 hex digits. demoUserOf splits at the dashes, so the name
            // has to stay the second part.
            record["token"] = Json::fromQString(QStringLiteral("demo-") + username + QLatin1Char('-') +
                                                QUuid::createUuid().toString(QUuid::Id128));
            return ScriptedAnswer::json(
                200, Json::Object{{"status", true}, {"message", "Login successful"}, {"data", std::move(record)}});
        }
        return ScriptedAnswer::json(401, Json::Object{{"status", false},
                                                      {"message", "These credentials do not match our records."},
                                                      {"data", nullptr}});
    });
}
