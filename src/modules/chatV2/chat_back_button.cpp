/*
 * Closes its page through the navigator on a click and draws an arrow that suits the layout
 * direction. The arrow is drawn on each show and again when the direction changes, because the
 * mirroring is done in the pixmap itself.
 */
#include "modules/chatV2/chat_back_button.h"

#include "platform/navigator.h"
#include "platform/tinted_picture.h"

#include <QEvent>
#include <QPointer>

namespace {

const QString backArrow = QStringLiteral("assets/icons/duotone-icons/navigation/arrow-left.svg");

} // namespace

ChatBackButton::ChatBackButton(QWidget *page, QWidget *bar) : QToolButton(bar)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(24, 24));
    // The page is the connection's context, so the connection ends with it.
    connect(this, &QToolButton::clicked, page, [page = QPointer<QWidget>(page)] {
        if (Navigator *navigator = page ? Navigator::of(page) : nullptr)
            navigator->close(page);
    });
}

void ChatBackButton::showEvent(QShowEvent *event)
{
    QToolButton::showEvent(event);
    _drawArrow();
}

void ChatBackButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        _drawArrow();
}

void ChatBackButton::_drawArrow()
{
    QPixmap arrow = tintedPicture(backArrow, QSize(24, 24), Qt::white);
    // Scaling x by -1 turns the left arrow into a right one, the start side in right-to-left
    // layouts.
    if (layoutDirection() == Qt::RightToLeft)
        arrow = arrow.transformed(QTransform().scale(-1, 1));
    setIcon(QIcon(arrow));
}
