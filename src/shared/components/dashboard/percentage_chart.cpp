/*
 * Draws the gauge card in one paintEvent: shadow, card, halo, arc, percentage label and total
 * pill, all sized as fractions of _size. One linear 1500 ms animation acts as the clock, and
 * progress() and scale() each bend its elapsed time through their own easing curve. _start()
 * restarts that clock from a given value; the constructor calls it with 0, and setValue() with the
 * value being replaced. The raw value is kept as given and limited to 0..1 only where it becomes
 * progress.
 */
#include "shared/components/dashboard/percentage_chart.h"

#include "shared/components/dashboard/dashboard_text.h"

#include "platform/material_icon.h"
#include "shared/components/dashboard/enhanced_chart_painter.h"
#include "shared/network/color_manager.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDurationMs = 1500;
constexpr double kCardPadding = 8;
constexpr double kGap = 12;
// Room around the card for its shadow and the halo.
constexpr double kOuter = 14;

double limited(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// A rounded rectangle's soft shadow, drawn as fading outlines.
void drawShadow(QPainter &painter, QRectF rect, double radius, QColor color, double spread, double blurRadius,
                QPointF offset)
{
    // The outlines go from largest to smallest, each with a sixth of the colour's alpha, so the
    // overlap is densest near the rectangle. For the card, with spread 2 and blur 12, they reach
    // 14, 12, 10, 8, 6 and 4 pixels out.
    const int steps = 6;
    // The pen stays off after the return; the card is filled right after its shadow and has no
    // outline because of this.
    painter.setPen(Qt::NoPen);
    for (int i = steps; i >= 1; --i) {
        const double grow = spread + blurRadius * i / steps;
        QColor c = color;
        c.setAlphaF(float(color.alphaF() / steps));
        painter.setBrush(c);
        painter.drawRoundedRect(rect.translated(offset).adjusted(-grow, -grow, grow, grow), radius + grow,
                                radius + grow);
    }
}

QFont dmSans(double pixelSize, int weight)
{
    QFont font(QStringLiteral("DMSans"));
    // Qt refuses a pixel size of 0 or less, which a very small gauge could round to.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

PercentageChart::PercentageChart(double value, int total, double size, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), _value(value), _total(total), _size(size), _onTap(std::move(onTap)),
      _controller(new QVariantAnimation(this))
{
    _controller->setDuration(kDurationMs);
    _controller->setStartValue(0.0);
    _controller->setEndValue(1.0);
    // The animated value itself is not used for drawing; its changes serve as the tick that
    // repaints the widget.
    connect(_controller, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setCursor(Qt::PointingHandCursor);
    _start(0);
}

void PercentageChart::_start(double from)
{
    // Limited like the target, so a change from 1.5 to 2 keeps the arc full from start to end
    // while the scale-in still plays.
    _from = limited(from);
    _controller->stop();
    _controller->setCurrentTime(0);
    _controller->start();
    update();
}

void PercentageChart::setValue(double value)
{
    // An unchanged value must not restart the animation, or each redraw with the same counts would
    // replay it.
    if (value == _value)
        return;
    // The run begins at the old target, not at the point the arc has reached, and the target must
    // be saved before it is overwritten.
    const double previous = _value;
    _value = value;
    _start(previous);
}

void PercentageChart::setTotal(int total)
{
    // The total is drawn as plain text, so a repaint is enough and the clock is left alone.
    _total = total;
    update();
}

double PercentageChart::progress() const
{
    // OutQuart covers most of the way early: going from 0 to 0.8, half the time gives 0.8 * 0.9375
    // = 0.75, shown as 75%.
    const double t = _controller->currentTime() / double(kDurationMs);
    return _from + (limited(_value) - _from) * _animation.valueForProgress(std::clamp(t, 0.0, 1.0));
}

double PercentageChart::scale() const
{
    const double t = _controller->currentTime() / double(kDurationMs);
    // OutBack overshoots its end, so the card grows from 0.8 to slightly above 1 before it settles
    // at 1.
    return 0.8 + 0.2 * _scaleAnimation.valueForProgress(std::clamp(t, 0.0, 1.0));
}

QString PercentageChart::percentText() const
{
    return QString::number(std::lround(progress() * 100)) + QLatin1Char('%');
}

QSize PercentageChart::sizeHint() const
{
    const double s = _size;
    // These sums mirror the layout in paintEvent, which takes the card's size from here but works
    // out the stack and pill again. For a size of 100 the pill is 30 high and the card about 126
    // by 128, before the outer margin.
    const double pillHeight = 0.12 * s + 2 * 0.08 * s + 2;
    const double width = 1.1 * s + 2 * kCardPadding;
    const double height = std::max(0.7 * s, 0.625 * s) + kGap + pillHeight + 2 * kCardPadding;
    return QSize(int(std::ceil(width + 2 * kOuter)), int(std::ceil(height + 2 * kOuter)));
}

void PercentageChart::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the widget before the release does not count as a tap, and an
    // empty callback is allowed.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
}

void PercentageChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = _size;
    // The card keeps its natural size even when the widget is given more room; it is then centred,
    // not stretched.
    const QSizeF natural = QSizeF(sizeHint()) - QSizeF(2 * kOuter, 2 * kOuter);
    const double k = scale();
    // Moving to the widget's centre, scaling, then stepping back by half the card makes it grow
    // about its own middle instead of a corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(k, k);
    painter.translate(-natural.width() / 2, -natural.height() / 2);

    const QColor main = ColorManager::mainColor;
    const QRectF card(QPointF(0, 0), natural);
    drawShadow(painter, card, 16, withOpacity(main, 0.15), 2, 12, QPointF(0, 4));
    QLinearGradient cardFill(card.topLeft(), card.bottomRight());
    cardFill.setColorAt(0, Qt::white);
    cardFill.setColorAt(1, withOpacity(Qt::white, 0.9));
    painter.setBrush(cardFill);
    painter.drawRoundedRect(card, 16, 16);

    // The stack: halo, gauge and label, centred.
    const double stackHeight = std::max(0.7 * s, 0.625 * s);
    const QRectF stack(kCardPadding, kCardPadding, natural.width() - 2 * kCardPadding, stackHeight);
    const QRectF halo(stack.center().x() - 0.55 * s, stack.center().y() - 0.35 * s, 1.1 * s, 0.7 * s);
    // The halo: a soft circle whose shadow reaches 5 + 20 beyond it.
    const double haloRadius = std::min(halo.width(), halo.height()) / 2;
    const double reach = haloRadius + 25;
    QRadialGradient glow(halo.center(), reach);
    glow.setColorAt(0, withOpacity(main, 0.3));
    // The stop sits on the halo's own edge, so the colour fades gently inside it and runs out to
    // nothing over the last 25 pixels.
    glow.setColorAt(haloRadius / reach, withOpacity(main, 0.22));
    glow.setColorAt(1, withOpacity(main, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(halo.center(), reach, reach);
    const QRectF gauge(stack.center().x() - s / 2, stack.center().y() - 0.3125 * s, s, 0.625 * s);
    painter.save();
    painter.translate(gauge.topLeft());
    // The arc painter works from (0, 0) and centres its circle on the bottom edge of the size it
    // gets, hence the translation to the gauge's corner. A new one is built for each frame with
    // the progress of that moment.
    EnhancedChartPainter(progress(), 0.12 * s).paint(painter, gauge.size());
    painter.restore();

    const QString percent = percentText();
    const QFont percentFont = dmSans(0.15 * s, 800);
    const QFontMetricsF percentMetrics(percentFont);
    const QSizeF labelSize(percentMetrics.horizontalAdvance(percent) + 0.2 * s, percentMetrics.height() + 0.1 * s);
    const QRectF label(stack.center() - QPointF(labelSize.width() / 2, labelSize.height() / 2), labelSize);
    drawShadow(painter, label, 30, QColor(0, 0, 0, 13), 0, 8, QPointF(0, 2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(label, 30, 30);
    // The gradient spans a fixed 100 pixels from the label's left edge; text beyond that keeps the
    // dark end colour.
    QLinearGradient textFill(label.topLeft(), label.topLeft() + QPointF(100, 0));
    textFill.setColorAt(0, main);
    textFill.setColorAt(1, ColorManager::mainColorDark);
    painter.setPen(QPen(QBrush(textFill), 1));
    painter.setFont(percentFont);
    painter.drawText(label, Qt::AlignCenter, percent);

    // The total pill.
    const QString total = QString::number(_total);
    const QFont totalFont = dmSans(0.12 * s, 700);
    const double iconSize = 0.12 * s;
    // 0.3 of the size is the padding of both sides together; the icon below starts after one half
    // of it, 0.15, and the 4 is the gap before the number.
    const double pillWidth = 0.3 * s + iconSize + 4 + QFontMetricsF(totalFont).horizontalAdvance(total);
    const double pillHeight = 0.12 * s + 2 * 0.08 * s + 2;
    const QRectF pill(natural.width() / 2 - pillWidth / 2, stack.bottom() + kGap, pillWidth, pillHeight);
    painter.setPen(QPen(withOpacity(main, 0.3), 1));
    painter.setBrush(withOpacity(main, 0.1));
    painter.drawRoundedRect(pill, 30, 30);
    const QPixmap icon = MaterialIcon::pixmap(MaterialIcon::assignmentTurnedIn, std::max(1, int(iconSize)), main);
    const double x = pill.left() + 0.15 * s;
    painter.drawPixmap(QPointF(x, pill.center().y() - iconSize / 2), icon);
    painter.setPen(main);
    painter.setFont(totalFont);
    painter.drawText(QRectF(x + iconSize + 4, pill.top(), pill.right() - x - iconSize - 4, pill.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, total);
}
