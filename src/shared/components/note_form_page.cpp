/*
 * Lets the user write one note and hands it to a subclass for queueing. Typing updates _text and
 * through _redraw the button; a click runs _save, which validates, awaits the subclass's
 * _handOver, then the synchronisation, then the after-save action, and closes the page. A subclass
 * is expected to call queue() from _handOver, which swaps the form for the uploading message while
 * it waits.
 */
#include "shared/components/note_form_page.h"

#include "Api/sync_stream_manager.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/navigator.h"
#include "shared/components/form_page.h"

#include <QPointer>
#include <QVBoxLayout>

NoteFormPage::NoteFormPage(const QString &objectName, const Look &look, AfterSave afterSave, QWidget *parent)
    : QWidget(parent), _afterSave(std::move(afterSave))
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(FormPage::noteBar(this, look.title, &_closeButton));
    connect(_closeButton, &QToolButton::clicked, this, &NoteFormPage::_close);

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    _noteField = FormPage::noteField(look.hint, form);
    connect(_noteField, &QPlainTextEdit::textChanged, this, [this] {
        _text = _noteField->toPlainText();
        _redraw();
    });
    column->addWidget(_noteField);
    _button = defaultButton([this] { _save(); }, look.buttonLabel, look.buttonOptions);
    _button->setObjectName(look.buttonName);
    _button->setParent(form);
    column->addWidget(_button);
    column->addStretch();

    _body = new QStackedWidget(this);
    _body->addWidget(form);
    _body->addWidget(new UploadingMessage);
    page->addWidget(_body, 1);
    _redraw();
}

QCoro::Task<Status> NoteFormPage::queue(QueueRequest request, const QLoggingCategory &category)
{
    // The page may be deleted during the wait, so it is touched afterwards only through this
    // pointer.
    const QPointer<NoteFormPage> self(this);
    _setBusy(true);
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!queued)
        qCWarning(category).noquote() << queued.error();
    if (self)
        self->_setBusy(false);
    co_return queued;
}

QCoro::Task<> NoteFormPage::_save()
{
    if (!_validate()) {
        _onInvalid();
        co_return;
    }
    const QPointer<NoteFormPage> self(this);
    // The action outlives the page when the page is closed meanwhile.
    const AfterSave afterSave = _afterSave;
    const Status queued = co_await _handOver();
    if (!queued) {
        // After a refusal the page stays open with its text, and neither the synchronisation nor
        // the after-save action runs.
        if (self)
            self->_onRefused(queued.error());
        co_return;
    }
    co_await SyncStreamManager::instance().triggerManualSync();
    if (afterSave)
        co_await afterSave();
    if (self)
        self->_close();
}

bool NoteFormPage::_validate()
{
    // Only a text without a single character fails; spaces alone pass.
    const bool valid = !_noteField->toPlainText().isEmpty();
    FormPage::markNoteField(_noteField, !valid);
    return valid;
}

void NoteFormPage::_setBusy(bool busy)
{
    _busy = busy;
    _redraw();
}

void NoteFormPage::_redraw()
{
    // The indexes follow the order in which the constructor added the pages: 0 is the form, 1 the
    // uploading message.
    _body->setCurrentIndex(_busy ? 1 : 0);
    _button->setVisible(!_text.isEmpty());
}

void NoteFormPage::_close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}
