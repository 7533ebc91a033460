/*
 * Lays out, paints and takes the mouse input for the rows of a table whose data, order and options
 * stay in the owning GenericTableWidget. relayout measures the rows into _heights, indexed by row,
 * and restack sums them in display order into _tops, indexed by position. Painting, widget
 * placement and hit testing read _tops through rowRect, cellRect and positionAt, shifted by the
 * value of the hidden scroll bar. A change of rows or width therefore needs relayout, while a
 * change of order alone needs only restack. Taps and long presses are handed back to the table.
 */
#include "shared/components/generic_table_body.h"

#include "shared/components/generic_table_widget.h"
#include "shared/components/scroll_indicator_painter.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/bidi_text.h"
#include "widgets/text/wrapped_text.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int rowPadX = 8;
constexpr int rowPadY = 4;
constexpr int cellPadX = 12;
constexpr int cellPadY = 8;
constexpr int rowBorder = 1;
constexpr int badgePadY = 4;

QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

QFont sized(QFont font, int pixels, int weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

// A 4-px strip of shade along one edge of the rows that fades in and out.
class GenericTableEdgeShadow : public QWidget {
public:
    // The first state is set directly as opacity, so a strip that starts shown appears without a
    // fade.
    GenericTableEdgeShadow(bool top, bool shown, QWidget *parent) : QWidget(parent), _top(top), _opacity(shown ? 1 : 0)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        _fade.setDuration(200);
        connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            _opacity = value.toDouble();
            update();
        });
    }

    void setShown(bool shown)
    {
        const double target = shown ? 1 : 0;
        // Skips a call that asks for the state already reached or being faded to. The end value
        // alone is not enough: before the first fade it reads as 0, so a strip that started shown
        // would never fade out without the opacity check.
        if (_fade.endValue().toDouble() == target &&
            (_fade.state() == QAbstractAnimation::Running || _opacity == target))
            return;
        _fade.stop();
        // Starting from the present opacity avoids a jump when the direction turns midway: a strip
        // at 0.4 on its way out goes back from 0.4 to 1.
        _fade.setStartValue(_opacity);
        _fade.setEndValue(target);
        _fade.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (_opacity <= 0)
            return;
        QPainter painter(this);
        painter.setOpacity(_opacity);
        QLinearGradient gradient(0, 0, 0, height());
        const QColor shade = withAlpha(ColorManager::black, 0.1);
        // The shade is strongest at the outer edge and runs out towards the rows, so the top and
        // bottom strips mirror each other.
        gradient.setColorAt(_top ? 0 : 1, shade);
        gradient.setColorAt(_top ? 1 : 0, Qt::transparent);
        painter.fillRect(rect(), gradient);
    }

private:
    bool _top;
    double _opacity;
    QVariantAnimation _fade;
};

namespace {

// The scroll bar's thumb: 6 wide with round ends, shown only while scrolling.
class ScrollThumb : public QWidget {
public:
    ScrollThumb(QScrollBar *controller, QWidget *parent) : QWidget(parent), _controller(controller)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Reads the scroll bar at each paint and keeps no copy, so an update is enough to move the
        // thumb. With no thumb to show, nothing is drawn.
        const std::optional<QRectF> thumb = ScrollIndicatorPainter::thumbRect(
            size(), _controller->value(), _controller->pageStep(), _controller->maximum());
        if (!thumb)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(*thumb, 3, 3);
        painter.fillPath(path, QColor(0, 0, 0, 90));
    }

private:
    QScrollBar *_controller;
};

} // namespace

GenericTableBody::GenericTableBody(GenericTableWidget *table) : QAbstractScrollArea(table), _table(table)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bars are only hidden; the vertical one still holds the scroll position and range that
    // all row positions depend on.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    _longPress.setSingleShot(true);
    _longPress.setInterval(GenericTableWidget::longPressMs);
    connect(&_longPress, &QTimer::timeout, this, &GenericTableBody::_longPressed);

    // The shadows and the thumb are children of the area, not of the viewport, so they lie over
    // the rows and do not scroll with them. The table's two shadow flags are read here and must be
    // set before the body is made.
    _topShadow = new GenericTableEdgeShadow(true, table->_topShadow, this);
    _bottomShadow = new GenericTableEdgeShadow(false, table->_bottomShadow, this);
    _thumb = new ScrollThumb(verticalScrollBar(), this);
    _thumb->hide();
    _thumbHide.setSingleShot(true);
    _thumbHide.setInterval(600);
    connect(&_thumbHide, &QTimer::timeout, _thumb, &QWidget::hide);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        _table->_updateShadows();
        _thumb->show();
        _thumb->raise();
        _thumb->update();
        // Each scroll step restarts the timer, so the thumb goes 600 ms after the last movement.
        _thumbHide.start();
    });
}

void GenericTableBody::showShadows(bool top, bool bottom)
{
    _topShadow->setShown(top);
    _bottomShadow->setShown(bottom);
}

// Shares the width left between the side paddings equally: 316 wide with 3 columns gives 100 each.
// It stays a fraction so that rounding does not add up across columns, and is 0 without titles to
// avoid dividing by zero.
double GenericTableBody::_cellWidth() const
{
    const int columns = int(_table->_titles.size());
    return columns == 0 ? 0 : double(viewport()->width() - 2 * rowPadX) / columns;
}

// The tallest cell sets the height, with one text line as the minimum. A line of 16 gives 16 + 16
// + 8 + 1 = 41, counting cell padding, row padding and border.
int GenericTableBody::_rowHeight(int row, double cellWidth) const
{
    // At least 1, because a narrow viewport or a table without columns would give a zero or
    // negative wrapping width.
    const int inner = std::max(1, int(cellWidth) - 2 * cellPadX);
    const QFont textFont = sized(font(), 13);
    const QFontMetrics text(textFont);
    const QFontMetrics badge(sized(font(), 12, QFont::Bold));
    const QVariantList &cells = _table->_rows[row];
    int tallest = text.height();
    for (int column = 0; column < int(_table->_columns); ++column) {
        int height = 0;
        QWidget *widget = _table->_options.allowWidgets ? GenericTableWidget::cellWidget(cells.value(column)) : nullptr;
        if (widget) {
            height = widget->sizeHint().height();
        } else if (_table->_options.badgeColumns.contains(column)) {
            height = badge.height() + 2 * badgePadY;
        } else {
            const QString &value = _table->_text(row, column);
            // Text that fits on one line cannot exceed the starting height, so the costlier
            // wrapping is skipped for it.
            if (!value.contains(QLatin1Char('\n')) && text.horizontalAdvance(value) <= inner)
                continue;
            height = WrappedText::height(value, textFont, inner);
        }
        tallest = std::max(tallest, height);
    }
    return tallest + 2 * cellPadY + 2 * rowPadY + rowBorder;
}

void GenericTableBody::relayout()
{
    const double cellWidth = _cellWidth();
    _heights.resize(_table->_rows.size());
    for (int row = 0; row < int(_table->_rows.size()); ++row)
        _heights[std::size_t(row)] = _rowHeight(row, cellWidth);
    restack();
}

void GenericTableBody::restack()
{
    // One entry more than there are rows: the last holds the bottom of the last row, which is the
    // content height. Heights of 41 and 60 give 0, 41, 101; an empty table gives just 0.
    _tops.resize(_table->_order.size() + 1);
    int top = 0;
    for (std::size_t position = 0; position < _table->_order.size(); ++position) {
        _tops[position] = top;
        top += _heights[std::size_t(_table->_order[position])];
    }
    _tops.back() = top;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Content of 1000 in a viewport of 400 scrolls from 0 to 600; content that fits does not
    // scroll. The tops must be complete by now, since a smaller range can move the value and call
    // scrollContentsBy at once.
    bar->setRange(0, std::max(0, top - viewport()->height()));
    // Needed even though scrolling places the widgets too, because the scroll value may not have
    // changed while the rows did.
    _placeWidgets();
    viewport()->update();
}

// Gives the row in viewport coordinates, so it may lie outside the visible part, and a null
// rectangle for a position out of range.
QRect GenericTableBody::rowRect(int position) const
{
    if (position < 0 || position + 1 >= int(_tops.size()))
        return {};
    const int top = _tops[std::size_t(position)] - verticalScrollBar()->value();
    return QRect(0, top, viewport()->width(), _tops[std::size_t(position) + 1] - _tops[std::size_t(position)]);
}

QRect GenericTableBody::cellRect(int position, int column) const
{
    const QRect row = rowRect(position);
    if (row.isNull() || column < 0 || column >= int(_table->_columns))
        return {};
    const double width = _cellWidth();
    // Both edges come from the same product, so neighbouring cells meet without gap or overlap: at
    // a width of 100.5 the first spans 8 to 108 and the second 108 to 209.
    const int left = rowPadX + int(column * width);
    const int right = rowPadX + int((column + 1) * width);
    const QRect logical(left, row.top() + rowPadY, right - left, row.height() - 2 * rowPadY - rowBorder);
    // Mirrors the cell in a right-to-left layout, where the first column then lies at the right.
    return QStyle::visualRect(layoutDirection(), viewport()->rect(), logical);
}

int GenericTableBody::positionAt(int y) const
{
    const int content = y + verticalScrollBar()->value();
    if (content < 0 || _tops.size() < 2 || content >= _tops.back())
        return -1;
    // Finds the first top beyond the point and steps back one. With tops 0, 41, 101, point 40
    // gives position 0, and 41 or 50 gives 1. The closing total is left out of the search, as it
    // starts no row.
    const auto next = std::upper_bound(_tops.begin(), _tops.end() - 1, content);
    return int(next - _tops.begin()) - 1;
}

void GenericTableBody::_paintRow(QPainter &painter, int position, const QRect &row) const
{
    const GenericTableOptions &options = _table->_options;
    const QColor line = withAlpha(ColorManager::gray, 0.2);
    // Goes by display position, not by row index, so the stripes still alternate after the order
    // changes.
    const bool alternate = options.alternateRowColors && position % 2 == 1;
    painter.fillRect(row, alternate ? line : ColorManager::white);
    // Fills the bottom pixel line of the row, which cellRect leaves out of the cells.
    painter.fillRect(QRect(row.left(), row.bottom(), row.width(), rowBorder), line);

    const int rowIndex = _table->_order[std::size_t(position)];
    const QVariantList &cells = _table->_rows[rowIndex];
    for (int column = 0; column < int(_table->_columns); ++column) {
        const QRect inner = cellRect(position, column).adjusted(cellPadX, cellPadY, -cellPadX, -cellPadY);
        const bool actions = GenericTableWidget::isActionsColumn(_table->_titles[column]);
        const Qt::Alignment align = (actions ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter;
        // Such a cell is a live child widget that _placeWidgets positions, so no text is painted
        // beneath it.
        if (options.allowWidgets && GenericTableWidget::cellWidget(cells.value(column)))
            continue;
        const QString &value = _table->_text(rowIndex, column);
        if (options.badgeColumns.contains(column)) {
            const QColor color = GenericTableWidget::badgeColor(options, column);
            const QFont font = sized(this->font(), 12, QFont::Bold);
            const QFontMetrics metrics(font);
            const GenericTableWidget::Badge badge = GenericTableWidget::badgeFor(value, font, inner.width());
            const int width = badge.width;
            const int height = metrics.height() + 2 * badgePadY;
            // QRect::right is the last pixel inside, hence the + 1: with right at 95, a badge 30
            // wide starts at 66 and ends at 95.
            const int left = actions ? inner.right() - width + 1 : inner.left() + (inner.width() - width) / 2;
            // The half-pixel shift and the size less 1 centre the 1-pixel outline on whole pixels,
            // so it stays sharp and within the badge's width and height.
            const QRectF box(left + 0.5, inner.top() + (inner.height() - height) / 2 + 0.5, width - 1, height - 1);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(withAlpha(color, 0.3), 1));
            painter.setBrush(withAlpha(color, 0.2));
            painter.drawRoundedRect(box, 12, 12);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(box.adjusted(GenericTableWidget::badgePaddingX, 0, -GenericTableWidget::badgePaddingX, 0),
                             Qt::AlignCenter | Qt::TextDontClip, BidiText::isolated(badge.text));
            continue;
        }
        painter.setFont(sized(font(), 13));
        painter.setPen(ColorManager::black);
        WrappedText::draw(painter, inner, BidiText::isolated(value), align);
    }
}

void GenericTableBody::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), ColorManager::white);
    const int first = positionAt(event->rect().top());
    // No row lies at the top of the area to repaint, either because the table is empty or because
    // the area is below the last row; the white fill is then enough.
    if (first < 0)
        return;
    for (int position = first; position < int(_table->_order.size()); ++position) {
        const QRect row = rowRect(position);
        // Rows follow one another downwards, so the first one below the area ends the work.
        if (row.top() > event->rect().bottom())
            break;
        _paintRow(painter, position, row);
    }
}

void GenericTableBody::_placeWidgets()
{
    const bool allow = _table->_options.allowWidgets;
    const QRect visible = viewport()->rect();
    for (int position = 0; position < int(_table->_order.size()); ++position) {
        const QVariantList &cells = _table->_rows[_table->_order[std::size_t(position)]];
        // Runs over the cells the row really has, not the column count, so widgets in surplus
        // cells are reached and hidden below.
        for (int column = 0; column < cells.size(); ++column) {
            QWidget *widget = GenericTableWidget::cellWidget(cells[column]);
            if (!widget)
                continue;
            const QRect cell = cellRect(position, column);
            if (!allow || column >= int(_table->_columns) || !cell.intersects(visible)) {
                widget->hide();
                continue;
            }
            const QRect inner = cell.adjusted(cellPadX, cellPadY, -cellPadX, -cellPadY);
            // Cuts the widget to the cell's inner size, so a large one cannot cover its
            // neighbours.
            const QSize hint = widget->sizeHint().boundedTo(inner.size());
            const bool actions = GenericTableWidget::isActionsColumn(_table->_titles[column]);
            const int left =
                actions ? inner.right() - hint.width() + 1 : inner.left() + (inner.width() - hint.width()) / 2;
            widget->setGeometry(QRect(QPoint(left, inner.top() + (inner.height() - hint.height()) / 2), hint));
            widget->show();
        }
    }
}

void GenericTableBody::_placeOverlays()
{
    _topShadow->setGeometry(0, 0, width(), 4);
    _bottomShadow->setGeometry(0, height() - 4, width(), 4);
    _thumb->setGeometry(width() - 6, 0, 6, height());
    // Keeps the strips above the viewport; the thumb is raised each time it is shown.
    _topShadow->raise();
    _bottomShadow->raise();
}

void GenericTableBody::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    _placeOverlays();
    // A new width changes where text wraps, so the rows are measured again, not just stacked.
    relayout();
}

// The distances are not needed, because the widgets are placed from the scroll bar's present value
// and the viewport is repainted whole.
void GenericTableBody::scrollContentsBy(int, int)
{
    _placeWidgets();
    viewport()->update();
}

void GenericTableBody::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // The remembered point marks a press still in progress; movement, release or the long press
    // clears it, and whichever comes first decides the outcome.
    _pressedAt = event->position().toPoint();
    _longPress.start();
}

void GenericTableBody::mouseMoveEvent(QMouseEvent *event)
{
    // Small tremors are allowed up to the platform's drag distance; beyond it the press counts
    // neither as a tap nor as a long press.
    if (_pressedAt &&
        (event->position().toPoint() - *_pressedAt).manhattanLength() > QApplication::startDragDistance()) {
        _pressedAt.reset();
        _longPress.stop();
    }
}

void GenericTableBody::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap counts only while the timer runs, so a press that has already copied something does
    // not also tap the row.
    if (event->button() != Qt::LeftButton || !_pressedAt || !_longPress.isActive())
        return QAbstractScrollArea::mouseReleaseEvent(event);
    _longPress.stop();
    const int position = positionAt(_pressedAt->y());
    _pressedAt.reset();
    // Press and release must fall on the same row, and a press below the last row gives -1 and
    // does nothing.
    if (position >= 0 && position == positionAt(event->position().toPoint().y()))
        _table->_rowTapped(position);
}

void GenericTableBody::_longPressed()
{
    if (!_pressedAt)
        return;
    const QPoint at = *_pressedAt;
    // Cleared before copying, so the release that follows is not taken as a tap.
    _pressedAt.reset();
    const int position = positionAt(at.y());
    if (position < 0)
        return;
    for (int column = 0; column < int(_table->_columns); ++column) {
        if (cellRect(position, column).contains(at))
            return _table->_copyCell(position, column);
    }
    // Reached when the point is in the row but in no cell, such as in the 8-pixel side padding;
    // then the whole row is copied.
    _table->_copyRow(position);
}
