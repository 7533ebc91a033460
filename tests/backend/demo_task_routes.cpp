// The demo's task look-ups and task notes. The look-ups' ids are the values
// the "Task" rows carry, so the forms show a task's state, type, project and
// priority as stored; the notes' writers are demo employees.
#include "demo_backend.h"

namespace {

ScriptedAnswer fixed(std::string_view text)
{
    return ScriptedAnswer::jsonText(200, text);
}

bool isProject(const Json::Object &task)
{
    const Json::Value *type = task.if_contains("task_type");
    return type && Json::mapText(*type) == "100";
}

// "description" (HTML), "by_user" and "created_at" for the details screens;
// "note" and "user_name" for the notes holder.
constexpr std::string_view taskNotes = R"([
  {"id": 301, "task_id": 57, "description": "<p>Called the customer, printer driver <b>reinstalled</b> on the two front desks.</p>", "by_user": 12, "note": "Called the customer, printer driver reinstalled.", "user_name": "Ann Keller", "created_at": "2026-12-14T10:02:00.000000Z"},
  {"id": 302, "task_id": 57, "description": "<p>Toner ordered, delivery expected <i>Thursday</i>.</p><ul><li>Black: 2 cartridges</li><li>Colour: 1 set</li></ul>", "by_user": 17, "note": "Toner ordered, delivery expected Thursday.", "user_name": "Omar Haddad", "created_at": "2026-12-14T15:40:00.000000Z"},
  {"id": 303, "task_id": 58, "description": "<p>Extension 214 re-provisioned on the PBX; the caller confirmed a dial tone.</p>", "by_user": 14, "note": "Extension 214 re-provisioned on the PBX.", "user_name": "Bob Tremblay", "created_at": "2026-12-15T09:15:00.000000Z"},
  {"id": 304, "task_id": 883, "description": "<p>Six of the eight desk phones re-homed. The <b>front desk</b> ring group test is booked with the carrier.</p>", "by_user": 14, "note": "Six of the eight desk phones re-homed.", "user_name": "Bob Tremblay", "created_at": "2026-12-14T16:03:45.000000Z"},
  {"id": 305, "task_id": 883, "description": "<p>Carrier window confirmed, see <a href=\"https://status.example.com/orders/4471\">order 4471</a>.</p>", "by_user": 12, "note": "Carrier window confirmed.", "user_name": "Ann Keller", "created_at": "2026-12-15T08:20:00.000000Z"},
  {"id": 306, "task_id": 880, "description": "<p>Movers booked for Saturday 07:00; the building manager has the elevator key.</p>", "by_user": 12, "note": "Movers booked for Saturday 07:00.", "user_name": "Ann Keller", "created_at": "2026-12-15T14:22:10.000000Z"},
  {"id": 307, "task_id": 885, "description": "<p>New reader mounted; badges 1 to 7 enrolled, the rest on Monday.</p>", "by_user": 14, "note": "New reader mounted.", "user_name": "Bob Tremblay", "created_at": "2026-12-16T07:55:30.000000Z"}
])";

} // namespace

void DemoBackend::_installTaskRoutes()
{
    // Listed through fetchData with the parent field "Task_id" and through getNotes.
    rows(QStringLiteral("TaskNote")) = Json::parse(taskNotes).value_or(Json::Value(Json::Array())).as_array();
    _server.route("GET", QStringLiteral("/api/getTypesTask"),
                  [](const RecordedRequest &) { return fixed(R"({"data":{"10":"Task","100":"Project"}})"); });
    _server.route("GET", QStringLiteral("/api/getStatusTask"), [](const RecordedRequest &) {
        return fixed(
            R"({"data":{"open":"Open","in_progress":"In progress","on_hold":"On hold","completed":"Completed"}})");
    });
    _server.route("GET", QStringLiteral("/api/getPrioritiesTask"), [](const RecordedRequest &) {
        return fixed(R"({"data":{"low":"Low","medium":"Medium","high":"High","urgent":"Urgent"}})");
    });
    // The projects a task can belong to: the stored rows of type 100, as they are now.
    _server.route("GET", QStringLiteral("/api/getParentsTask"), [this](const RecordedRequest &) {
        Json::Object projects;
        for (const Json::Value &row : rows(QStringLiteral("Task"))) {
            const Json::Object *task = row.if_object();
            if (task && isProject(*task) && task->contains("id"))
                projects[Json::mapText(task->at("id"))] = task->contains("title") ? task->at("title") : Json::Value("");
        }
        return ScriptedAnswer::json(200, Json::Object{{"data", std::move(projects)}});
    });
}
