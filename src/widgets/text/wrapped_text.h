#pragma once

#include <QFont>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QTextOption>

class QPainter;
class QTextLayout;

// Text wrapped into a given width: lines break at word boundaries, and inside
// a word only when the word alone is wider than the line, so an unbroken
// e-mail address or link is drawn whole over several lines instead of
// running out of its box.
namespace WrappedText {

// Such wrapping with that alignment of each line.
QTextOption option(Qt::Alignment alignment);

// Lays the text out in lines at most `width` wide, one under the other from
// the top; the widest line and the height of them all.
QSizeF layOut(QTextLayout &layout, qreal width);

// The height the text takes wrapped into `width`, in whole pixels.
int height(const QString &text, const QFont &font, int width);

// Draws the text wrapped into the rectangle: each line aligned across by
// `alignment` (mirrored in a right-to-left painter), the block centred
// vertically when `alignment` says so, else from the top.
void draw(QPainter &painter, const QRect &rect, const QString &text, Qt::Alignment alignment);

} // namespace WrappedText
