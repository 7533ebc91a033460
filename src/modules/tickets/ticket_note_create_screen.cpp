/*
 * Takes a note for a ticket and puts it in the queue as a create request. save() checks the text,
 * has addNote() queue it behind the busy panel, then waits for a manual sync and the caller's
 * callback before it closes the page. The page may be destroyed during any of these waits, so both
 * coroutines hold a QPointer and test it before they touch a member again.
 */
#include "modules/tickets/ticket_note_create_screen.h"

#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/default_button.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"

#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcTicketNote, "orvane.tickets.note")

namespace {

const QString model = QStringLiteral("TicketNote");
const QColor failedRed = QColor::fromRgba(0xFFF44336);
constexpr int maxLines = 4;

QString fieldStyle(const QColor &border)
{
    return QStringLiteral("QPlainTextEdit { border: 1.5px solid %1; border-radius: 8px; padding: 8px; "
                          "background: white; color: black; }")
        .arg(border.name());
}

} // namespace

TicketNotesCreateScreen::TicketNotesCreateScreen(Json::Object ticket, std::function<QCoro::Task<>()> onNoteAdded,
                                                 QWidget *parent)
    : QWidget(parent), _ticket(std::move(ticket)), _onNoteAdded(std::move(onNoteAdded))
{
    setObjectName(QStringLiteral("TicketNotesCreateScreen"));
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    QHBoxLayout *row = nullptr;
    // bar() hands back the row through its last argument, so it has to run before the close button
    // and title can be added.
    page->addWidget(AppBarParts::bar(new QWidget(this), ColorManager::mainColorDark, AppBarParts::toolbarHeight, &row));
    _close = new QToolButton;
    _close->setObjectName(QStringLiteral("close"));
    _close->setAutoRaise(true);
    _close->setCursor(Qt::PointingHandCursor);
    _close->setIcon(MaterialIcon::icon(MaterialIcon::close, 24, ColorManager::white));
    _close->setIconSize(QSize(24, 24));
    connect(_close, &QToolButton::clicked, this, &TicketNotesCreateScreen::_closePage);
    AppBarParts::addLeading(row, 50, {16, 8, 0, 8}, _close);
    QLabel *title = AppBarParts::barText(AppTranslations::tr(QStringLiteral("Resources.Actions.add_note")),
                                         QStringLiteral("DMSerifDisplay"), 20, ColorManager::white);
    title->setAlignment(Qt::AlignCenter);
    row->addWidget(title, 1);
    // Matches the 50 given to the leading side, which keeps the title centred in the whole bar and
    // not just in the space left over.
    row->addSpacing(50);

    _body = new QStackedWidget(this);
    page->addWidget(_body, 1);
    _form = new QWidget(_body);
    auto *column = new QVBoxLayout(_form);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    _field = new QPlainTextEdit(_form);
    _field->setObjectName(QStringLiteral("noteField"));
    _field->setPlaceholderText(AppTranslations::tr(QStringLiteral("Resources.Labels.note")));
    // Tab moves on to the next widget instead of typing a tab character into the note.
    _field->setTabChangesFocus(true);
    _field->setStyleSheet(fieldStyle(ColorManager::gray));
    connect(_field, &QPlainTextEdit::textChanged, this, &TicketNotesCreateScreen::_noteChanged);
    column->addWidget(_field);
    // The button's callback holds this guarded pointer in place of a bare this. The task save()
    // returns is not awaited there; a QCoro task starts at once and carries on without its handle.
    const QPointer<TicketNotesCreateScreen> self(this);
    DefaultButtonOptions look;
    look.fontSize = 16;
    look.height = 44;
    _save = defaultButton(
        [self] {
            if (self)
                self->save();
        },
        AppTranslations::tr(QStringLiteral("Resources.Actions.save")), look);
    _save->setObjectName(QStringLiteral("save"));
    _save->setParent(_form);
    // The field starts empty, so there is nothing to save yet; _noteChanged shows the button once
    // there is text and hides it again when the text is cleared.
    _save->hide();
    column->addWidget(_save);
    column->addStretch();
    _body->addWidget(_form);
    _uploading = new UploadingMessage(_body);
    _body->addWidget(_uploading);
    _fitField();
}

bool TicketNotesCreateScreen::showsBusyPanel() const
{
    return _body->currentWidget() == _uploading;
}

void TicketNotesCreateScreen::_noteChanged()
{
    _noteText = _field->toPlainText();
    _save->setVisible(!_noteText.isEmpty());
    // Takes back the red outline that a failed validation may have left.
    _field->setStyleSheet(fieldStyle(ColorManager::gray));
    _fitField();
}

// One line at first, growing with the text up to four.
void TicketNotesCreateScreen::_fitField()
{
    // The layout of a plain text edit reports its document height in lines, not pixels, wrapped
    // lines included. An empty document gives 1 and nine lines give 4, after which the field
    // scrolls.
    const int lines = std::clamp(int(_field->document()->size().height()), 1, maxLines);
    const QMargins margins = _field->contentsMargins();
    // The final 16 is the style's padding of 8 px above and below. With a line spacing of 20, a
    // document margin of 4 and no contents margins, three lines give 60 + 8 + 16 = 84 px.
    _field->setFixedHeight(lines * _field->fontMetrics().lineSpacing() + int(_field->document()->documentMargin() * 2) +
                           margins.top() + margins.bottom() + 16);
}

bool TicketNotesCreateScreen::_validate()
{
    // An empty note has no message of its own: only the outline turns red.
    const bool valid = !_noteText.isEmpty();
    if (!valid)
        _field->setStyleSheet(fieldStyle(failedRed));
    return valid;
}

void TicketNotesCreateScreen::_setBusy(bool busy)
{
    _busy = busy;
    _body->setCurrentWidget(busy ? _uploading : _form);
}

void TicketNotesCreateScreen::_closePage()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

QCoro::Task<bool> TicketNotesCreateScreen::addNote()
{
    const QPointer<TicketNotesCreateScreen> self(this);
    _setBusy(true);
    QueueRequest request;
    request.model = model;
    // A ticket without an "id" still produces a request, with a null ticket_id. The body is
    // complete before the first wait, so later changes to the field cannot alter it.
    const Json::Value *id = _ticket.if_contains("id");
    request.body = Json::Object{{"model", Json::fromQString(model)},
                                {"ticket_id", id ? *id : Json::Value()},
                                {"notes", Json::fromQString(_noteText)}};
    request.isCreate = true;
    const Status queued = co_await QueueSystem::add(std::move(request));
    // The error is reported before the page is tested, and without passing the page along, so it
    // is shown even if the page has closed meanwhile.
    if (!queued) {
        qCWarning(lcTicketNote).noquote() << queued.error();
        Messenger::show(nullptr, SnackBar{queued.error(), failedRed, 4s});
    }
    if (self)
        self->_setBusy(false);
    co_return queued.ok();
}

QCoro::Task<> TicketNotesCreateScreen::save()
{
    // The flag is tested first, so a second press during a running save neither queues the note
    // twice nor touches the outline.
    if (_saving || !_validate())
        co_return;
    const QPointer<TicketNotesCreateScreen> self(this);
    _saving = true;
    _save->setEnabled(false);
    const bool queued = co_await addNote();
    if (!self)
        co_return;
    // Only a failed queueing makes the form usable again, with the text still in place for another
    // try. After a success the button stays disabled, because the page is about to close.
    if (!queued) {
        _saving = false;
        _save->setEnabled(true);
        co_return;
    }
    // The note is already in the queue here, and nothing the sync returns is looked at, so its
    // result does not decide whether the page closes.
    co_await SyncStreamManager::instance().triggerManualSync();
    if (!self)
        co_return;
    // The local copy lives in this coroutine's frame. Were the member called directly, destroying
    // the page during the wait would also destroy the function object and any captures its
    // coroutine still uses.
    const std::function<QCoro::Task<>()> onNoteAdded = _onNoteAdded;
    if (onNoteAdded)
        co_await onNoteAdded();
    if (self)
        self->_closePage();
}
