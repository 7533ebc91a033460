#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>

#include <functional>

class DefaultButton;

// The page on which a note about one employee is written. The button hands
// it to the outbox as a create of "EmployeeNote"; once the outbox has stored
// it, it asks for a synchronisation run, runs the after-save action and
// closes. An outbox that cannot store the note keeps the page open with its
// text and a red bar.
class CreateNoteCreateScreen : public QWidget {
    Q_OBJECT
public:
    using AfterSave = std::function<QCoro::Task<>()>;

    CreateNoteCreateScreen(Json::Object employee, AfterSave afterSave, QWidget *parent = nullptr);

    QPlainTextEdit *noteField() const { return _noteField; }
    DefaultButton *addButton() const { return _addButton; }
    QToolButton *closeButton() const { return _closeButton; }
    bool isBusy() const { return _busy; }
    const QString &note() const { return _note; }

    // Hands the note as typed to the outbox; the outbox's outcome.
    QCoro::Task<Status> addNote();

private:
    QWidget *_buildAppBar();
    QWidget *_buildForm();
    QCoro::Task<> _onPressed();
    // An empty text is invalid, shown by the field's red border without words.
    bool _validate();
    void _setBusy(bool busy);
    void _redraw();
    void _close();

    const Json::Object _employee;
    const AfterSave _afterSave;
    QString _note;
    bool _busy = false;
    QStackedWidget *_body;
    QPlainTextEdit *_noteField = nullptr;
    DefaultButton *_addButton = nullptr;
    QToolButton *_closeButton = nullptr;
};
