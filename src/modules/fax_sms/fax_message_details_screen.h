#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/messenger.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QWidget>

// One fax message: its conversation's contact, state and owner, the note last
// written on it with the button that writes a new one, and its document.
// Shows the records as handed over; a saved note shows after the list reloads.
class FaxMessageDetailsScreen : public QWidget {
    Q_OBJECT
public:
    FaxMessageDetailsScreen(Json::Object conversation, Json::Object message, QWidget *parent = nullptr);

    const Json::Object &conversation() const { return _conversation; }
    const Json::Object &message() const { return _message; }
    QLabel *contactLine() const { return _contact; }
    QLabel *stateText() const { return _state; }
    QLabel *ownerText() const { return _owner; }
    QLabel *noteText() const { return _note; }
    QToolButton *addNoteButton() const { return _addNote; }
    QAbstractButton *documentButton() const { return _document; }

    void _showNoteScreen();

private:
    Json::Object _conversation;
    Json::Object _message;
    QLabel *_contact;
    QLabel *_state;
    QLabel *_owner;
    QLabel *_note;
    QToolButton *_addNote;
    QAbstractButton *_document;
};

// Writes a new note on a fax message: the edit of its "latest_note". The
// screen closes once the server took the note or the outbox holds it; a
// refusal or a rate limit keeps the text for another try.
class NoteScreen : public QWidget {
    Q_OBJECT
public:
    explicit NoteScreen(Json::Object message, QWidget *parent = nullptr);

    static inline const QString requiredText = QStringLiteral("This field is required");
    static SnackBar failureBar();

    QPlainTextEdit *field() const { return _field; }
    bool warningShown() const { return _warning; }
    QWidget *warningRow() const { return _warningRow; }
    QAbstractButton *saveButton() const { return _save; }
    QAbstractButton *cancelButton() const { return _cancel; }
    QToolButton *backButton() const { return _back; }
    bool saving() const { return _saving; }

    QCoro::Task<> _addNote();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _setWarning(bool shown);
    void _close();

    Json::Object _message;
    bool _warning = false;
    bool _saving = false;
    QToolButton *_back;
    QPlainTextEdit *_field;
    QWidget *_warningRow;
    QAbstractButton *_save;
    QAbstractButton *_cancel;
};
