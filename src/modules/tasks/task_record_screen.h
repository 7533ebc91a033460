#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

class GenericDataFetcher;
class TaskNoteCard;

// What the two task details screens share: the task map as its caller holds
// it (never read again), its notes (page 1 of a loader bound to the task,
// "TaskNote" by "Task_id"), the employees' names for the ids shown, and the
// note form opened from a "+".
class TaskRecordScreen : public QWidget {
    Q_OBJECT
public:
    ~TaskRecordScreen() override;

    const Json::Array &users() const { return _users; }
    // The note cards shown, in the loader's order.
    QList<TaskNoteCard *> noteCards() const;

    // Fills the employees' names; a failure keeps them as they are.
    QCoro::Task<> fetchUsers();
    // "N/A" until the employees have arrived, and for an id none of them has.
    QString getUserNameById(const Json::Value &id) const;

protected:
    // notesTab: the notes fill a tab of their own, scrolling, with the
    // server-busy panel while their loader is in error; otherwise they stand
    // in the page and a loader in error shows no card.
    TaskRecordScreen(Json::Object task, bool notesTab, QWidget *parent);

    // The screen's column under the details app bar: the task's title, its
    // edit icon to the edit form, its back arrow to a new task list.
    QVBoxLayout *_pageUnderAppBar();
    // The notes page and the employees' names, side by side; once the screen is built.
    void _startLoads();
    // Shows the names again where ids stand.
    void _showNames();
    // The notes slot again from the loader.
    void _showNotes();
    void _openNoteForm();

    const Json::Object _item;
    GenericDataFetcher *_notes;
    QLabel *_byValue = nullptr; // null without "by"
    QVBoxLayout *_notesSlot = nullptr;

private:
    const bool _notesTab;
    Json::Array _users;
    QPointer<QWidget> _notesContent;
};
