#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

// Material Design icons, drawn from the packaged "Material Icons" font.
namespace MaterialIcon {

enum Glyph : char32_t {
    arrowBack = 0xe5c4,
    arrowBackIos = 0xe5e0,
    arrowForward = 0xe5c8,
    arrowForwardIos = 0xe5e1,
    check = 0xe5ca,
    checkCircle = 0xe86c,
    close = 0xe5cd,
    crop = 0xe3be,
    flip = 0xe3e8,
    home = 0xe88a,
    lockReset = 0xeade,
    person = 0xe7fd,
    rotateLeft = 0xe419,
    rotateRight = 0xe41a,
    search = 0xe8b6,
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
