#pragma once

#include "modules/tasks/task_record_screen.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include <functional>

class GenericDataFetcher;

// One sub-task of a project: its title, state and priority, due date, first
// owner line and last update. A tap runs onTap.
class SubTaskCard : public QFrame {
    Q_OBJECT
public:
    SubTaskCard(const Json::Object &task, std::function<void(const Json::Object &)> onTap, QWidget *parent = nullptr);

    const Json::Object &task() const { return _task; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Json::Object _task;
    std::function<void(const Json::Object &)> _onTap;
};

// A project on one scrolling page: its title and description, the sub-tasks
// the list handed over, its attributes with the owners as the list wrote
// them, and its notes (page 1 of a loader bound to the project, without
// paging or server-busy panel). The project and its sub-tasks are never read
// again; "+" of the sub-tasks opens the new-task form preset for this
// project, whose save reloads the list through onRefresh.
class TaskProjectDetailsScreen : public TaskRecordScreen {
    Q_OBJECT
public:
    TaskProjectDetailsScreen(Json::Object project, Json::Array subTasks, std::function<void()> onRefresh,
                             QString ownerNames, QWidget *parent = nullptr);

    const Json::Object &project() const { return _item; }
    const Json::Array &subTasks() const { return _subTasks; }
    const QString &ownerNames() const { return _ownerNames; }
    GenericDataFetcher *dataFetcher() const { return _notes; }
    QToolButton *addSubTaskButton() const { return _addSubTask; }
    QToolButton *addNoteButton() const { return _addNote; }
    // The box that stands in for the cards when there is no sub-task; null otherwise.
    QLabel *emptySubTasks() const { return _emptySubTasks; }
    QList<SubTaskCard *> subTaskCards() const;

private:
    void build();
    void _openSubTask(const Json::Object &task);
    void _openSubTaskForm();

    const Json::Array _subTasks;
    const std::function<void()> _onRefresh;
    const QString _ownerNames;
    QLabel *_emptySubTasks = nullptr;
    QToolButton *_addSubTask = nullptr;
    QToolButton *_addNote = nullptr;
};
