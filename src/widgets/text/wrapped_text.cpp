/*
 * Measures and draws wrapped text. height() and draw() share layOut(), the wrap mode and the line
 * separators, so with the same font and width the measured height is the drawn one.
 */
#include "widgets/text/wrapped_text.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// Line breaks of the text as the layout takes them.
QString withLineSeparators(QString text)
{
    // QTextLayout handles a single paragraph and breaks at this separator, not at a newline.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

namespace WrappedText {

QTextOption option(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

QSizeF layOut(QTextLayout &layout, qreal width)
{
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition({0, height});
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, height};
}

int height(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(withLineSeparators(text), font);
    layout.setTextOption(option(Qt::AlignLeft));
    // Rounded up, so 40.2 gives 41 and the last line is not cut.
    return int(std::ceil(layOut(layout, std::max(1, width)).height()));
}

void draw(QPainter &painter, const QRect &rect, const QString &text, Qt::Alignment alignment)
{
    QTextLayout layout(withLineSeparators(text), painter.font());
    QTextOption lines = option(alignment & Qt::AlignHorizontal_Mask);
    lines.setTextDirection(painter.layoutDirection());
    layout.setTextOption(lines);
    const qreal height = layOut(layout, std::max(1, rect.width())).height();
    qreal top = rect.top();
    // A block 30 high in a rectangle of 50 starts 10 down; one 70 high starts 10 above the
    // rectangle, overflowing evenly.
    if (alignment & Qt::AlignVCenter)
        top += (rect.height() - height) / 2;
    else if (alignment & Qt::AlignBottom)
        top += rect.height() - height;
    layout.draw(&painter, QPointF(rect.left(), top));
}

} // namespace WrappedText
