/*
 * Paints rounded placeholder cards with a highlight running over them. An endless animation
 * supplies a progress from 0 to 1, and each new value triggers a repaint that places the gradient
 * accordingly. Showing the widget starts the animation and hiding it stops it, so a hidden card
 * costs no repaints.
 */
#include "shared/components/shimmer_card.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr QRgb baseColor = 0xFFE0E0E0;
constexpr QRgb highlightColor = 0xFFF5F5F5;
constexpr int sweepMs = 1500;

} // namespace

// Negative measures are raised to 0, so the geometry below never has to deal with them.
ShimmerCard::ShimmerCard(int count, int cardHeight, int gap, int radius, QWidget *parent)
    : QWidget(parent), _count(std::max(0, count)), _cardHeight(std::max(0, cardHeight)), _gap(std::max(0, gap)),
      _radius(std::max(0, radius)), _sweep(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _sweep->setStartValue(0.0);
    _sweep->setEndValue(1.0);
    _sweep->setDuration(sweepMs);
    _sweep->setLoopCount(-1);
    connect(_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QList<QRect> ShimmerCard::cardRects() const
{
    const QRect area = contentsRect();
    QList<QRect> rects;
    // With a height of 100 and a gap of 10 the cards start 0, 110 and 220 pixels below the top of
    // the contents.
    for (int index = 0; index < _count; ++index)
        rects.append(QRect(area.left(), area.top() + index * (_cardHeight + _gap), area.width(), _cardHeight));
    return rects;
}

bool ShimmerCard::isAnimating() const
{
    return _sweep->state() == QAbstractAnimation::Running;
}

QSize ShimmerCard::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Gaps lie only between cards: three of 100 with a gap of 10 need 320. The inner max keeps a
    // count of 0 from subtracting a gap.
    const int cards = _count * _cardHeight + std::max(0, _count - 1) * _gap;
    return {margins.left() + margins.right() + 4 * _radius, margins.top() + margins.bottom() + cards};
}

void ShimmerCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A band half the width wide travels from beyond the start edge to beyond the end edge.
    const double band = std::max(1.0, width() / 2.0);
    const double progress = _sweep->currentValue().toDouble();
    const double phase = isRightToLeft() ? 1 - progress : progress;
    // At a width of 400 the band is 200 wide and its left edge runs from -200 to 400, so it is out
    // of sight at both ends and the loop restarts without a visible jump. Right-to-left layouts
    // run it backwards.
    const double start = -band + phase * (width() + band);
    QLinearGradient gradient(start, 0, start + band, 0);
    gradient.setColorAt(0, QColor::fromRgba(baseColor));
    gradient.setColorAt(0.5, QColor::fromRgba(highlightColor));
    gradient.setColorAt(1, QColor::fromRgba(baseColor));
    QPainterPath cards;
    for (const QRect &card : cardRects())
        cards.addRoundedRect(card, _radius, _radius);
    // All cards are filled as one path, so they share a single gradient and the highlight crosses
    // them in line.
    painter.fillPath(cards, gradient);
}

void ShimmerCard::showEvent(QShowEvent *)
{
    _sweep->start();
}

void ShimmerCard::hideEvent(QHideEvent *)
{
    _sweep->stop();
}
