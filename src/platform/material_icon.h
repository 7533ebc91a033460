#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

// Material Design icons, drawn from the packaged "Material Icons" font.
namespace MaterialIcon {

enum Glyph : char32_t {
    arrowBack = 0xe5c4,
    arrowDownward = 0xe5db,
    arrowForward = 0xe5c8,
    arrowUpward = 0xe5d8,
    check = 0xe5ca,
    checkCircle = 0xe86c,
    close = 0xe5cd,
    filterList = 0xe152,
    flip = 0xe3e8,
    home = 0xe88a,
    person = 0xe7fd,
    rotateLeft = 0xe419,
    rotateRight = 0xe41a,
    search = 0xe8b6,
    swapVert = 0xe8d5,
    warningAmber = 0xf083,
    wifiOff = 0xe648,
};

QPixmap pixmap(Glyph glyph, int size, const QColor &color);
QIcon icon(Glyph glyph, int size, const QColor &color);
// A label showing the icon at its size.
QLabel *label(Glyph glyph, int size, const QColor &color, QWidget *parent = nullptr);

} // namespace MaterialIcon
