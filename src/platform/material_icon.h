#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

// Material Design icons, drawn from the packaged "Material Icons" font.
namespace MaterialIcon {

enum Glyph : char32_t {
    arrowBack = 0xe5c4,
    arrowForward = 0xe5c8,
    business = 0xe0af,
    check = 0xe5ca,
    checkCircle = 0xe86c,
    close = 0xe5cd,
    devices = 0xe1b1,
    flip = 0xe3e8,
    home = 0xe88a,
    lock = 0xe897,
    person = 0xe7fd,
    rotateLeft = 0xe419,
    rotateRight = 0xe41a,
    search = 0xe8b6,
    security = 0xe32a,
    supportAgent = 0xf0e2,
    visibility = 0xe8f4,
    visibilityOff = 0xe8f5,
    warningAmber = 0xf083,
    wifiOff = 0xe648,
};

QPixmap pixmap(Glyph glyph, int size, const QColor &color);
QIcon icon(Glyph glyph, int size, const QColor &color);
// A label showing the icon at its size.
QLabel *label(Glyph glyph, int size, const QColor &color, QWidget *parent = nullptr);

} // namespace MaterialIcon
