#include "task_list_gallery.h"

#include "demo_backend.h"
#include "modules/tasks/task_display.h"
#include "modules/tasks/task_project_details.h"
#include "modules/tasks/task_view_screen.h"
#include "platform/my_app.h"
#include "shown_over_home.h"
#include "stand_in_backend.h"

namespace {

// A saved filter in force whose pages nothing has cached yet.
void activeFilter(ScreenshotContext &context, int id, const char *state)
{
    // For 95 and "open" the answer's data holds id 95, active 1 and one criterion: attribute
    // "state" with the value list ["open"]. Callers pass different ids (95, 96, 97) so that none
    // meets pages cached under another's filter.
    Json::Object criterion{{"value", Json::Array{Json::Value(state)}}, {"attribute", "state"}};
    Json::Object criteria{{"filters", Json::Array{Json::Value(std::move(criterion))}}};
    Json::Object filter{{"id", id}, {"name", "Gallery"}, {"active", 1}, {"filter", std::move(criteria)}};
    context.backend.script("POST", QStringLiteral("/api/getActiveFilterV2"),
                           ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", std::move(filter)}}));
}

} // namespace

std::unique_ptr<QWidget> taskList(ScreenshotContext &context)
{
    return signedInOverHome(context, [] { return new TaskViewScreen; });
}

std::unique_ptr<QWidget> taskListLoading(ScreenshotContext &context)
{
    activeFilter(context, 95, "open");
    // The page request hangs instead of failing, which keeps the list in its loading state.
    context.backend.script("POST", QStringLiteral("/api/fetchData"),
                           ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    return signedInOverHome(context, [] { return new TaskViewScreen; });
}

std::unique_ptr<QWidget> taskListEmpty(ScreenshotContext &context)
{
    // No demo task is in this state.
    activeFilter(context, 96, "archived");
    return signedInOverHome(context, [] { return new TaskViewScreen; });
}

std::unique_ptr<QWidget> taskListBusy(ScreenshotContext &context)
{
    activeFilter(context, 97, "open");
    context.backend.script("POST", QStringLiteral("/api/fetchData"),
                           ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    return signedInOverHome(context, [] { return new TaskViewScreen; });
}

std::unique_ptr<QWidget> taskProjectDetails(ScreenshotContext &context)
{
    Json::Object project;
    Json::Array subTasks;
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Task"))) {
        const Json::Object *task = row.if_object();
        // Collects the project and its direct children in one pass, whatever their order in the
        // table. Deeper descendants are left out, because only rows whose parent_id is 880 itself
        // match.
        if (task && Json::integer(*task, "id") == 880)
            project = *task;
        else if (task && Json::integer(*task, "parent_id") == 880)
            subTasks.push_back(row);
    }
    // Worked out after the loop, once the project row has been found.
    const QString owners = TaskDisplay::ownersText(project);
    // Captured by value, so the factory does not depend on this function's locals.
    return signedInOverHome(context, [project, subTasks, owners] {
        return new TaskProjectDetailsScreen(
            project, subTasks, [] {}, owners);
    });
}
