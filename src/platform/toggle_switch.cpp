/*
 * Paints a check box as a track with a thumb and makes its whole area clickable. State, toggling
 * and signals stay with QCheckBox; the painting only reads whether the box is checked and enabled.
 */
#include "platform/toggle_switch.h"

#include "shared/network/color_manager.h"

#include <QPainter>

namespace {

constexpr int trackWidth = 36;
constexpr int trackHeight = 14;
constexpr int thumbSize = 20;
constexpr int margin = 8;

} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    // 52 by 36: the track's width and the thumb's height, each with the margin on both sides.
    return {trackWidth + 2 * margin, thumbSize + 2 * margin};
}

bool ToggleSwitch::hitButton(const QPoint &position) const
{
    // Includes the margin around the drawing, so a press need not hit the track or thumb.
    return rect().contains(position);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const bool enabled = isEnabled();
    const QRectF track((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    QColor trackColour = on ? ColorManager::mainColor : QColor(0, 0, 0);
    trackColour.setAlphaF(on ? 0.5 : 0.38);
    // Replaces either opacity above; the hue still tells on from off.
    if (!enabled)
        trackColour.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);

    // The thumb rests at the end side when on.
    const bool atRight = on != (layoutDirection() == Qt::RightToLeft);
    // The thumb sticks out 3 pixels past the track's end. In a widget 52 wide the track runs from
    // 8 to 44, so the thumb starts at 5 on the left and at 27 on the right.
    const qreal x = atRight ? track.right() - thumbSize + 3 : track.left() - 3;
    const QRectF thumb(x, (height() - thumbSize) / 2.0, thumbSize, thumbSize);
    painter.setBrush(QColor(0, 0, 0, 40));
    // A faint copy one pixel lower serves as the shadow, so it is drawn before the thumb.
    painter.drawEllipse(thumb.translated(0, 1));
    const QColor thumbColour = !enabled ? QColor(0xBD, 0xBD, 0xBD)
                               : on     ? ColorManager::mainColor
                                        : QColor(0xFA, 0xFA, 0xFA);
    painter.setBrush(thumbColour);
    painter.drawEllipse(thumb);
}
