#include "modules/notification/notification_icon_with_count.h"

#include "shared/components/app_bars/app_bar_parts.h"

#include <QPainter>

namespace {

QFont badgeFont(QFont font)
{
    font.setPixelSize(10);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

NotificationIconWithCount::NotificationIconWithCount(int count, QWidget *parent)
    : QWidget(parent), _count(count),
      _bell(AppBarParts::assetIcon(QStringLiteral("assets/icons/duotone-icons/general/notifications-1.svg"), bellWidth,
                                   0, Qt::white))
{
    setObjectName(QStringLiteral("bell"));
    setFixedSize(sizeHint());
}

QString NotificationIconWithCount::badgeText() const
{
    if (_count == 0)
        return {};
    return _count >= 100 ? QStringLiteral("99+") : QString::number(_count);
}

QSize NotificationIconWithCount::sizeHint() const
{
    // Room at the top end for the badge.
    return {bellWidth + 10, bellWidth + 8};
}

QRectF NotificationIconWithCount::_badgeRect() const
{
    const qreal textWidth = QFontMetricsF(badgeFont(font())).horizontalAdvance(badgeText());
    const qreal width = qMax<qreal>(16, textWidth + 6);
    const qreal x = layoutDirection() == Qt::LeftToRight ? this->width() - width : 0;
    return {x, 0, width, 16};
}

void NotificationIconWithCount::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF bell = _bell.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - bell.width()) / 2, height() - bell.height()), _bell);
    const QString text = badgeText();
    if (text.isEmpty())
        return;
    const QRectF badge = _badgeRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    painter.drawRoundedRect(badge, 8, 8);
    painter.setFont(badgeFont(font()));
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}
