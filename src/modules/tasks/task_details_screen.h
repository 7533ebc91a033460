#pragma once

#include "modules/tasks/task_record_screen.h"

#include <QTabWidget>
#include <QToolButton>

class GenericDataFetcher;

// One task as its caller holds it, in two tabs: its fields, and its notes
// with a "+" that opens the note form. It loads only the notes (page 1 of
// a loader bound to the task) and the employees' names; the task itself is
// never read again.
class TaskDetailsScreen : public TaskRecordScreen {
    Q_OBJECT
public:
    explicit TaskDetailsScreen(Json::Object task, QWidget *parent = nullptr);

    const Json::Object &task() const { return _item; }
    GenericDataFetcher *dataFetcherTaskNote() const { return _notes; }
    QTabWidget *tabs() const { return _tabs; }
    QToolButton *addNoteButton() const { return _addNote; }

private:
    QWidget *_buildDetailsTab(const QStringList &ownerLines, const QString &lastUpdated);
    QWidget *_buildNotesTab();

    QTabWidget *_tabs;
    QToolButton *_addNote = nullptr;
};
