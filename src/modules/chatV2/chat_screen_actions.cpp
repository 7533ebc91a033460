/*
 * Builds the bottom sheet of actions for one chat message and carries out what is chosen there:
 * reply, copy or delete. A chosen row first closes the sheet and then runs its action. Delete is
 * offered for the user's own recent messages and goes through a confirmation dialog. After that
 * the message leaves the local list at once, and the request is sent without waiting here for an
 * answer.
 */
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/chat_screen.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/queue_views.h"
#include "shared/network/color_manager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor red = QColor::fromRgba(0xFFF44336);
const QColor ink = QColor::fromRgba(0xFF212121);
const QColor cardGrey = QColor::fromRgba(0xFFF5F5F5);
const QColor lineGrey = QColor::fromRgba(0xFFE0E0E0);
constexpr qint64 minuteMs = 60 * 1000;
constexpr qint64 deletableMinutes = 15;

// The light grey card of the action sheet with corners of 20.
class ActionCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(cardGrey);
        painter.drawRoundedRect(rect(), 20, 20);
    }
};

} // namespace

bool ChatScreen::_canDeleteMessage(const ChatMessage &message) const
{
    // A delete request names the message by its id, so one without an id, or one still pending,
    // cannot be deleted yet.
    if (message.username != ownUsername() || !message.hasId() || message.pending())
        return false;
    // One clock reading serves both the conversion and the subtraction, so the age is measured
    // against a single moment.
    const qint64 now = _nowMs();
    // Whole minutes, fractions dropped: a time in the future counts as none passed.
    const qint64 minutes = (now - ChatRoomMessages::getTimestamp(message.createdAt, now)) / minuteMs;
    // With fractions dropped the limit falls just short of 16 minutes: 959999 ms gives 15 and
    // passes, 960000 ms gives 16 and does not.
    return minutes <= deletableMinutes;
}

QWidget *ChatScreen::_buildDivider()
{
    auto *divider = new QWidget;
    divider->setObjectName(QStringLiteral("actionDivider"));
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(lineGrey.name()));
    // The line sits in an outer widget whose layout gives it the side margins of 16; the caller
    // adds that outer widget to its column.
    auto *inset = new QWidget;
    auto *row = new QHBoxLayout(inset);
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(divider);
    return inset;
}

QWidget *ChatScreen::_buildActionItem(int icon, const QColor &iconColor, std::function<void()> action,
                                      const QString &label, const QColor &labelColor)
{
    auto *item = new QPushButton;
    item->setFlat(true);
    item->setCursor(Qt::PointingHandCursor);
    item->setMinimumHeight(52);
    // The button has no text of its own, since icon and label are child widgets, so assistive
    // tools get its name from here.
    item->setAccessibleName(label);
    item->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(18);
    row->addWidget(MaterialIcon::label(MaterialIcon::Glyph(icon), 22, iconColor, item));
    // An invalid colour, as Reply and Copy pass with QColor(), falls back to the dark ink; Delete
    // passes red.
    QLabel *text = QueueViews::textLabel(label, 17, QFont::Normal, labelColor.isValid() ? labelColor : ink, item);
    text->setObjectName(QStringLiteral("actionLabel"));
    row->addWidget(text, 1);
    connect(item, &QPushButton::clicked, this, std::move(action));
    return item;
}

void ChatScreen::_showMessageActions(const ChatMessage &message)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Decided once while the sheet is built, so the Delete row does not come or go while the sheet
    // is open.
    const bool canDelete = _canDeleteMessage(message);
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("messageActions"));
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(8, 8, 8, 8);
    auto *card = new ActionCard(sheet);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    const QPointer<Navigator> shownOn(navigator);
    // Wraps an action so that the sheet is closed before it runs; a dialog or snack bar then does
    // not open on top of the sheet. The navigator is checked because the click comes long after
    // this method has returned.
    const auto chosen = [this, shownOn, sheet](std::function<void()> then) {
        return [this, shownOn, sheet, then = std::move(then)] {
            if (shownOn)
                shownOn->close(sheet);
            then();
        };
    };
    // The inner lambdas copy the message, as the reference passed in need not outlive this call.
    column->addWidget(_buildActionItem(MaterialIcon::reply, ColorManager::mainColor,
                                       chosen([this, message] { _setReplyMessage(message); }), QStringLiteral("Reply"),
                                       QColor()));
    column->addWidget(_buildDivider());
    column->addWidget(_buildActionItem(MaterialIcon::contentCopy, ColorManager::mainColor,
                                       chosen([this, message] { _copyMessage(message); }), QStringLiteral("Copy"),
                                       QColor()));
    if (canDelete) {
        column->addWidget(_buildDivider());
        column->addWidget(_buildActionItem(MaterialIcon::deleteIcon, red,
                                           chosen([this, message] { _showDeleteDialog(message); }),
                                           QStringLiteral("Delete"), red));
    }
    outer->addWidget(card);
    outer->addSpacing(10);
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    navigator->open(sheet, options);
}

void ChatScreen::_copyMessage(const ChatMessage &message)
{
    QGuiApplication::clipboard()->setText(ChatRoomMessages::textOf(message.message));
    _showSnackBar(QStringLiteral("Message copied"));
}

// Takes the message by value: the coroutine waits for the user's answer, and a reference could
// dangle by then.
QCoro::Task<> ChatScreen::_showDeleteDialog(ChatMessage message)
{
    const QPointer<ChatScreen> self(this);
    const QString title = QStringLiteral("Delete Message");
    const QString text = QStringLiteral("Are you sure you want to delete this message?");
    const QString cancel = QStringLiteral("Cancel");
    const QString confirm = QStringLiteral("Delete");
    const bool confirmed = co_await QueueViews::askToConfirm(this, title, text, cancel, confirm);
    // The screen can be destroyed while the dialog is open, so the guard is tested before any
    // member is used.
    if (self && confirmed)
        _deleteMessage(message);
}

void ChatScreen::_deleteMessage(const ChatMessage &message)
{
    if (!message.hasId())
        return;
    // The message is removed before the list reloads and listeners are told, so that they find it
    // already gone.
    _messages.removeId(message.idText());
    _list->reload();
    emit changed();
    _send(ChatProtocol::deleteMessageInRoom(_chatSessionToken, _roomId, message.id));
}
