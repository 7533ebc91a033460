// The demo's teams: four "Team" rows on the generic routes (a manager held
// as text, one as a number, one nobody knows; a member whose id is no
// number; a team without members), the employee names the team list reads,
// and the signed-in employee's own teams with their pictures under storage.
#include "demo_backend.h"

namespace {

constexpr std::string_view teams = R"([
  {"id": 1, "name": "Field Service", "team description": "On-site repairs and installations", "manager": "12",
   "employees": [{"id": 14, "name": "Bob Tremblay"}, {"id": 17, "name": "Omar Haddad"}, {"id": "x", "name": "Contractor pool"}],
   "created_at": "2026-03-02T09:00:00.000000Z", "updated_at": "2026-11-12T10:20:00.000000Z"},
  {"id": 2, "name": "Help Desk", "team description": "Phone and e-mail support", "manager": 14,
   "employees": [{"id": 23, "name": "Sam Ortega"}, {"id": 21, "name": "Lina Sato"}],
   "created_at": "2026-03-02T09:05:00.000000Z", "updated_at": "2026-10-01T08:00:00.000000Z"},
  {"id": 3, "name": "Installations", "team description": "Weekend installations", "manager": "99",
   "employees": [{"id": 12, "name": "Ann Keller"}],
   "created_at": "2026-04-15T12:00:00.000000Z", "updated_at": "2026-09-18T16:45:00.000000Z"},
  {"id": 4, "name": "Night Shift", "team description": "Overnight monitoring", "manager": "17", "employees": [],
   "created_at": "2026-06-01T22:00:00.000000Z", "updated_at": "2026-06-01T22:00:00.000000Z"}
])";

// Dana's teams, and anyone else's but Omar's: five members with pictures (one missing from storage), one
// member, and none under a manager without a user.
constexpr std::string_view danaTeams = R"([
  {"name": "Field Service",
   "manager": {"id": 12, "user": {"name": "Ann Keller", "image": "avatars/akeller.png"}},
   "members": [{"name": "Bob Tremblay", "image": "avatars/btremblay.png"}, {"name": "Omar Haddad", "image": "avatars/omar.png"},
               {"name": "Sam Ortega", "image": "avatars/sam.png"}, {"name": "Lina Sato", "image": "avatars/lina.png"},
               {"name": "Dana Whitfield", "image": "avatars/dana.png"}]},
  {"name": "Help Desk",
   "manager": {"id": 14, "user": {"name": "Bob Tremblay"}},
   "members": [{"name": "Dana Whitfield", "image": "avatars/dana.png"}]},
  {"name": "Night Shift", "manager": {"id": 17}, "members": []}
])";

// Omar's one team.
constexpr std::string_view omarTeams = R"([
  {"name": "Field Service",
   "manager": {"id": 12, "user": {"name": "Ann Keller", "image": "avatars/akeller.png"}},
   "members": [{"name": "Omar Haddad", "image": "avatars/omar.png"}]}
])";

} // namespace

void DemoBackend::_installTeamRoutes()
{
    if (auto rows = Json::parse(teams); rows && rows->is_array())
        _models.insert(QStringLiteral("Team"), rows->get_array());
    _server.route("GET", QStringLiteral("/api/getEmployeesList"),
                  [](const RecordedRequest &) { return ScriptedAnswer::json(200, employeeNames()); });
    _server.route("GET", QStringLiteral("/api/getAuthEmployeeTeams"), [](const RecordedRequest &request) {
        const std::optional<Json::Value> list =
            Json::parse(demoUserOf(request) == QLatin1String("omar") ? omarTeams : danaTeams);
        return ScriptedAnswer::json(
            200,
            Json::Object{{"data", Json::Object{{"original", Json::Object{{"data", list.value_or(Json::Array())}}}}}});
    });
}
