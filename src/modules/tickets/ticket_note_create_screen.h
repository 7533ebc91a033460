#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

// The page on which a note is added to one ticket: the note goes to the
// outbox as a "TicketNote" create, a synchronisation is asked for, the
// opener's onNoteAdded is awaited and the page closes its own route. A note
// the outbox cannot store keeps the page and its text and says why.
class TicketNotesCreateScreen : public QWidget {
    Q_OBJECT
public:
    TicketNotesCreateScreen(Json::Object ticket, std::function<QCoro::Task<>()> onNoteAdded, QWidget *parent = nullptr);

    const Json::Object &ticket() const { return _ticket; }
    QString noteText() const { return _noteText; }
    bool busy() const { return _busy; }

    QPlainTextEdit *noteField() const { return _field; }
    // Present only while there is text.
    QAbstractButton *saveButton() const { return _save; }
    QToolButton *closeButton() const { return _close; }
    // Whether the busy panel stands in place of the form.
    bool showsBusyPanel() const;

    // Validates, stores the note, asks for a synchronisation, awaits
    // onNoteAdded and closes; a press while one runs does nothing.
    QCoro::Task<> save();
    // Stores the note in the outbox; false, with a red bar, when it cannot.
    QCoro::Task<bool> addNote();

private:
    void _noteChanged();
    bool _validate();
    void _setBusy(bool busy);
    void _fitField();
    void _closePage();

    const Json::Object _ticket;
    const std::function<QCoro::Task<>()> _onNoteAdded;
    QString _noteText;
    bool _busy = false;
    bool _saving = false;

    QToolButton *_close;
    QStackedWidget *_body;
    QWidget *_form;
    QWidget *_uploading;
    QPlainTextEdit *_field;
    QAbstractButton *_save;
};
