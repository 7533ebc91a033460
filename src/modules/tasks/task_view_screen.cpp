/*
 * Wires the task list screen around one ListPageModel, whose loader holds the rows and the error
 * that the app bar callbacks, the filter bar and the list work from. A state change of the model
 * runs build(), which picks the visible page of the stack and refreshes the filter bar. Forms
 * opened from here report back through reloadPage, project screens through reinitialize. The
 * constructor lays everything out before it starts the first load, and the destructor disposes the
 * loader.
 */
#include "modules/tasks/task_view_screen.h"

#include "modules/filters/task/task_create_filter_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/tasks/create_task_screen.h"
#include "modules/tasks/task_details_screen.h"
#include "modules/tasks/task_display.h"
#include "modules/tasks/task_list_parts.h"
#include "modules/tasks/task_project_details.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/list_frame.h"
#include "shared/components/saved_filter_bar.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/shimmer_card.h"
#include "shared/utilities/list_page_model.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The page shown, read again from the server, for the new-task form; nothing once the list is gone.
QCoro::Task<> reloadPage(QPointer<TaskViewScreen> screen)
{
    // The pointer is a by-value parameter, so it lives in the coroutine's frame. One test is
    // enough because the screen is not touched after the await.
    if (screen)
        co_await screen->dataFetcher().fetchData(GenericDataFetcher::PageRead::Server);
}

// Saved filters, the active one and page 1 again.
QCoro::Task<> reinitialize(QPointer<TaskViewScreen> screen)
{
    if (screen)
        co_await screen->dataFetcher().initialize();
}

} // namespace

// An empty clock is replaced here, so the callbacks below can call _now() without testing it.
TaskViewScreen::TaskViewScreen(QWidget *parent, Clock now)
    : QWidget(parent), _now(now ? std::move(now) : Clock(&QDateTime::currentDateTime))
{
    setObjectName(QStringLiteral("TaskViewScreen"));
    setAutoFillBackground(true);

    _stack = new QStackedLayout(this);
    _page = new QWidget(this);
    auto *column = new QVBoxLayout(_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // For callbacks that may run after the screen is destroyed: the guarded pointer then reads
    // null, where a captured this would dangle.
    const QPointer<TaskViewScreen> self(this);
    _appBar = new CustomScreenBar(
        icon, Json::Value(), [this] { return _newCreateScreen(); }, true, [self] { reloadPage(self); },
        AppSession::instance().notificationCount(), _page);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);
    column->addSpacing(8);

    _pages = new ListPageModel(this, routeName);

    SavedFilterBar::Options filters;
    filters.editor = [] { return new TaskCreateFilterScreen; };
    filters.afterEditor = [self] { reinitialize(self); };
    _filters = new SavedFilterBar(&_pages->loader(), std::move(filters), _page);
    column->addWidget(_filters);

    ListFrameLayout layout;
    layout.columns = TaskListParts::columns();
    // The clock is read each time cells are made, so the days shown follow the current time and
    // not the moment the screen was built.
    layout.cells = [this](const Json::Object &task) { return TaskListParts::tableCells(task, _now()); };
    layout.cardAt = [this](const Json::Object &task, int index) {
        return new TaskListParts::TaskCard(task, index, _now(), [this](const Json::Object &card) { _openTask(card); });
    };
    layout.onTap = [this](const Json::Object &task) { _openTask(task); };
    layout.tableOptions = TaskListParts::tableOptions();
    layout.emptyPanel = [this] {
        return new MessageNoDataScreen(
            QStringLiteral(":/") + icon, [this] { return _newCreateScreen(); }, QStringLiteral("Tasks"), true);
    };
    layout.footerAlways = true;
    layout.emptyFromLoader = true;
    layout.footerPageOfLast = true;
    layout.cardHeight = TaskListParts::cardHeight;
    layout.cardGap = TaskListParts::cardGap;
    layout.cardColumnsFromWindow = true;
    layout.loadingPanel = [] {
        auto *shimmer = new ShimmerCard(1, TaskListParts::shimmerHeight);
        shimmer->setContentsMargins(16, 16, 16, 16);
        return shimmer;
    };
    // The desktop's pull-to-refresh.
    layout.onRefresh = [self] {
        if (self)
            self->dataFetcher().refreshData();
    };
    _list = new ListFrame(_pages, std::move(layout), _page);
    column->addWidget(_list, 1);

    _stack->addWidget(_page);
    // The busy block is a second page of the stack. Switching to it hides the list page without
    // destroying it, so the widgets and their state are still there when the error clears.
    _busy = rateLimitDialog(this);
    _busy->setParent(this);
    _stack->addWidget(_busy);

    // Connected before the first load starts, so that its state changes reach build(). The direct
    // call draws the state that precedes them.
    connect(_pages, &ListPageModel::stateChanged, this, &TaskViewScreen::build);
    build();
    // Not awaited: the constructor returns while the load is under way, and the outcome arrives
    // through stateChanged.
    dataFetcher().initialize();
}

TaskViewScreen::~TaskViewScreen()
{
    // Done in the destructor's body, while the child objects still exist; QWidget's own destructor
    // deletes them afterwards.
    dataFetcher().dispose();
}

GenericDataFetcher &TaskViewScreen::dataFetcher() const
{
    return _pages->loader();
}

bool TaskViewScreen::showsBusy() const
{
    return _stack->currentWidget() == _busy;
}

void TaskViewScreen::build()
{
    // Chosen afresh on each call, so the list returns with the first state change that finds no
    // error.
    _stack->setCurrentWidget(dataFetcher().error() ? _busy : _page);
    _filters->refresh();
}

Json::Array TaskViewScreen::subTasksOf(const Json::Object &project) const
{
    Json::Array subTasks;
    const Json::Value *id = project.if_contains("id");
    // Without this test a project whose "id" is null would match the rows whose "parent_id" is
    // null, and top-level tasks would appear as its sub-tasks.
    if (!id || id->is_null())
        return subTasks;
    for (const Json::Value &row : dataFetcher().rows()) {
        const Json::Object *task = row.if_object();
        const Json::Value *parent = task ? task->if_contains("parent_id") : nullptr;
        // Both sides are compared as JSON values, type included: for the id 5 a "parent_id" of 5
        // matches, the text "5" does not.
        if (parent && *parent == *id)
            subTasks.push_back(row);
    }
    return subTasks;
}

QWidget *TaskViewScreen::_newCreateScreen()
{
    const QPointer<TaskViewScreen> self(this);
    return new CreateTaskScreen(std::nullopt, [self] { reloadPage(self); });
}

void TaskViewScreen::_openTask(const Json::Object &task)
{
    // Outside a navigator there is nowhere to open a screen, so the tap does nothing.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    if (!TaskDisplay::isProject(task)) {
        navigator->open(new TaskDetailsScreen(task));
        return;
    }
    const QPointer<TaskViewScreen> self(this);
    // The sub-tasks are copied out at the moment of the tap, so the project screen does not follow
    // later page changes of this list. Its callback starts the list over from page 1 rather than
    // reloading the page shown.
    navigator->open(new TaskProjectDetailsScreen(
        task, subTasksOf(task), [self] { reinitialize(self); }, TaskDisplay::ownersText(task)));
}

QCoro::Task<> TaskViewScreen::_showDeleteFilterDialog(Json::Object filter, qsizetype index)
{
    co_await _filters->showDeleteFilterDialog(std::move(filter), index);
}
