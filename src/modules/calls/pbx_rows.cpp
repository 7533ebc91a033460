/*
 * Paints lists of extensions, queues and parked calls as rounded boxes inside single widgets,
 * without a child widget per row. PaintedRows keeps the running row tops in _tops, from which it
 * derives row rectangles, size hints and the rows to repaint; the three views supply rowHeight and
 * paintRow. Each view's two methods share fixed pixel measures, so a change in one must be matched
 * in the other.
 */
#include "modules/calls/pbx_rows.h"

#include "modules/calls/calls_widgets.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/app_theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

using CallsWidgets::drawLine;
using CallsWidgets::withAlpha;

namespace {

// The fonts of the rows, made once.
struct RowFonts {
    QFont title;
    QFont detail;
    QFont pill;
    QFont line;
    QFont slot;

    static const RowFonts &get()
    {
        // Built on the first call, not at program start, because fonts need the running
        // application. A family changed in the theme later does not reach these fonts.
        static const RowFonts fonts = [] {
            const QString family = AppTheme::textTheme().bodyMedium.family;
            const auto make = [&family](int size, int weight) {
                QFont font(family);
                // Pixel sizes fit the row heights, which are fixed in pixels too.
                font.setPixelSize(size);
                font.setWeight(QFont::Weight(weight));
                return font;
            };
            // The order must follow the field order: title, detail, pill, line, slot.
            return RowFonts{make(14, QFont::DemiBold), make(12, QFont::Normal), make(12, QFont::DemiBold),
                            make(13, QFont::Normal), make(14, QFont::Bold)};
        }();
        return fonts;
    }
};

const QColor rowFill(0xF6, 0xF8, 0xFC);
const QColor rowBorder(0xE4, 0xEA, 0xF3);
const QColor mutedText(0x64, 0x74, 0x8B);
const QColor parkedTone(0x67, 0x58, 0xEA);

void paintBox(QPainter &painter, const QRect &box, int radius)
{
    painter.setPen(QPen(rowBorder, 1));
    painter.setBrush(rowFill);
    // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside the
    // box.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// A pill at the trailing end of the line; answers its width.
int paintPill(QPainter &painter, const QWidget &widget, const QRect &line, const QString &text, const QColor &tone)
{
    // The font must be set before the text is measured. Callers set their own font and pen again
    // after this call.
    painter.setFont(RowFonts::get().pill);
    // At most half the line, so the title keeps room: on a 200 pixel line a text 40 wide gives
    // min(100, 64) = 64.
    const int width = qMin(line.width() / 2, painter.fontMetrics().horizontalAdvance(text) + 24);
    // QRect::right() is the last pixel inside, hence the + 1: a line from 0 to 199 and a width of
    // 64 start the pill at 136.
    const QRect logical(line.right() - width + 1, line.center().y() - 11, width, 22);
    // The shape is mirrored here for right-to-left layouts, while drawLine gets the logical box,
    // as it takes the widget's direction into account itself.
    const QRect placed = QStyle::visualRect(widget.layoutDirection(), widget.rect(), logical);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(tone, 0.14));
    painter.drawRoundedRect(placed, 11, 11);
    painter.setPen(tone);
    drawLine(painter, widget, logical.adjusted(8, 0, -8, 0), Qt::AlignHCenter | Qt::AlignVCenter, text);
    return width;
}

} // namespace

// _tops holds one entry more than there are rows, so row + 1 is valid for the last row as well.
// The gap belongs to the step between tops, not to the box.
QRect PaintedRows::rowRect(int row) const
{
    return QRect(0, _tops[row], width(), _tops[row + 1] - _tops[row] - gap);
}

QSize PaintedRows::sizeHint() const
{
    // The last entry includes a gap after the final row, which is taken off; without rows the
    // result would be negative, hence the floor of 0.
    return {280, qMax(0, _tops.last() - gap)};
}

QSize PaintedRows::minimumSizeHint() const
{
    // Same height as sizeHint, so a layout that respects it may narrow the rows but not cut them
    // off.
    return {120, qMax(0, _tops.last() - gap)};
}

// Compares the new tops with the old ones to choose between repainting single rows and a new
// layout. `changed` must not be longer than `heights`, since rowRect reads the top after each row.
void PaintedRows::rowsChanged(const QList<int> &heights, const QList<bool> &changed)
{
    QList<int> tops{0};
    tops.reserve(heights.size() + 1);
    for (int height : heights)
        tops.append(tops.last() + height + gap);
    // Equal tops mean the same number of rows at the same heights, so the geometry stands and only
    // changed rows need paint.
    if (tops == _tops) {
        for (int row = 0; row < changed.size(); ++row)
            if (changed[row])
                update(rowRect(row));
        return;
    }
    _tops = std::move(tops);
    updateGeometry();
    update();
}

void PaintedRows::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    // The first row whose bottom reaches into view.
    const auto first = std::upper_bound(_tops.cbegin() + 1, _tops.cend(), exposed.top());
    // The search starts at the second entry, the end of row 0, hence the - 1. With tops 0, 54, 120
    // and an exposed top of 60 it finds 120 at index 2, which gives row 1. Past the last row the
    // index equals the row count and nothing is painted.
    for (int row = int(first - _tops.cbegin()) - 1; row < rowCount(); ++row) {
        const QRect box = rowRect(row);
        if (box.top() > exposed.bottom())
            break;
        paintRow(painter, box, row);
    }
}

int ExtensionRowsView::rowHeight(const ExtensionRow &row) const
{
    return row.employee.isEmpty() ? 44 : 56;
}

void ExtensionRowsView::paintRow(QPainter &painter, const QRect &box, int index) const
{
    const ExtensionRow &row = _rows[index];
    paintBox(painter, box, 12);
    const QRect inner = box.adjusted(14, 0, -12, 0);
    const QRect dot = QStyle::visualRect(layoutDirection(), rect(), QRect(inner.left(), box.center().y() - 4, 9, 9));
    painter.setPen(Qt::NoPen);
    painter.setBrush(row.tone);
    painter.drawEllipse(dot);
    const int pill = paintPill(painter, *this, inner, row.state, row.tone);
    // The texts start 21 pixels in, past the 9 pixel dot and a space of 12, and end 10 before the
    // pill. An inner width of 254 with a pill of 64 leaves 159.
    const QRect texts(inner.left() + 21, box.top(), inner.width() - 21 - pill - 10, box.height());
    const RowFonts &fonts = RowFonts::get();
    painter.setFont(fonts.title);
    painter.setPen(ColorManager::black);
    if (row.employee.isEmpty()) {
        drawLine(painter, *this, texts, Qt::AlignLeft | Qt::AlignVCenter, row.title);
        return;
    }
    // The two lines take 20 and 18 pixels from 9 down, which leaves 9 below them in the 56 pixel
    // row.
    drawLine(painter, *this, QRect(texts.left(), box.top() + 9, texts.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
             row.title);
    painter.setFont(fonts.detail);
    painter.setPen(mutedText);
    drawLine(painter, *this, QRect(texts.left(), box.top() + 29, texts.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
             row.employee);
}

// Adds up the same steps that paintRow walks down. Three calls without a ring text give 36 + 8 +
// 66 + 12 = 122; a ring text adds 18. A queue without calls still needs one line for its empty
// text.
int QueueCardsView::rowHeight(const QueueCard &card) const
{
    const int header = 14 + 22 + (card.ring.isEmpty() ? 0 : 18);
    const int lines = card.calls.isEmpty() ? 1 : int(card.calls.size());
    return header + 8 + lines * 22 + 12;
}

void QueueCardsView::paintRow(QPainter &painter, const QRect &box, int index) const
{
    const QueueCard &card = _rows[index];
    const RowFonts &fonts = RowFonts::get();
    paintBox(painter, box, 14);
    const QRect inner = box.adjusted(14, 14, -14, -12);
    const QRect header(inner.left(), inner.top(), inner.width(), 22);
    // The pill is placed in the header line, not the whole card, so it stays beside the name
    // however many calls follow.
    const int pill = paintPill(painter, *this, header, card.count, card.countColor);
    painter.setFont(fonts.title);
    painter.setPen(ColorManager::black);
    drawLine(painter, *this, header.adjusted(0, 0, -pill - 10, 0), Qt::AlignLeft | Qt::AlignVCenter, card.name);
    int y = header.bottom() + 1;
    if (!card.ring.isEmpty()) {
        painter.setFont(fonts.detail);
        painter.setPen(mutedText);
        drawLine(painter, *this, QRect(inner.left(), y, inner.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                 card.ring);
        y += 18;
    }
    y += 8;
    painter.setFont(fonts.line);
    if (card.calls.isEmpty()) {
        painter.setPen(mutedText);
        drawLine(painter, *this, QRect(inner.left(), y, inner.width(), 22), Qt::AlignLeft | Qt::AlignVCenter,
                 card.emptyText);
        return;
    }
    for (const auto &[caller, wait] : card.calls) {
        const QRect line(inner.left(), y, inner.width(), 22);
        // Measured in the line font set before the loop. On a 300 pixel line a wait text 50 wide
        // reserves 54, and the caller gets the 236 left after a space of 10.
        const int waitWidth = qMin(line.width() / 3, painter.fontMetrics().horizontalAdvance(wait) + 4);
        painter.setPen(ColorManager::black);
        drawLine(painter, *this, line.adjusted(0, 0, -waitWidth - 10, 0), Qt::AlignLeft | Qt::AlignVCenter, caller);
        painter.setPen(mutedText);
        drawLine(painter, *this, line, Qt::AlignRight | Qt::AlignVCenter, wait);
        y += 22;
    }
}

int ParkedRowsView::rowHeight(const ParkedRow &) const
{
    return 60;
}

void ParkedRowsView::paintRow(QPainter &painter, const QRect &box, int index) const
{
    const ParkedRow &row = _rows[index];
    const RowFonts &fonts = RowFonts::get();
    paintBox(painter, box, 12);
    const QRect inner = box.adjusted(12, 10, -14, -10);
    // A square as high as the inner box: the row's 60 less 10 above and below gives 40.
    const QRect badge(inner.left(), inner.top(), inner.height(), inner.height());
    const QRect placed = QStyle::visualRect(layoutDirection(), rect(), badge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(parkedTone, 0.14));
    painter.drawRoundedRect(placed, 10, 10);
    painter.setFont(fonts.slot);
    painter.setPen(parkedTone);
    drawLine(painter, *this, badge.adjusted(2, 0, -2, 0), Qt::AlignHCenter | Qt::AlignVCenter, row.slot);

    painter.setFont(fonts.pill);
    // The duration is measured first because the caller's texts get only the width it leaves.
    const int durationWidth = qMin(inner.width() / 3, painter.fontMetrics().horizontalAdvance(row.duration) + 4);
    painter.setPen(ColorManager::black);
    drawLine(painter, *this, QRect(inner.right() - durationWidth + 1, inner.top(), durationWidth, inner.height()),
             Qt::AlignRight | Qt::AlignVCenter, row.duration);
    // Leaves 12 clear pixels after the badge, as right() is its last pixel, and 11 before the
    // duration.
    const QRect texts(badge.right() + 13, inner.top(), inner.width() - badge.width() - 13 - durationWidth - 10,
                      inner.height());
    // Only the font changes here; the caller is drawn with the black pen set for the duration.
    painter.setFont(fonts.title);
    drawLine(painter, *this, QRect(texts.left(), texts.top(), texts.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
             row.caller);
    painter.setFont(fonts.detail);
    painter.setPen(mutedText);
    drawLine(painter, *this, QRect(texts.left(), texts.top() + 21, texts.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
             row.parkedBy);
}
