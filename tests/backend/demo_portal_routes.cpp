// What the customer portal shows of the demo: the tickets that Harbor
// Dental's portal user (user 3, "harbor") wrote, a dozen over two pages, on
// the last few weeks whenever the demo runs. The customer details' tickets
// tab lists the same rows. The list is the generic "fetchData" of the model
// "CustomerTicket"; statuses, types and priorities are the demo look-ups' keys.
#include "demo_backend.h"

namespace {

QString moment(int offsetDays, int hour)
{
    return QDateTime(QDate::currentDate().addDays(offsetDays), QTime(hour, 0), Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.000000'Z'"));
}

Json::Object person(const char *name, const char *image)
{
    return Json::Object{{"user", Json::Object{{"name", name}, {"image", image}}}};
}

// The assigned employee; "" for none.
Json::Value employee(const char *who)
{
    const std::string_view name(who);
    if (name == "ann")
        return person("Ann Keller", "avatars/akeller.png");
    if (name == "bob")
        return person("Bob Tremblay", "avatars/btremblay.png");
    if (name == "dana")
        return person("Dana Whitfield", "avatars/dana.png");
    return nullptr;
}

// The assigned team; "" for none.
Json::Value team(const char *which)
{
    const std::string_view name(which);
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
    return nullptr;
}

Json::Array portalTicketRows()
{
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

} // namespace

void DemoBackend::_installPortalRoutes()
{
    _models.insert(QStringLiteral("CustomerTicket"), portalTicketRows());
}
