/*
 * Animates an arc by counting timer ticks: each tick advances the frame and asks for a repaint,
 * and the paint event works out the arc from the frame alone. The timer runs between show and
 * hide, so a hidden circle costs nothing and goes on from the same frame later.
 */
#include "platform/progress_circle.h"

#include "shared/utilities/app_theme.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr int frameMs = 16;
// One full cycle of growing and shrinking, in frames.
constexpr int cycleFrames = 84;

} // namespace

ProgressCircle::ProgressCircle(int diameter, double strokeWidth, QColor color, QWidget *parent)
    : QWidget(parent), _diameter(diameter), _strokeWidth(strokeWidth),
      _color(color.isValid() ? color : AppTheme::lightTheme().progressIndicatorColor)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    _ticks.setInterval(frameMs);
    connect(&_ticks, &QTimer::timeout, this, [this] {
        ++_frame;
        update();
    });
}

void ProgressCircle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(_color, _strokeWidth);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // The pen is centred on the ring, so half its width would be cut off at the widget's edge.
    const double inset = _strokeWidth / 2;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // The arc sweeps between 10 and 270 degrees while its head turns.
    const double phase = double(_frame % cycleFrames) / cycleFrames;
    // At frame 21 the phase is 0.25 and the cosine 0, giving a sweep of 140 degrees.
    const double sweep = 10 + 260 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase));
    const double start = 90 - std::fmod(_frame * 6.0, 360.0);
    // drawArc() counts in sixteenths of a degree, counter-clockwise from three o'clock, so the
    // negative sweep runs clockwise.
    painter.drawArc(ring, int(start * 16), int(-sweep * 16));
}

void ProgressCircle::showEvent(QShowEvent *)
{
    _ticks.start();
}

void ProgressCircle::hideEvent(QHideEvent *)
{
    _ticks.stop();
}
