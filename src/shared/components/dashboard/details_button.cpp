/*
 * Paints a dark rounded push button by hand and runs a one-shot entrance, started in the
 * constructor, on its chevron box. The animation only asks for repaints as it ticks; paintEvent
 * reads its current value, so no second copy of the progress is kept. sizeHint and paintEvent both
 * build on kBoxSize and the 8-pixel gap before the label, so the two must change together.
 */
#include "shared/components/dashboard/details_button.h"

#include "platform/material_icon.h"
#include "shared/network/color_manager.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
// The 28-pixel chevron with 6 pixels of padding on each side, 40 in all; paintEvent repeats the 28
// and the 6.
constexpr int kBoxSize = 28 + 2 * 6;
}

DetailsButton::DetailsButton(const QString &label, QWidget *parent)
    : QPushButton(label, parent), _entrance(new QVariantAnimation(this))
{
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(140, 52);
    _entrance->setDuration(300);
    _entrance->setStartValue(0.0);
    _entrance->setEndValue(1.0);
    connect(_entrance, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    _entrance->start();
}

QSize DetailsButton::sizeHint() const
{
    const int label = fontMetrics().horizontalAdvance(text());
    return QSize(std::max(140, 24 + kBoxSize + 8 + label + 24), std::max(52, kBoxSize + 24));
}

void DetailsButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 5 pixels kept free at the bottom hold the shadow, whose lowest copy is shifted by 3 *
    // 1.3 = 3.9.
    const QRectF area = QRectF(rect()).adjusted(2, 1, -2, -5);
    // Elevation 6: a soft shadow under the button.
    painter.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        painter.setBrush(QColor(0, 0, 0, 14));
        painter.drawRoundedRect(area.translated(0, i * 1.3), 16, 16);
    }
    painter.setBrush(isDown() ? ColorManager::mainColorDark.lighter(140) : ColorManager::mainColorDark);
    painter.drawRoundedRect(area, 16, 16);

    const double t = _entrance->currentValue().toDouble();
    const double textWidth = fontMetrics().horizontalAdvance(text());
    const double contentWidth = kBoxSize + 8 + textWidth;
    const double left = area.center().x() - contentWidth / 2;
    // The box starts 5 pixels to the right and ends at left; the label is placed from left, so it
    // stays still.
    const QRectF box(left + 5 * (1 - t), area.center().y() - kBoxSize / 2.0, kBoxSize, kBoxSize);
    painter.setOpacity(t);
    painter.setPen(QPen(QColor(255, 255, 255, 77), 1));
    painter.setBrush(QColor(255, 255, 255, 64));
    painter.drawRoundedRect(box, 10, 10);
    painter.drawPixmap(box.topLeft() + QPointF(6, 6), MaterialIcon::pixmap(MaterialIcon::chevronRight, 28, Qt::white));
    painter.setOpacity(1);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(QRectF(left + kBoxSize + 8, area.top(), textWidth + 2, area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}
