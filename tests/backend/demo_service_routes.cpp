// The customer services of the demo and the two routes of their forms: the
// catalogue as the forms offer it, and the edit of one customer service; the
// catalogue's own keys (type, active, footers, times) and a few more
// services; the service contacts.
#include "demo_backend.h"

namespace {

// A missing key and a JSON null both give a null QString, while numbers and strings both come out
// as text. Ids can therefore be compared however a row stores them: the number 303 equals the
// query text "303".
QString textOf(const Json::Object &object, std::string_view key)
{
    const Json::Value *value = object.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

// Counts from the local date at the time of the call, so the seeded periods move with the
// calendar. A negative offset goes back.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

// Customer 57 has one service of every repeat code, with override flags set
// and not; customer 58 has one.
Json::Array customerServiceRows()
{
    Json::Array rows;
    // The total is the tax on the amount, not the amount plus tax: 350 at 13 percent gives 45.5,
    // and 640.5 gives 83.265, kept as 83.27. The quantity plays no part. Nothing below calculates
    // it, so a changed amount or tax needs a new total by hand.
    const struct {
        int id, customer, service, quantity, repeat;
        const char *amount, *total, *tax;
        int overrideAmount, overrideTax, startDaysAgo;
    } seeds[] = {
        {301, 57, 12, 3, 3, "350", "45.5", "13", 1, 0, 100}, {302, 57, 21, 5, 4, "640.5", "83.27", "13", 0, 1, 60},
        {303, 58, 33, 12, 0, "4200", "546", "13", 0, 0, 30}, {304, 57, 14, 1, 0, "800", "0", "0", 1, 1, 90},
        {305, 57, 37, 8, 1, "100", "5", "5", 0, 0, 45},      {306, 57, 249, 2, 2, "36", "4.68", "13", 0, 0, 20}};
    for (const auto &seed : seeds) {
        // The customer goes in twice, as a number under Customer_id and as text under customer_id,
        // and the two must agree; the write hook keeps them so after an edit. The end date is 365
        // days after the start: service 301, started 100 days ago, ends 265 days from now, so
        // every seed is running today.
        rows.push_back(Json::Object{{"id", seed.id},
                                    {"Customer_id", seed.customer},
                                    {"customer_id", Json::fromQString(QString::number(seed.customer))},
                                    {"service_id", seed.service},
                                    {"quantity", seed.quantity},
                                    {"repeat", Json::fromQString(QString::number(seed.repeat))},
                                    {"amount", seed.amount},
                                    {"total", seed.total},
                                    {"tax", seed.tax},
                                    {"override_amount", seed.overrideAmount},
                                    {"override_tax", seed.overrideTax},
                                    {"start_date", Json::fromQString(day(-seed.startDaysAgo))},
                                    {"end_date", Json::fromQString(day(365 - seed.startDaysAgo))}});
    }
    return rows;
}

// What the catalogue list and details read of each service: every billing
// period and some other, inactive ones, HTML footers (one with a remote
// picture) and the server's times with microseconds.
void completeCatalogue(Json::Array &services)
{
    // Entries are matched to rows by id, so their order is free and an id that isn't in the
    // catalogue has no effect. A nullptr footer means none is written, while the empty type of
    // service 70 is stored as an empty string.
    const struct {
        int id;
        const char *type;
        int active;
        const char *footer;
        const char *created, *updated;
    } known[] = {
        {12, "monthly", 1, "<p>Backups are kept for <b>30 days</b>.</p>", "2026-01-12T09:30:00.000000Z",
         "2026-11-03T14:07:00.000000Z"},
        {14, "onetime", 1, "<p>Payable on completion.</p>", "2026-02-02T10:00:00.000000Z",
         "2026-10-21T08:15:00.000000Z"},
        {21, "monthly", 1, nullptr, "2026-02-15T11:45:00.000000Z", "2026-12-01T16:40:00.000000Z"},
        {33, "yearly", 1, "<p>Hardware warranty: <i>two years</i>.</p>", "2026-03-01T08:00:00.000000Z",
         "2026-09-30T12:00:00.000000Z"},
        {34, "yearly", 0, nullptr, "2026-03-04T13:20:00.000000Z", "2026-08-11T09:05:00.000000Z"},
        {36, "monthly", 1, nullptr, "2026-04-09T15:10:00.000000Z", "2026-11-28T18:30:00.000000Z"},
        {37, "monthly", 1,
         "<p>Thank you for choosing Harbor IT.</p><p><img src=\"https://cdn.harbor-it.example/footer-logo.png\" "
         "width=\"120\"></p>",
         "2026-04-18T09:00:00.000000Z", "2026-12-09T10:25:00.000000Z"},
        {38, "daily", 1, nullptr, "2026-05-02T07:45:00.000000Z", "2026-12-12T07:45:00.000000Z"},
        {39, "quarterly", 1, "<p>Lease billed every three months.</p>", "2026-05-20T10:30:00.000000Z",
         "2026-10-02T11:11:00.000000Z"},
        {51, "onetime", 0, nullptr, "2026-06-07T14:00:00.000000Z", "2026-07-01T09:00:00.000000Z"},
        {60, "weekly", 1, "<p>Line rental &amp; 500 pages a week.</p>", "2026-06-30T08:20:00.000000Z",
         "2026-12-14T13:50:00.000000Z"},
        {70, "", 1, nullptr, "2026-07-15T16:00:00.000000Z", "2026-12-15T09:35:00.000000Z"},
    };
    // Changes the caller's array in place. Every row must already be an object, because get_object
    // is called without a test; rows whose id isn't in the table stay as they are.
    for (Json::Value &row : services) {
        Json::Object &service = row.get_object();
        for (const auto &seed : known) {
            if (Json::integer(service, "id") != seed.id)
                continue;
            service["type"] = seed.type;
            service["active"] = seed.active;
            service["available_for_booking"] = 0;
            // Without a footer the key isn't touched, so a service that had none goes on lacking
            // the key instead of holding a null.
            if (seed.footer)
                service["invoice_footer_text"] = seed.footer;
            service["created_at"] = seed.created;
            service["updated_at"] = seed.updated;
        }
    }
    // These rows differ in shape: sale_amount is text for 81 and a number for 82, active is the
    // text "1" for 83, and 83 has neither amount nor description. They carry their own type and
    // times, so the table above has no entry for them.
    constexpr std::string_view more = R"([
      {"id": 80, "name": "Compliance review", "category": "Consulting", "amount": "450.00", "type": "quarterly",
       "active": 1, "available_for_booking": 0,
       "description": "<p>A review of <b>access rights</b> and backups every quarter.</p>",
       "invoice_footer_text": "<p>Report sent within five working days.</p>",
       "created_at": "2026-08-01T09:00:00.000000Z", "updated_at": "2026-12-10T15:20:00.000000Z"},
      {"id": 81, "name": "Network check", "booking_title": "On-site Network Check", "sale_amount": "199.00",
       "category": "Networking", "amount": "180.00", "type": "onetime", "active": 1, "available_for_booking": 1,
       "description": "<p>A technician tests <u>every switch</u> and access point.</p><ul><li>Cabling</li><li>Wi-Fi</li></ul>",
       "created_at": "2026-08-20T10:30:00.000000Z", "updated_at": "2026-12-16T08:05:00.000000Z"},
      {"id": 82, "name": "Help desk hour", "booking_title": "Remote Help Desk Hour", "sale_amount": 75,
       "category": "Support", "amount": "70.00", "type": "daily", "active": 0, "available_for_booking": 1,
       "description": "<p>One hour with the help desk by phone or screen share.</p>",
       "invoice_footer_text": "<p>Unused hours do not carry over.</p>",
       "created_at": "2026-09-03T13:00:00.000000Z", "updated_at": "2026-11-19T17:45:00.000000Z"},
      {"id": 83, "name": "Legacy fax to e-mail", "category": "Telephony", "type": "weekly", "active": "1",
       "available_for_booking": 0, "created_at": "2025-11-30T12:00:00.000000Z",
       "updated_at": "2026-01-05T10:00:00.000000Z"}
    ])";
    // value() has no fallback, so the text above must stay valid JSON or the installation stops
    // here with an exception.
    const Json::Value added = Json::parse(more).value();
    // Appending waits until the loop over services is done, because push_back may move the
    // elements and leave that loop's references dangling.
    for (const Json::Value &row : added.get_array())
        services.push_back(row);
}

// Facilities suppliers across two pages: some without fax or address, what
// they are for over several lines, the server's times with microseconds.
Json::Array serviceContactRows()
{
    // In a raw string \n is a backslash and a letter, which the JSON parser turns into a line
    // break; a real line break inside a JSON string would be invalid. Absent details are left out,
    // not set to null: contact 10 has a fax but no address, 9 and 11 an address but no fax, 3
    // neither.
    constexpr std::string_view rows = R"([
      {"id": 1, "company_name": "Liftline Elevators", "what_for": "Elevator maintenance\nMonthly inspection of both cars",
       "contact_name": "Service desk", "email": "service@liftline.example", "phone": "+1 416 555 0190",
       "fax_number": "+1 416 555 0191", "address": "12 Dock Rd, Toronto",
       "created_at": "2026-01-08T09:12:00.000000Z", "updated_at": "2026-11-30T14:07:00.000000Z"},
      {"id": 2, "company_name": "Northwind HVAC", "what_for": "Heating and cooling\nFilter change every quarter\nEmergency calls 24/7",
       "contact_name": "Priya Raman", "email": "priya@northwind-hvac.example", "phone": "+1 647 555 0123",
       "fax_number": "+1 647 555 0124", "address": "88 King St E, Toronto",
       "created_at": "2026-01-15T10:00:00.000000Z", "updated_at": "2026-12-02T08:30:00.000000Z"},
      {"id": 3, "company_name": "ClearFlow Plumbing", "what_for": "Plumbing repairs\nBackflow test in spring",
       "contact_name": "Marco Bianchi", "email": "marco@clearflow.example", "phone": "+1 905 555 0145",
       "created_at": "2026-02-03T11:20:00.000000Z", "updated_at": "2026-10-18T16:45:00.000000Z"},
      {"id": 4, "company_name": "Sparkle Office Cleaning", "what_for": "Nightly cleaning\nWindows twice a year",
       "contact_name": "Ana Souza", "email": "ana@sparkle-clean.example", "phone": "+1 416 555 0177",
       "fax_number": "+1 416 555 0178", "address": "400 Front St W, Toronto",
       "created_at": "2026-02-20T08:45:00.000000Z", "updated_at": "2026-12-10T07:15:00.000000Z"},
      {"id": 5, "company_name": "Guardian Pest Control", "what_for": "Pest control\nMonthly visit, rodent stations",
       "contact_name": "Tom Ellis", "email": "tom@guardianpest.example", "phone": "+1 289 555 0102",
       "created_at": "2026-03-02T13:00:00.000000Z", "updated_at": "2026-09-05T10:10:00.000000Z"},
      {"id": 6, "company_name": "Bright Spark Electric", "what_for": "Electrical work\nEmergency lighting test",
       "contact_name": "Dev Patel", "email": "dev@brightspark.example", "phone": "+1 416 555 0155",
       "fax_number": "+1 416 555 0156", "address": "7 Carlaw Ave, Toronto",
       "created_at": "2026-03-19T09:30:00.000000Z", "updated_at": "2026-11-11T11:11:00.000000Z"},
      {"id": 7, "company_name": "FireSafe Systems", "what_for": "Fire alarm and sprinkler inspection\nAnnual certificate",
       "contact_name": "Inspections", "email": "inspect@firesafe.example", "phone": "+1 905 555 0160",
       "fax_number": "+1 905 555 0161", "address": "220 Industrial Pkwy, Aurora",
       "created_at": "2026-04-01T08:00:00.000000Z", "updated_at": "2026-12-14T09:00:00.000000Z"},
      {"id": 8, "company_name": "GreenEdge Landscaping", "what_for": "Grounds and snow clearing\nSalt before 7 am",
       "contact_name": "Liam O'Connor", "email": "liam@greenedge.example", "phone": "+1 647 555 0188",
       "created_at": "2026-04-22T15:40:00.000000Z", "updated_at": "2026-12-01T06:20:00.000000Z"},
      {"id": 9, "company_name": "SecureLock Locksmiths", "what_for": "Locks and key cards",
       "contact_name": "Rita Chen", "email": "rita@securelock.example", "phone": "+1 416 555 0133",
       "address": "15 Queen St W, Toronto",
       "created_at": "2026-05-06T12:00:00.000000Z", "updated_at": "2026-08-28T13:30:00.000000Z"},
      {"id": 10, "company_name": "PureAir Duct Care", "what_for": "Duct cleaning\nEvery two years",
       "contact_name": "Omar Haddad", "email": "omar@pureair.example", "phone": "+1 905 555 0199",
       "fax_number": "+1 905 555 0198",
       "created_at": "2026-05-28T10:15:00.000000Z", "updated_at": "2026-10-30T15:00:00.000000Z"},
      {"id": 11, "company_name": "WasteWise Recycling", "what_for": "Waste and recycling pick-up\nTuesdays and Fridays",
       "contact_name": "Dispatch", "email": "dispatch@wastewise.example", "phone": "+1 416 555 0111",
       "address": "3 Commissioners St, Toronto",
       "created_at": "2026-06-10T07:30:00.000000Z", "updated_at": "2026-12-08T12:45:00.000000Z"},
      {"id": 12, "company_name": "Acme Roofing", "what_for": "Roof inspection after storms",
       "contact_name": "Jill Carter", "email": "jill@acmeroofing.example", "phone": "+1 289 555 0144",
       "created_at": "2026-07-01T09:00:00.000000Z", "updated_at": "2026-09-20T10:00:00.000000Z"},
      {"id": 13, "company_name": "Acmetech Security", "what_for": "Cameras and alarm monitoring\nQuarterly camera check",
       "contact_name": "Control room", "email": "monitor@acmetech.example", "phone": "+1 416 555 0122",
       "fax_number": "+1 416 555 0129", "address": "90 Eglinton Ave E, Toronto",
       "created_at": "2026-08-14T14:20:00.000000Z", "updated_at": "2026-12-15T17:05:00.000000Z"},
      {"id": 14, "company_name": "AquaPure Water Coolers", "what_for": "Water coolers\nBottles every Monday",
       "contact_name": "Sam Lee", "email": "sam@aquapure.example", "phone": "+1 647 555 0166",
       "created_at": "2026-09-09T11:00:00.000000Z", "updated_at": "2026-11-25T09:40:00.000000Z"}
    ])";
    // Returned by value, so the array outlives the temporary parse result it comes from.
    return Json::parse(rows).value().get_array();
}

} // namespace

// Seeds the rows first, then sets up the handlers, which look the rows up again at each request.
// The "Service" rows must be loaded before this runs, since completeCatalogue fills in only what
// it finds. A second run would append services 80 to 83 again.
void DemoBackend::_installServiceRoutes()
{
    const QString model = QStringLiteral("CustomerService");
    _models.insert(model, customerServiceRows());
    completeCatalogue(rows(QStringLiteral("Service")));
    _models.insert(QStringLiteral("ServicesContacts"), serviceContactRows());
    // A written service lists under its customer, as the details' tab reads it.
    _onWrite(model, [](Json::Object &service, const Write &) {
        bool whole = false;
        // The lower-case key decides: "58" lists the service under customer 58. A missing, empty
        // or non-numeric value leaves whole false and the old Customer_id in place, where an
        // unchecked conversion would write 0.
        const qint64 customer = textOf(service, "customer_id").toLongLong(&whole);
        if (whole)
            service["Customer_id"] = customer;
    });

    // The catalogue by id, its amounts as the server keeps them.
    _server.route("GET", QStringLiteral("/api/getCustomerService"), [this](const RecordedRequest &) {
        // Built anew for each request, so services added or changed since the start are included.
        // The id as text is the key, and of two rows with the same id the later one would win.
        Json::Object services;
        for (const Json::Value &row : rows(QStringLiteral("Service"))) {
            const Json::Object *service = row.if_object();
            if (!service)
                continue;
            // The amount keeps its stored JSON type, text or number, and isn't turned into text
            // like the name. Service 83 has no amount, so it is listed with null.
            const Json::Value *price = service->if_contains("amount");
            services[Json::toJsonString(textOf(*service, "id"))] =
                Json::Object{{"fullname", Json::fromQString(textOf(*service, "name"))},
                             {"amount", price ? *price : Json::Value(nullptr)}};
        }
        return ScriptedAnswer::json(200, Json::Object{{"data", std::move(services)}});
    });

    // The edit form's save: every sent key but the model replaces the row's.
    _noteEdits.insert(model, [this, model](const RecordedRequest &request) {
        // The query string names the row to edit, not the body. Ids are compared as text, so "303"
        // finds row 303 but "0303" finds nothing.
        const QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        const std::optional<Json::Value> sent = request.json();
        // Tested before any row is touched, so a request without a JSON object changes nothing.
        // The get_object calls on the body below rely on this.
        if (!sent || !sent->is_object())
            return ScriptedAnswer::jsonText(422, R"({"message":"The body is not a customer service"})");
        for (Json::Value &row : rows(model)) {
            Json::Object &service = row.get_object();
            if (textOf(service, "id") != id)
                continue;
            // A merge, not a replacement: keys the body leaves out keep their stored values, a
            // sent null is stored as null, and a key the row lacked is added. Sending only a
            // quantity of 4 for service 301 leaves its amount and dates alone.
            for (const auto &field : sent->get_object()) {
                if (field.key() != "model")
                    service[field.key()] = field.value();
            }
            // Runs after the merge, because the hook has to see the new customer_id: "58" sent for
            // service 301 first replaces "57", then the hook turns Customer_id from 57 to 58. A
            // model without a hook gives an empty one, which the test skips.
            if (const WriteHook hook = _writeHooks.value(model))
                hook(service, Write{sent->get_object(), request, false, Json::Object()});
            // Comes last, when the row already holds the hook's changes, and is reached only if a
            // row matched; neither 422 answer records a change.
            _recordChange(model, service.at("id"), 10);
            return ScriptedAnswer::jsonText(200, R"({"message":"Customer Service updated successfully"})");
        }
        return ScriptedAnswer::jsonText(422, R"({"message":"No customer service with this id"})");
    });
}
