// The demo's task look-ups. Their ids are the values the "Task" rows carry,
// so the forms show a task's state, type, project and priority as stored.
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

} // namespace

void DemoBackend::_installTaskRoutes()
{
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
