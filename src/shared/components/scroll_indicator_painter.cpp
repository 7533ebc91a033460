/*
 * Turns a scroll bar's value, page step and maximum into a thumb and fills it as a rounded
 * rectangle. The overlay widget asks for an update when the bar's value or range changes, and its
 * paint event reads the bar's numbers afresh, so no scroll position is stored here.
 */
#include "shared/components/scroll_indicator_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

ScrollIndicatorPainter::ScrollIndicatorPainter(QScrollBar *controller, QColor color)
    : _controller(controller), _color(std::move(color))
{
}

std::optional<QRectF> ScrollIndicatorPainter::thumbRect(QSizeF size, double offset, double visible, double maxExtent)
{
    if (maxExtent <= 0)
        return std::nullopt;
    const double height = size.height();
    const double share = visible / maxExtent * height;
    // A track shorter than the 20-px minimum is filled; a visible part larger
    // than the scrollable extent pins the thumb at the top.
    const double length = std::min(std::max(share, 20.0), height);
    // Example: a track of 100, a visible part of 50 and an extent of 200 give a share of 25;
    // offset 100 puts the top at 50, and offset 200 would give 100 but is held at 75.
    const double top = std::clamp(offset / maxExtent * height, 0.0, std::max(0.0, height - share));
    return QRectF(0, top, size.width(), length);
}

void ScrollIndicatorPainter::paint(QPainter &painter, QSizeF size) const
{
    // The guarded pointer turns null when the scroll bar is destroyed; nothing is drawn from then
    // on.
    if (!_controller)
        return;
    const std::optional<QRectF> thumb =
        thumbRect(size, _controller->value(), _controller->pageStep(), _controller->maximum());
    if (!thumb)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(*thumb, 2, 2);
    painter.fillPath(path, _color);
}

bool ScrollIndicatorPainter::shouldRepaint(const ScrollIndicatorPainter &oldDelegate) const
{
    if (oldDelegate._controller != _controller)
        return true;
    return oldDelegate._color != _color;
}

ScrollIndicator::ScrollIndicator(QScrollBar *controller, QColor color, QWidget *parent)
    : QWidget(parent), _painter(controller, std::move(color))
{
    // Clicks and drags pass through to what lies beneath the overlay.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (controller) {
        connect(controller, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(controller, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
    }
}

void ScrollIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    _painter.paint(painter, size());
}
