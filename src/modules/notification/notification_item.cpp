/*
 * Draws one notification as a card and turns mouse input into signals, without changing any data
 * itself. The constructor fixes the look from the record, the selection state and the given time,
 * so a change needs a new item. A left press starts a timer: letting go before it fires is a tap,
 * holding on toggles the selection. The action buttons, the check box and the links in the body
 * have signals of their own, and the receiver decides what they do.
 */
#include "modules/notification/notification_item.h"

#include "modules/notification/notification_body.h"
#include "modules/notification/notification_list.h"
#include "platform/material_icon.h"
#include "widgets/text/plain_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

const QColor green = QColor::fromRgba(0xFF4CAF50);
const QColor red = QColor::fromRgba(0xFFF44336);
const QColor grey = QColor::fromRgba(0xFF9E9E9E);

// Selected wins over unread in both colours. The selector names the class, so the fill and border
// do not spread to the labels and buttons inside the card.
QString cardStyle(bool selected, bool unread)
{
    const char *fill = selected ? "#BBDEFB" : unread ? "#E3F2FD" : "#FFFFFF";
    const char *outline = selected ? "#1E88E5" : unread ? "#90CAF9" : "#E0E0E0";
    return QStringLiteral("NotificationItem { background: %1; border: 1px solid %2; border-radius: 12px; }")
        .arg(QLatin1String(fill), QLatin1String(outline));
}

QToolButton *iconButton(MaterialIcon::Glyph glyph, const QColor &colour, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(MaterialIcon::icon(glyph, 18, colour));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

NotificationItem::NotificationItem(const Json::Object &notification, bool selectionMode, bool selected,
                                   const QDateTime &now, QWidget *parent)
    : QFrame(parent), _id(NotificationList::idOf(notification))
{
    const bool unread = NotificationList::isUnread(notification);
    setObjectName(QStringLiteral("notification-") + _id);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(cardStyle(selected, unread));
    _longPress.setSingleShot(true);
    _longPress.setInterval(500ms);
    // Fires once, after the left button has been held for half a second. The timer is then no
    // longer active, so the release that follows is not taken for a tap.
    connect(&_longPress, &QTimer::timeout, this, [this] {
        _longPressed = true;
        emit selectionToggled();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    if (selectionMode) {
        auto *box = new QCheckBox(this);
        box->setChecked(selected);
        // Connected after setChecked, as otherwise building an already selected item would emit
        // toggled and undo the selection.
        connect(box, &QCheckBox::toggled, this, &NotificationItem::selectionToggled);
        row->addWidget(box, 0, Qt::AlignTop);
    }
    auto *dot = new PlainLabel(this);
    dot->setObjectName(QStringLiteral("dot"));
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                           .arg(unread ? QStringLiteral("#2196F3") : QStringLiteral("#BDBDBD")));
    row->addWidget(dot, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(Json::text(notification, "title", QStringLiteral("No Title")), this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText); // the server's text, never markup
    title->setWordWrap(true);
    // Room for two lines and 2 pixels more: a line spacing of 16 gives 34. A longer title is cut
    // off instead of stretching the card.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    title->setStyleSheet(unread ? QStringLiteral("font-weight: bold; color: #212121;")
                                : QStringLiteral("font-weight: 500; color: #757575;"));
    top->addWidget(title, 1);
    // In selection mode the buttons for a single entry give way to the check box, and actions go
    // through the selection bar.
    if (!selectionMode)
        top->addWidget(_buildActionButtons(unread));
    column->addLayout(top);

    // A body that is missing or not a string gets no view, so the card closes up to title and
    // footer.
    if (const auto body = notification.find("body"); body != notification.end() && body->value().is_string()) {
        auto *view = new NotificationBody(Json::toQString(body->value().get_string()), this);
        view->setLinkHandler([this](const QUrl &url) {
            emit linkPressed(url);
            return true;
        });
        column->addWidget(view);
    }
    column->addWidget(_buildFooter(notification, unread, now));
    row->addLayout(column, 1);
}

QWidget *NotificationItem::_buildActionButtons(bool unread)
{
    auto *buttons = new QWidget(this);
    auto *layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolButton *read = iconButton(MaterialIcon::doneAll, green, QStringLiteral("Mark as read"), buttons);
    read->setObjectName(QStringLiteral("markRead"));
    // Stays visible but disabled on a read entry, so the delete button keeps its place.
    read->setEnabled(unread);
    connect(read, &QToolButton::clicked, this, &NotificationItem::markReadRequested);
    QToolButton *remove = iconButton(MaterialIcon::deleteIcon, red, QStringLiteral("Delete"), buttons);
    remove->setObjectName(QStringLiteral("delete"));
    connect(remove, &QToolButton::clicked, this, &NotificationItem::deleteRequested);
    layout->addWidget(read);
    layout->addWidget(remove);
    return buttons;
}

QWidget *NotificationItem::_buildFooter(const Json::Object &notification, bool unread, const QDateTime &now)
{
    auto *footer = new QWidget(this);
    auto *layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The age is worked out once against the time passed in; it does not advance while the card
    // stays on screen.
    auto *time = new PlainLabel(notificationTimeAgo(Json::text(notification, "created_at"), now), footer);
    time->setObjectName(QStringLiteral("time"));
    time->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 12px;"));
    layout->addWidget(time);
    layout->addStretch();
    if (!unread) {
        layout->addWidget(MaterialIcon::label(MaterialIcon::doneAll, 14, green, footer));
        auto *read = new PlainLabel(QStringLiteral("Read"), footer);
        read->setStyleSheet(QStringLiteral("color: #4CAF50; font-size: 12px;"));
        layout->addWidget(read);
    }
    return footer;
}

void NotificationItem::mousePressEvent(QMouseEvent *event)
{
    // Clears the mark of an earlier long press and starts the half second anew. A right click
    // toggles the selection at once, without the timer.
    if (event->button() == Qt::LeftButton) {
        _longPressed = false;
        _longPress.start();
    } else if (event->button() == Qt::RightButton) {
        emit selectionToggled();
    }
    QFrame::mousePressEvent(event);
}

void NotificationItem::mouseReleaseEvent(QMouseEvent *event)
{
    // An active timer means the press was short: a release after 200 ms gets here, one after 700
    // ms does not. Stopping it matters, or the selection would still toggle after the button is
    // up. A release outside the card stops the timer but is no tap.
    if (event->button() == Qt::LeftButton && _longPress.isActive()) {
        _longPress.stop();
        if (!_longPressed && rect().contains(event->position().toPoint()))
            emit tapped();
    }
    QFrame::mouseReleaseEvent(event);
}
