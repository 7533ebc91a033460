#include "shared/components/three_dot_wave.h"

#include "shared/network/color_manager.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr int frameMs = 16;
// One rise and fall of a dot and the pause after it, in frames.
constexpr int cycleFrames = 60;
// Each dot starts this share of the cycle after the one before it.
constexpr double stagger = 0.15;
// A dot is in the air for this share of the cycle.
constexpr double airborne = 0.5;

} // namespace

ThreeDotWave::ThreeDotWave(int size, QColor color, QWidget *parent)
    : QWidget(parent), _size(size), _color(color.isValid() ? color : ColorManager::mainColor)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    _ticks.setInterval(frameMs);
    connect(&_ticks, &QTimer::timeout, this, [this] {
        ++_frame;
        update();
    });
}

double ThreeDotWave::lift(int dot, int frame)
{
    double phase = double(frame % cycleFrames) / cycleFrames - dot * stagger;
    if (phase < 0)
        phase += 1;
    if (phase >= airborne)
        return 0;
    return std::sin(std::numbers::pi * phase / airborne);
}

void ThreeDotWave::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_color);
    const double diameter = _size * 0.2;
    const double gap = (_size - 3 * diameter) / 2;
    const double rest = _size * 0.5 + diameter;
    const double rise = _size * 0.4;
    for (int dot = 0; dot < 3; ++dot) {
        const double x = dot * (diameter + gap);
        const double y = rest - diameter - rise * lift(dot, _frame);
        painter.drawEllipse(QRectF(x, y, diameter, diameter));
    }
}

void ThreeDotWave::showEvent(QShowEvent *)
{
    _ticks.start();
}

void ThreeDotWave::hideEvent(QHideEvent *)
{
    _ticks.stop();
}
