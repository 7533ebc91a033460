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
    check = 0xe5ca,
    checkCircle = 0xe86c,
    close = 0xe5cd,
    flip = 0xe3e8,
    home = 0xe88a,
    person = 0xe7fd,
    rotateLeft = 0xe419,
    rotateRight = 0xe41a,
    search = 0xe8b6,
    warningAmber = 0xf083,
    wifiOff = 0xe648,
    // log, FAQ and terms pages
    archive = 0xe149,
    contentCopy = 0xe14d,
    deleteForever = 0xe872,
    download = 0xf090,
    errorOutline = 0xe001,
    info = 0xe88e,
    keyboardArrowDown = 0xe313,
    keyboardArrowUp = 0xe316,
    policy = 0xea17,
    share = 0xe80d,
    storage = 0xe1db,
    visibility = 0xe8f4,
};

QPixmap pixmap(Glyph glyph, int size, const QColor &color);
QIcon icon(Glyph glyph, int size, const QColor &color);
// A label showing the icon at its size.
QLabel *label(Glyph glyph, int size, const QColor &color, QWidget *parent = nullptr);

} // namespace MaterialIcon
