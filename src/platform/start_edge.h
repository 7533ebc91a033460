#pragma once

#include <QPixmap>

class QAbstractButton;
class QLayout;

// Sets a layout's margins by the edges of its layout direction: start is the
// left edge left to right and the right edge right to left. A layout's own
// margins stay on the sides they were given, so a row of a right-to-left
// screen would otherwise keep its start margin on its end side. Kept when the
// owning widget's direction changes.
void setStartEndMargins(QLayout *layout, int start, int top, int end, int bottom);

// The picture of a left-pointing back arrow turned to point toward the start
// edge of that direction.
QPixmap backArrowPicture(const QPixmap &leftPointing, Qt::LayoutDirection direction);

// Gives the button the back arrow pointing toward the start edge of its own
// layout direction, now and whenever the direction changes. Such a button
// carries the property "backArrow".
void keepBackArrow(QAbstractButton *button, const QPixmap &leftPointing);

// Undoes keepBackArrow for a button that comes to show another picture (say a
// close icon): its picture is no longer turned, and its "backArrow" property
// turns false.
void releaseBackArrow(QAbstractButton *button);
