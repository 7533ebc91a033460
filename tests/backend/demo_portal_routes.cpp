// What the customer portal shows of the demo: the tickets that Harbor
// Dental's portal user (user 3, "harbor") wrote, a dozen over two pages, on
// the last few weeks whenever the demo runs. The customer details' tickets
// tab lists the same rows. The list is the generic "fetchData" of the model
// "CustomerTicket"; statuses, types and priorities are the demo look-ups' keys.
// Beside the customer details' invoices stand two dozen more of Harbor
// Dental (customer 57), issued over the last months, one of them dated ahead
// so its document is not there yet; and the deliveries the portal user sent
// or Harbor Dental receives.
#include "demo_backend.h"

namespace {

// A time relative to today, negative offsets in the past: moment(-4, 9) is 09:00 four days ago.
// The day is the local one but is labelled UTC, and the six zeros and the Z are fixed text in the
// format, not computed fractions.
QString moment(int offsetDays, int hour)
{
    return QDateTime(QDate::currentDate().addDays(offsetDays), QTime(hour, 0), Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.000000'Z'"));
}

// The name and image sit one level down, under "user". An assignee and a team member have this
// same shape, so both are built here.
Json::Object person(const char *name, const char *image)
{
    return Json::Object{{"user", Json::Object{{"name", name}, {"image", image}}}};
}

// The assigned employee; "" for none.
Json::Value employee(const char *who)
{
    // The view makes the comparisons below go by content; comparing the bare pointers would
    // compare addresses.
    const std::string_view name(who);
    if (name == "ann")
        return person("Ann Keller", "avatars/akeller.png");
    if (name == "bob")
        return person("Bob Tremblay", "avatars/btremblay.png");
    if (name == "dana")
        return person("Dana Whitfield", "avatars/dana.png");
    // An unknown key ends up here as well as "", so a misspelt seed shows as a ticket without an
    // assignee.
    return nullptr;
}

// The assigned team; "" for none.
Json::Value team(const char *which)
{
    const std::string_view name(which);
    // Bob has an empty image path in this team and a real one in the other, so the same person
    // comes both with and without a picture.
    if (name == "helpdesk")
        // Ann is on it and may be the assignee too; two members share a name.
        return Json::Object{
            {"name", "Help Desk"},
            {"employees", Json::Array{person("Ann Keller", "avatars/akeller.png"), person("Sam Lee", "avatars/sam.png"),
                                      person("Sam Lee", "avatars/omar.png"), person("Bob Tremblay", "")}}};
    if (name == "field")
        return Json::Object{
            {"name", "Field Service"},
            {"employees",
             Json::Array{person("Omar Haddad", "avatars/omar.png"), person("Dana Whitfield", "avatars/dana.png"),
                         person("Sam Lee", "avatars/sam.png"), person("Bob Tremblay", "avatars/btremblay.png")}}};
    // As with the assignee, an unknown key gives null just as "" does.
    return nullptr;
}

Json::Array portalTicketRows()
{
    // The last two columns are keys for employee() and team() and not names to show. daysAgo is
    // positive for the past and is negated when the row is built.
    const struct {
        int id, daysAgo;
        const char *subject, *status, *type, *priority, *assignee, *team;
    } seeds[] = {
        {1301, 4, "Front desk scanner jams", "open", "hardware", "high", "ann", ""},
        {1302, 1, "Invoice e-mails go to spam", "in_progress", "network", "urgent", "ann", "helpdesk"},
        {1303, 2, "Chair-side screen flickers", "open", "hardware", "medium", "bob", ""},
        {1304, 6, "Booking page shows old hours", "waiting", "software", "low", "", ""},
        {1305, 9, "New hygienist needs a login", "closed", "account_access", "medium", "dana", ""},
        // Five owners: the assignee and four team members.
        {1306, 3, "X-ray workstation will not start", "in_progress", "hardware", "urgent", "ann", "field"},
        {1307, 12, "Label printer prints blank labels", "closed", "hardware", "low", "bob", ""},
        {1308, 5, "Patient portal password reset fails", "open", "account_access", "high", "", "helpdesk"},
        {1309, 15, "Wi-Fi drops in the back office", "closed", "network", "medium", "dana", "field"},
        {1310, 0, "Fax to the lab arrives empty", "open", "network", "high", "", ""},
        {1311, 20, "Imaging software asks for a licence", "waiting", "software", "urgent", "bob", ""},
        {1312, 25, "Second monitor for reception", "closed", "hardware", "low", "", ""},
    };
    Json::Array rows;
    for (const auto &seed : seeds) {
        // Each ticket is created at 09:00 and updated at 15:00 of the same day. Ticket 1310, with
        // 0 days, can therefore carry times that are still ahead of the clock. The number is made
        // from the id, so 1302 becomes "TK-1302". The creator is user 3 on every row, which makes
        // them the portal user's own tickets.
        rows.push_back(Json::Object{{"id", seed.id},
                                    {"Creator_id", 3},
                                    {"creator_name", "Grace Liu"},
                                    {"ticket_number", Json::fromQString(QStringLiteral("TK-%1").arg(seed.id))},
                                    {"subject", seed.subject},
                                    {"content", ""},
                                    {"list_status", seed.status},
                                    {"list_ticket_types", seed.type},
                                    {"priority", seed.priority},
                                    {"created_at", Json::fromQString(moment(-seed.daysAgo, 9))},
                                    {"updated_at", Json::fromQString(moment(-seed.daysAgo, 15))},
                                    {"employee", employee(seed.assignee)},
                                    {"team", team(seed.team)},
                                    {"images", Json::Array()},
                                    {"video", Json::Array()},
                                    {"files", Json::Array()}});
    }
    return rows;
}

// A plain date without a time, for the invoice dates; moment() gives the full time stamps.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

// Harbor Dental's monthly and one-off invoices; amounts as the server keeps
// them, some numbers, some numeric texts.
Json::Array portalInvoiceRows()
{
    // The two day columns count in opposite directions. Invoice 959 was issued 33 days ago and has
    // -3 for its due date, so it was due three days ago, a term of 30 days. A negative due value
    // is a date already past, while a negative issue value, as on 950, is a date still to come.
    const struct {
        int id, number, issuedDaysAgo;
        std::optional<int> dueInDays; // none: no due date
        Json::Value amount;
    } seeds[] = {
        {950, 2101, -3, 27, "310.00"}, // dated ahead: its document is not there yet
        {951, 2099, 1, 3, 189.5},         {952, 2097, 3, 5, "64.00"},         {953, 2095, 6, 24, 1240},
        {954, 2093, 10, 20, "75.25"},     {955, 2091, 14, 16, 420.0},         {956, 2089, 18, std::nullopt, "0"},
        {957, 2087, 22, 8, "980.40"},     {958, 2085, 27, -1, 150},           {959, 2083, 33, -3, "315.99"},
        {960, 2081, 40, -10, 89.99},      {961, 2079, 47, -17, "1020.00"},    {962, 2077, 55, -25, "260.00"},
        {963, 2075, 62, -32, 45},         {964, 2073, 70, -40, "510.75"},     {965, 2071, 78, -48, 199.0},
        {966, 2069, 86, -56, "725.00"},   {967, 2067, 95, -65, 64.5},         {968, 2065, 104, -74, "88.80"},
        {969, 2063, 113, -83, 1500},      {970, 2061, 122, -92, "42.00"},     {971, 2059, 131, -101, 330.3},
        {972, 2057, 140, -110, "615.00"}, {973, 2055, 150, std::nullopt, 18}, {974, 2053, 160, -130, "270.00"},
    };
    Json::Array rows;
    for (const auto &seed : seeds) {
        // The id goes out as text and the invoice number as a number. A missing due date becomes
        // an empty text and not null. The update falls two days after the issue but no later than
        // today: for 954, issued 10 days ago, that is 8 days ago, and for 951, issued yesterday,
        // the clamp gives 0 and so today. Without the clamp, 951 would have been updated tomorrow.
        rows.push_back(Json::Object{
            {"id", Json::fromQString(QString::number(seed.id))},
            {"Customer_id", 57},
            {"invoice_id", seed.number},
            {"invoice_date", Json::fromQString(day(-seed.issuedDaysAgo))},
            {"invoice_due_date", seed.dueInDays ? Json::fromQString(day(*seed.dueInDays)) : Json::Value("")},
            {"invoice_total_summary", Json::Object{{"total_due_this_invoice", seed.amount}}},
            {"created_at", Json::fromQString(moment(-seed.issuedDaysAgo, 8))},
            {"updated_at", Json::fromQString(moment(-std::max(seed.issuedDaysAgo - 2, 0), 16))}});
    }
    return rows;
}

// Builds one side of a delivery as flat members whose names start with the prefix, so that
// "receiver_" gives "receiver_city". Both sides can then be merged into one row without their keys
// meeting. The province and the country are the same for every address.
Json::Object address(const char *prefix, const char *name, const char *phone, const char *email, const char *street,
                     const char *city, const char *unit, const char *postal)
{
    // The strings it returns are temporaries that last until the whole object in the return
    // statement is built.
    const auto key = [prefix](const char *field) { return std::string(prefix) + field; };
    return Json::Object{{key("name"), name},      {key("phone"), phone},        {key("email"), email},
                        {key("address"), street}, {key("city"), city},          {key("prov"), "ON"},
                        {key("country"), "CA"},   {key("postal_code"), postal}, {key("unit"), unit}};
}

// Sent by the portal user (creator 3) or received by Harbor Dental (receiver 57).
Json::Array portalDeliveryRows()
{
    const Json::Object harbor =
        address("receiver_", "Harbor Dental Group", "+1 416 555 0142", "office@harbordental.example",
                "88 Queens Quay W", "Toronto", "Suite 300", "M5J 0B8");
    // The same place as above under the other prefix, for the deliveries that Harbor Dental sends.
    const Json::Object harborSender =
        address("sender_", "Harbor Dental Group", "+1 416 555 0142", "office@harbordental.example", "88 Queens Quay W",
                "Toronto", "Suite 300", "M5J 0B8");
    const Json::Object northwind = address("sender_", "Northwind Supply", "+1 416 555 0100",
                                           "dispatch@northwind.example", "1200 Bay St", "Toronto", "Dock 4", "M5R 2A5");
    const Json::Object lab =
        address("receiver_", "Lakeshore Dental Lab", "+1 905 555 0170", "orders@lakeshorelab.example",
                "45 Lakeshore Rd E", "Mississauga", "Unit 12", "L5G 1C9");
    const Json::Object clinic = address("receiver_", "Harbor Dental East", "+1 416 555 0188",
                                        "east@harbordental.example", "2100 Danforth Ave", "Toronto", "", "M4C 1K1");
    // scheduledInDays counts forward from today and deliveredDaysAgo counts back, so the -4 and 4
    // of the third row both mean four days ago. A null state or note, or an empty optional, leaves
    // the member out of the row. The shipping cost comes as text, number or null, and the
    // delivered state in three spellings, so a reader has to cope with each. Rows with receiver 57
    // are created by user 1, the others by the portal user 3.
    const struct {
        const char *id;
        int createdBy;
        int receiver;
        const char *state, *type;
        Json::Value shipping;
        int createdDaysAgo;
        std::optional<int> scheduledInDays, deliveredDaysAgo;
        int recurring;
        const char *note;
    } seeds[] = {
        {"dlv-3f9a21c07", 1, 57, "new", "standard", "12.50", 0, 2, std::nullopt, 0,
         "<p>Sterilisation pouches, <b>two boxes</b>.</p>"},
        {"dlv-5b21e8d44", 1, 57, "in_progress", "express", 24, 1, 0, std::nullopt, 0,
         "<p>Call the front desk   on arrival.</p>"},
        {"dlv-7c0d93a18", 3, 63, "delivered", "standard", "9.00", 6, -4, 4, 0, ""},
        {"dlv-8e44f1b20", 1, 57, "Delivered", "standard", 0, 9, -6, 6, 1, "<ul><li>Gloves (M)</li><li>Masks</li></ul>"},
        {"dlv-9a17c6e35", 3, 64, "new", "same_day", "35.00", 0, 1, std::nullopt, 0, nullptr},
        {"dlv-a2b8f0c49", 1, 57, "cancelled", "express", "18.75", 12, -9, std::nullopt, 0,
         "<p>Cancelled: the order was doubled.</p>"},
        {"dlv-b6e3d7f51", 3, 63, "in_progress", "standard", 14, 2, 1, std::nullopt, 1,
         "<p>Impressions for the lab.</p>"},
        {"dlv-c9f1a4e62", 1, 57, "DELIVERED", "freight", "120.00", 20, -15, 15, 0, "<p><i>Chair</i> parts.</p>"},
        {"dlv-d3c5b8a73", 3, 64, "absent", "standard", "8.00", 4, -2, std::nullopt, 0, "<p>Nobody at reception.</p>"},
        {"dlv-e7a9c2d84", 1, 57, "new", "standard", nullptr, 0, std::nullopt, std::nullopt, 1, nullptr},
        {"dlv-f1d6e3b95", 3, 63, "delivered", "express", "22.40", 25, -20, 20, 1, "<p></p>"},
        {"dlv-0a4b7c9d6", 1, 57, nullptr, "standard", "5.00", 30, -28, std::nullopt, 0, nullptr},
    };
    Json::Array rows;
    for (const auto &seed : seeds) {
        Json::Object row{{"id", seed.id},
                         {"Created_by", seed.createdBy},
                         {"receiver_id", seed.receiver},
                         {"type_delivery", seed.type},
                         {"shipping", seed.shipping},
                         {"is_recurring", seed.recurring},
                         {"created_at", Json::fromQString(moment(-seed.createdDaysAgo, 9))}};
        // The last seed has no state, and its row goes out without the key instead of with a null.
        if (seed.state)
            row["state_delivery"] = seed.state;
        // The planned time is at 14:00 and the actual one below at 11:00, so a parcel delivered on
        // its planned day arrives before the planned hour.
        if (seed.scheduledInDays)
            row["delivered_date"] = Json::fromQString(moment(*seed.scheduledInDays, 14));
        if (seed.deliveredDaysAgo)
            row["actual_delivered_date"] = Json::fromQString(moment(-*seed.deliveredDaysAgo, 11));
        // This tests the pointer and not the text: a seed with "" keeps an empty note, while one
        // with nullptr gets no note at all.
        if (seed.note)
            row["note"] = seed.note;
        // 57 is Harbor Dental and 63 the lab; any other receiver gets the clinic's address, which
        // among these seeds is only 64. A seed with a new receiver id needs a case of its own
        // here.
        const Json::Object &receiver = seed.receiver == 57 ? harbor : seed.receiver == 63 ? lab : clinic;
        // What Harbor Dental receives comes from the supplier, and everything else is sent by
        // Harbor Dental itself.
        const Json::Object &sender = seed.receiver == 57 ? northwind : harborSender;
        // Goes over pointers, so neither address is copied as a whole. The order of the two sides
        // decides only the order of the members, as their prefixes differ.
        for (const Json::Object *side : {&sender, &receiver}) {
            for (const auto &field : *side)
                row[field.key()] = field.value();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

void DemoBackend::_installPortalRoutes()
{
    _models.insert(QStringLiteral("CustomerTicket"), portalTicketRows());
    // A reference into the store, so the new invoices are added behind the rows already under that
    // name. The tickets above are put in as a complete list instead.
    Json::Array &invoices = rows(QStringLiteral("CustomerInvoice"));
    // The returned array lives until the loop ends, and the non-const reference lets each row be
    // moved out of it instead of copied.
    for (Json::Value &invoice : portalInvoiceRows())
        invoices.push_back(std::move(invoice));
    // Added in the same way as the invoices, behind any deliveries already in the store.
    Json::Array &deliveries = rows(QStringLiteral("Delivery"));
    for (Json::Value &delivery : portalDeliveryRows())
        deliveries.push_back(std::move(delivery));
}
