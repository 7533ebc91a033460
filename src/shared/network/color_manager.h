/*
 * Defines the application's palette as compile-time QColor constants, each unpacked from one
 * 0xAARRGGBB number.
 */
#pragma once

#include <QColor>
#include <QRgb>

namespace ColorManagerDetail {

// QColor takes alpha last, though it is the top byte here: 0xCCF3F2FF gives red 243, green 242,
// blue 255, alpha 204.
constexpr QColor argb(QRgb value)
{
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF), int(value >> 24));
}

} // namespace ColorManagerDetail

// The application's named colours.
class ColorManager {
    // A constexpr function defined inside the class could not be used in these initialisers, as
    // the class is not complete yet. So it lives outside, with this short private name.
    static constexpr auto argb = ColorManagerDetail::argb;

public:
    static constexpr QColor mainColor = argb(0xFF6758EA);
    static constexpr QColor mainColorDefault = argb(0xFF6758EA);
    static constexpr QColor mainColorDark = argb(0xFF1B1642);
    static constexpr QColor mainColorWhite = argb(0xFFC7C2FF);
    static constexpr QColor secondColor = argb(0xFFF3F2FF);
    static constexpr QColor secondColorHalfOpaque = argb(0xFFF9F8FF);
    // The only colour here that is not opaque: alpha 204 of 255 is 80%.
    static constexpr QColor secondColorWithOpacity = argb(0xCCF3F2FF);
    static constexpr QColor secondColorSettingAppBar = argb(0xFFF7F6FF);
    static constexpr QColor white = argb(0xFFF9FAFB);
    static constexpr QColor black = argb(0xFF0F172A);
    static constexpr QColor gray = argb(0xFFCBD5E1);
    static constexpr QColor red = argb(0xFFDC2626);
    static constexpr QColor warningColor = argb(0xFFEF4444);
    static constexpr QColor primaryBTNColorYellow = argb(0xFFFDE3B5);
    static constexpr QColor primaryBTNColorYellowCard = argb(0xFFF0B261);
    static constexpr QColor lessen = argb(0xFF9B87FF);
};
