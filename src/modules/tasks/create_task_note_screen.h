#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/messenger.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>

#include <functional>

class DefaultButton;

// The page on which one note on a task or project is written. Create hands
// it to the outbox as a create of "TaskNote", asks for a synchronisation
// run, runs onNoteAdded and closes; an outbox that refuses the note keeps
// the page open with its text and says so in a red bar.
class CreateTaskNoteScreen : public QWidget {
    Q_OBJECT
public:
    // Awaited after the note was queued, before the page closes.
    using NoteAdded = std::function<QCoro::Task<>()>;

    CreateTaskNoteScreen(Json::Object task, NoteAdded onNoteAdded, QWidget *parent = nullptr);

    QPlainTextEdit *noteField() const { return _noteField; }
    DefaultButton *createButton() const { return _createButton; }
    QToolButton *closeButton() const { return _closeButton; }
    bool isLoading() const { return _isLoading; }
    const QString &description() const { return _description; }

    // Queues the note as typed; the outbox's outcome.
    QCoro::Task<Status> addNote();

    // "Failed to create note: " and the reason, red.
    static SnackBar failedBar(const QString &reason);

private:
    QWidget *_buildAppBar();
    QWidget *_buildForm();
    QCoro::Task<> _create();
    // An empty text is invalid: the field's border turns red, with no words.
    bool _validate();
    void _setLoading(bool loading);
    void _redraw();
    void _close();

    const Json::Object _task;
    const NoteAdded _onNoteAdded;
    QString _description;
    bool _isLoading = false;
    QStackedWidget *_body;
    QPlainTextEdit *_noteField = nullptr;
    DefaultButton *_createButton = nullptr;
    QToolButton *_closeButton = nullptr;
};
