/*
 * Names icons by their code points and turns them into pixmaps, icons or labels in a given size
 * and colour; the icon and the label are both built from what pixmap() draws.
 */
#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

// Material Design icons, drawn from the packaged "Material Icons" font.
namespace MaterialIcon {

// The values are Unicode private use code points and are drawn as one-character text, so a new
// entry needs the code the font has for it.
enum Glyph : char32_t {
    addCircleOutline = 0xe148,
    adsClick = 0xe762,
    archive = 0xe149,
    arrowBack = 0xe5c4,
    arrowBackIos = 0xe5e0,
    arrowDownward = 0xe5db,
    arrowForward = 0xe5c8,
    arrowForwardIos = 0xe5e1,
    arrowUpward = 0xe5d8,
    assignmentTurnedIn = 0xe862,
    brokenImage = 0xe3ad,
    business = 0xe0af,
    chat = 0xe0b7,
    check = 0xe5ca,
    checkCircle = 0xe86c,
    chevronRight = 0xe5cc,
    close = 0xe5cd,
    contentCopy = 0xe14d,
    crop = 0xe3be,
    deleteForever = 0xe872,
    // Has the same value as deleteForever: both draw the same picture, and one switch cannot have
    // a case for each.
    deleteIcon = 0xe872,
    devices = 0xe1b1,
    doneAll = 0xe877,
    download = 0xf090,
    edit = 0xe3c9,
    error = 0xe000,
    errorOutline = 0xe001,
    event = 0xe878,
    expandLess = 0xe5ce,
    expandMore = 0xe5cf,
    filterList = 0xe152,
    flip = 0xe3e8,
    home = 0xe88a,
    image = 0xe3f4,
    inbox = 0xe156,
    info = 0xe88e,
    keyboardArrowDown = 0xe313,
    keyboardArrowUp = 0xe316,
    list = 0xe896,
    lock = 0xe897,
    lockReset = 0xeade,
    menu = 0xe5d2,
    moreVert = 0xe5d4,
    note = 0xe06f,
    notifications = 0xe7f4,
    notificationsOff = 0xe7f6,
    pause = 0xe034,
    pauseCircle = 0xe1a2,
    pendingActions = 0xf1bb,
    person = 0xe7fd,
    phone = 0xe0cd,
    phoneInTalk = 0xe61d,
    playArrow = 0xe037,
    policy = 0xea17,
    questionMark = 0xeb8b,
    refresh = 0xe5d5,
    rotateLeft = 0xe419,
    rotateRight = 0xe41a,
    search = 0xe8b6,
    security = 0xe32a,
    share = 0xe80d,
    stopCircle = 0xef71,
    storage = 0xe1db,
    supportAgent = 0xf0e2,
    swapVert = 0xe8d5,
    sync = 0xe627,
    tune = 0xe429,
    visibility = 0xe8f4,
    visibilityOff = 0xe8f5,
    warningAmber = 0xf083,
    wifiOff = 0xe648,
};

// The size is in logical pixels; at a device pixel ratio of 2, size 28 gives 56x56 real pixels.
QPixmap pixmap(Glyph glyph, int size, const QColor &color);
// Holds a single pixmap, so ask for the size at which it will be shown.
QIcon icon(Glyph glyph, int size, const QColor &color);
// A label showing the icon at its size.
QLabel *label(Glyph glyph, int size, const QColor &color, QWidget *parent = nullptr);

} // namespace MaterialIcon
