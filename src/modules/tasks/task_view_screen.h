#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <functional>

class CustomScreenBar;
class GenericDataFetcher;
class ListFrame;
class ListPageModel;
class QStackedLayout;
class SavedFilterBar;

// The organisation's tasks and projects, one page of the model "Task" at a
// time, narrowed by the user's saved task filters shown as chips, as a table
// when the content is wider than 1000 px and as cards otherwise. A project
// opens with the sub-tasks of the loaded page, any other task its details;
// the add button and the empty panel open the new-task form. While the
// loader is in error only the server-busy block shows.
class TaskViewScreen : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static inline const QString routeName = QStringLiteral("Task");
    static inline const QString icon = QStringLiteral("assets/icons/duotone-icons/communication/clipboard-check.svg");

    // now: the moment the days and the missing "updated_at" show; empty means the system clock.
    explicit TaskViewScreen(QWidget *parent = nullptr, Clock now = {});
    ~TaskViewScreen() override;

    ListPageModel *pages() const { return _pages; }
    GenericDataFetcher &dataFetcher() const;
    CustomScreenBar *appBar() const { return _appBar; }
    SavedFilterBar *filterBar() const { return _filters; }
    ListFrame *list() const { return _list; }
    // Whether the server-busy block stands in place of the screen.
    bool showsBusy() const;

    // The loaded rows whose "parent_id" is the project's "id" as a JSON value, in their order.
    Json::Array subTasksOf(const Json::Object &project) const;

    QCoro::Task<> _showDeleteFilterDialog(Json::Object filter, qsizetype index);

private:
    // Draws the screen from the loader's state.
    void build();
    QWidget *_newCreateScreen();
    void _openTask(const Json::Object &task);

    Clock _now;
    QStackedLayout *_stack;
    QWidget *_page;
    QWidget *_busy;
    CustomScreenBar *_appBar;
    ListPageModel *_pages;
    SavedFilterBar *_filters;
    ListFrame *_list;
};
