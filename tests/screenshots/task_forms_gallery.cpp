/*
 * Builds the task forms and the task details over the home screen, filled from the demo's task
 * rows. Each entry makes its screen, sets it up where needed and hands it to shownOverHome; only
 * the owners dialog waits for a timer, since it needs loaded data.
 */
#include "task_forms_gallery.h"

#include "demo_backend.h"
#include "modules/tasks/create_task_note_screen.h"
#include "modules/tasks/create_task_screen.h"
#include "modules/tasks/task_details_screen.h"
#include "modules/tasks/task_edit_screen.h"
#include "shown_over_home.h"

#include <QTimer>

namespace {

// The demo's task row of that id.
Json::Object demoTask(ScreenshotContext &context, std::int64_t id)
{
    // Returns a copy of the first match, or an empty object when the demo has no such task.
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Task"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == id)
            return row.get_object();
    }
    return {};
}

} // namespace

std::unique_ptr<QWidget> taskCreateForm(ScreenshotContext &context)
{
    return shownOverHome(context, new CreateTaskScreen(std::nullopt, [] {}));
}

std::unique_ptr<QWidget> taskCreateFormFromProject(ScreenshotContext &context)
{
    return shownOverHome(context, new CreateTaskScreen(demoTask(context, 880), [] {}));
}

std::unique_ptr<QWidget> taskEditForm(ScreenshotContext &context)
{
    return shownOverHome(context, new EditTaskScreen(demoTask(context, 883)));
}

std::unique_ptr<QWidget> taskOwnersDialog(ScreenshotContext &context)
{
    auto *form = new EditTaskScreen(demoTask(context, 883));
    std::unique_ptr<MyApp> shown = shownOverHome(context, form);
    // Opened once the employees have loaded.
    QTimer::singleShot(400, form, [form] { form->_chooseOwners(); });
    return shown;
}

std::unique_ptr<QWidget> taskDetailsTab(ScreenshotContext &context)
{
    return shownOverHome(context, new TaskDetailsScreen(demoTask(context, 883)));
}

std::unique_ptr<QWidget> taskNotesTab(ScreenshotContext &context)
{
    auto *screen = new TaskDetailsScreen(demoTask(context, 883));
    // Tabs count from 0, so this is the second one; it is chosen before the screen is shown.
    screen->tabs()->setCurrentIndex(1);
    return shownOverHome(context, screen);
}

std::unique_ptr<QWidget> taskNoteForm(ScreenshotContext &context)
{
    // The callback is a coroutine that finishes at once, as there is nothing behind the form to
    // refresh.
    auto *form = new CreateTaskNoteScreen(demoTask(context, 883), []() -> QCoro::Task<> { co_return; });
    form->noteField()->setPlainText(QStringLiteral("Front desk ring group tested from outside: all good."));
    return shownOverHome(context, form);
}
