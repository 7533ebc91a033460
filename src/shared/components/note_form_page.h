#pragma once

#include "shared/components/default_button.h"
#include "shared/local/manager_queue.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>

#include <functional>

// A page on which one note is written: the dark bar with its title and close
// icon, the note field, one button shown while the text is not empty, and the
// uploading message while the note is handed to the outbox. The button
// checks the text, hands the note over, and once the outbox has stored it
// asks for a synchronisation run, awaits the after-save action and closes.
class NoteFormPage : public QWidget {
    Q_OBJECT
public:
    using AfterSave = std::function<QCoro::Task<>()>;

    struct Look {
        QString title;
        QString hint;
        QString buttonLabel;
        QString buttonName;
        DefaultButtonOptions buttonOptions;
    };

    QPlainTextEdit *noteField() const { return _noteField; }
    QToolButton *closeButton() const { return _closeButton; }

protected:
    NoteFormPage(const QString &objectName, const Look &look, AfterSave afterSave, QWidget *parent);

    DefaultButton *button() const { return _button; }
    const QString &text() const { return _text; }
    bool busy() const { return _busy; }

    // Queues the request with the page shown busy meanwhile; a refusal is
    // written under the category. The outbox's outcome.
    QCoro::Task<Status> queue(QueueRequest request, const QLoggingCategory &category);

private:
    // What the page does with an empty text, and with a refused note.
    virtual void _onInvalid() = 0;
    virtual void _onRefused(const QString &reason) = 0;
    virtual QCoro::Task<Status> _handOver() = 0;

    QCoro::Task<> _save();
    // An empty text is invalid: the field's border turns red, with no words.
    bool _validate();
    void _setBusy(bool busy);
    void _redraw();
    void _close();

    const AfterSave _afterSave;
    QString _text;
    bool _busy = false;
    QStackedWidget *_body = nullptr;
    QPlainTextEdit *_noteField = nullptr;
    DefaultButton *_button = nullptr;
    QToolButton *_closeButton = nullptr;
};
