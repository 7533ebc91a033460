#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

class GenericDataFetcher;
class TaskNoteCard;

// One task as its caller holds it, in two tabs: its fields, and its notes
// with a "+" that opens the note form. It loads only the notes (page 1 of
// a loader bound to the task) and the employees' names; the task itself is
// never read again.
class TaskDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit TaskDetailsScreen(Json::Object task, QWidget *parent = nullptr);
    ~TaskDetailsScreen() override;

    const Json::Object &task() const { return _item; }
    GenericDataFetcher *dataFetcherTaskNote() const { return _dataFetcherTaskNote; }
    const Json::Array &users() const { return _users; }
    QTabWidget *tabs() const { return _tabs; }
    QToolButton *addNoteButton() const { return _addNote; }
    // The note cards shown, in the loader's order.
    QList<TaskNoteCard *> noteCards() const;

    // Fills the employees' names; a failure keeps them as they are.
    QCoro::Task<> fetchUsers();
    // "N/A" until the employees have arrived, and for an id none of them has.
    QString getUserNameById(const Json::Value &id) const;

private:
    QWidget *_buildDetailsTab(const QStringList &ownerLines, const QString &lastUpdated);
    QWidget *_buildNotesTab();
    // Shows the names again where ids stand.
    void _showNames();
    // The notes slot: the server-busy panel, or one card per row of the loader.
    void _showNotes();
    void _openNoteForm();

    const Json::Object _item;
    GenericDataFetcher *_dataFetcherTaskNote;
    Json::Array _users;
    QTabWidget *_tabs;
    QLabel *_byValue = nullptr; // null without "by"
    QToolButton *_addNote = nullptr;
    QVBoxLayout *_notesSlot = nullptr;
    QPointer<QWidget> _notesContent;
};
