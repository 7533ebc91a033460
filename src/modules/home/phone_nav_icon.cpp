/*
 * Paints the phone item's icon from one stored PhoneNavState. setState replaces the state and
 * schedules a repaint; paintEvent then derives the disc, glyph and dot from it, so no colour has
 * to be kept in step.
 */
#include "modules/home/phone_nav_icon.h"

#include "platform/material_icon.h"

#include <QPainter>

namespace {
constexpr QRgb kAmber = 0xFFF6A54B;
constexpr QRgb kGreen = 0xFF57D3A4;
constexpr QRgb kRed = 0xFFF05D5E;
constexpr int kIconSize = 26;
} // namespace

PhoneNavIcon::PhoneNavIcon(const PhoneNavState &state, QWidget *parent) : QWidget(parent), _state(state)
{
    // Clicks pass through to the widget underneath, which has to handle the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PhoneNavIcon::setState(const PhoneNavState &state)
{
    _state = state;
    update();
}

QColor PhoneNavIcon::colorFor(const PhoneNavState &state)
{
    if (state.isIncomingCall) {
        // From amber at 35 % towards full amber by the ring value.
        const double t = std::clamp(state.ringValue, 0.0, 1.0);
        QColor amber = QColor::fromRgba(kAmber);
        // Ring value 0 gives alpha 0.35, 0.5 gives 0.675 and 1 gives 1.0; the clamp above keeps
        // the alpha in the range setAlphaF accepts.
        amber.setAlphaF(float(0.35 + (1.0 - 0.35) * t));
        return amber;
    }
    return QColor::fromRgba(state.isReadyForIncomingCalls ? kGreen : kRed);
}

void PhoneNavIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = color();
    const QPointF centre = QRectF(rect()).center();
    if (_state.isIncomingCall) {
        QColor disc = QColor::fromRgba(kAmber);
        disc.setAlphaF(0.16f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(centre, width() / 2.0, height() / 2.0);
    }
    const auto glyph = _state.hasCurrentCall ? MaterialIcon::phoneInTalk : MaterialIcon::phone;
    painter.drawPixmap(centre - QPointF(kIconSize / 2.0, kIconSize / 2.0),
                       MaterialIcon::pixmap(glyph, kIconSize, colour));
    // The dot's centre is 2 px inside the glyph's top right corner: at 36 by 36 the middle is (18,
    // 18) and the dot lands at (29, 7).
    const QPointF dot = centre + QPointF(kIconSize / 2.0 - 2, -kIconSize / 2.0 + 2);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(colour);
    painter.drawEllipse(dot, 4.5, 4.5);
}
