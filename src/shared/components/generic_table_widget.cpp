/*
 * Builds the table from three child parts: a painted header, a scrolling body and a scroll
 * indicator laid over them. Rows, actions and cell texts stay in the order they were handed in,
 * and sorting rearranges only a list of row numbers, so a shown position has to go through that
 * list before it can pick a row or its action. New data replaces all of this at once, then the
 * widgets in the cells change owner, the body measures again and the indicator is placed. A tap on
 * a title comes back from the header as a sort, which needs a restack but no new measuring.
 */
#include "shared/components/generic_table_widget.h"

#include "platform/material_icon.h"
#include "shared/components/generic_table_body.h"
#include "shared/components/scroll_indicator_painter.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int outerMargin = 32;
constexpr int headerHeight = 50;
constexpr int iconSize = 16;
constexpr int iconGap = 4;
const QColor snackBarColor = QColor::fromRgba(0xFF323232);
const QColor defaultBadge = QColor::fromRgba(0xFF2196F3);

// The title in at most two lines of that width, the second ending in an ellipsis when cut.
QStringList titleLines(const QString &title, const QFont &font, int width)
{
    // The first line ends where the layout breaks it. The second takes all the remaining text, not
    // just its own line's share, so that the elision below has something to cut and shows the
    // ellipsis.
    QTextLayout layout(title, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's start and length are read, as setting it is
        // what breaks the text.
        line.setLineWidth(width);
        lines.append(title.mid(line.textStart(), lines.size() == 1 ? -1 : line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.size() == 2)
        lines[1] = QFontMetrics(font).elidedText(lines[1], Qt::ElideRight, width);
    return lines;
}

} // namespace

// The coloured title row; a tap on a title sorts by its column.
class GenericTableHeader : public QWidget {
public:
    explicit GenericTableHeader(GenericTableWidget *table) : QWidget(table), _table(table)
    {
        setFixedHeight(headerHeight);
        setCursor(Qt::PointingHandCursor);
    }

    QRect cellRect(int column) const
    {
        // Both edges are cut down from the same products, so neighbours meet without a gap or an
        // overlap. At width 100 with three columns the edges are 0, 33, 66 and 100, giving widths
        // of 33, 33 and 34. The result is mirrored for right-to-left layouts.
        const int columns = int(_table->_titles.size());
        if (column < 0 || column >= columns)
            return {};
        const double width = double(this->width()) / columns;
        const QRect logical(int(column * width), 0, int((column + 1) * width) - int(column * width), height());
        return QStyle::visualRect(layoutDirection(), rect(), logical);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        // The extra rectangle squares off the lower corners, so only the top ones look round.
        // Winding fill is needed because the two shapes overlap, and the default odd-even rule
        // would leave that overlap unpainted.
        shape.addRect(QRectF(0, height() / 2.0, width(), height() / 2.0));
        shape.setFillRule(Qt::WindingFill);
        painter.fillPath(shape, ColorManager::mainColor);

        QFont font = this->font();
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(font);
        painter.setFont(font);
        for (int column = 0; column < int(_table->_titles.size()); ++column) {
            // The actions column gets neither title nor icon, and a tap on it does not sort.
            if (GenericTableWidget::isActionsColumn(_table->_titles[column]))
                continue;
            const QRect inner = cellRect(column).adjusted(12, 8, -12, -8);
            const QStringList lines = titleLines(_table->_titles[column], font, inner.width() - iconSize - iconGap);
            int textWidth = 0;
            for (const QString &line : lines)
                textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
            // Title, gap and icon are centred as one group. With 100 of inner width and 40 of
            // text, (100 - 40 - 4 - 16) / 2 puts the title 20 in from the left.
            const int left = inner.left() + (inner.width() - textWidth - iconGap - iconSize) / 2;
            const int textHeight = metrics.height() * int(lines.size());
            painter.setPen(ColorManager::white);
            painter.drawText(QRect(left, inner.top() + (inner.height() - textHeight) / 2, textWidth, textHeight),
                             Qt::AlignCenter, lines.join(QLatin1Char('\n')));
            MaterialIcon::Glyph glyph = MaterialIcon::swapVert;
            if (_table->_sortColumnIndex == column)
                glyph = _table->_sortAscending ? MaterialIcon::arrowUpward : MaterialIcon::arrowDownward;
            painter.drawPixmap(left + textWidth + iconGap, inner.top() + (inner.height() - iconSize) / 2,
                               MaterialIcon::pixmap(glyph, iconSize, Qt::white));
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The place of the release picks the column, using the same rectangles as the painting, so
        // taps also follow a mirrored layout.
        for (int column = 0; column < int(_table->_titles.size()); ++column) {
            if (cellRect(column).contains(event->position().toPoint())) {
                if (!GenericTableWidget::isActionsColumn(_table->_titles[column]))
                    _table->_sortColumn(column);
                return;
            }
        }
    }

private:
    GenericTableWidget *_table;
};

GenericTableWidget::GenericTableWidget(QStringList columnTitles, std::optional<QList<RowAction>> rowActions,
                                       QList<QVariantList> rows, GenericTableOptions options, QWidget *parent)
    : QWidget(parent), _options(std::move(options))
{
    // The body must exist before the indicator, which takes its scroll bar. All three must exist
    // before setData() at the end, which uses each of them.
    _header = new GenericTableHeader(this);
    _body = new GenericTableBody(this);
    QColor indicator = ColorManager::mainColor;
    indicator.setAlphaF(0.5f);
    _indicator = new ScrollIndicator(_body->verticalScrollBar(), indicator, this);

    auto *column = new QVBoxLayout(this);
    // The extra 1 keeps the header and body inside the border line that paintEvent() draws around
    // the box.
    column->setContentsMargins(outerMargin + 1, outerMargin + 1, outerMargin + 1, outerMargin + 1);
    column->setSpacing(0);
    column->addWidget(_header);
    column->addWidget(_body, 1);
    setData(std::move(columnTitles), std::move(rowActions), std::move(rows));
}

GenericTableWidget::~GenericTableWidget() = default;

bool GenericTableWidget::isActionsColumn(const QString &title)
{
    return title.trimmed().toLower() == QLatin1String("actions");
}

QWidget *GenericTableWidget::cellWidget(const QVariant &value)
{
    // The type flag is tested first, so texts and numbers never reach the pointer conversion. The
    // cast then gives null for a null pointer or an object that is not a widget.
    if (!(value.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return qobject_cast<QWidget *>(value.value<QObject *>());
}

QString GenericTableWidget::cellText(const QVariant &value)
{
    if (value.metaType().flags() & QMetaType::PointerToQObject) {
        const QObject *object = value.value<QObject *>();
        return object ? QString::fromLatin1(object->metaObject()->className()) : QString();
    }
    return value.toString();
}

QColor GenericTableWidget::badgeColor(const GenericTableOptions &options, int column)
{
    const QColor color = options.badgeColors.value(column);
    return color.isValid() ? color : defaultBadge;
}

GenericTableWidget::Badge GenericTableWidget::badgeFor(const QString &value, const QFont &font, int available)
{
    // The text's exact advance rounded up: a whole-pixel advance may fall
    // short of the text and cut a badge that has room for it.
    const QFontMetricsF metrics(font);
    // A text advance of 30.4 becomes 31, and 47 with both paddings. If only 40 are available the
    // box is 40 wide and the text is elided to 24. Below 16 the text's room is held at 0 rather
    // than going negative.
    const int text = int(std::ceil(metrics.horizontalAdvance(value)));
    const int width = std::min(text + 2 * badgePaddingX, available);
    return {width, metrics.elidedText(value, Qt::ElideRight, std::max(0, width - 2 * badgePaddingX))};
}

void GenericTableWidget::setData(QStringList columnTitles, std::optional<QList<RowAction>> rowActions,
                                 QList<QVariantList> rows)
{
    // The old rows are kept until _adoptWidgets() has compared them with the new ones.
    const QList<QVariantList> previous = std::exchange(_rows, std::move(rows));
    _titles = std::move(columnTitles);
    _actions = std::move(rowActions);
    _columns = std::size_t(_titles.size());
    _texts.assign(std::size_t(_rows.size()) * _columns, QString());
    for (int row = 0; row < int(_rows.size()); ++row) {
        // A row shorter than the titles gives empty texts, as value() returns an invalid QVariant
        // past the end. This keeps _texts a full grid, which the index arithmetic in _text()
        // relies on. Cells beyond the last title are left out of it.
        for (int column = 0; column < int(_columns); ++column)
            _texts[std::size_t(row) * _columns + column] = cellText(_rows[row].value(column));
    }
    _order.resize(std::size_t(_rows.size()));
    std::iota(_order.begin(), _order.end(), 0);
    _adoptWidgets(previous);
    _header->update();
    _body->relayout();
    _placeIndicator();
}

// Cell widgets become the rows'; those of replaced rows go.
void GenericTableWidget::_adoptWidgets(const QList<QVariantList> &previous)
{
    // A widget handed in again with the new rows is in this set and so survives, even if it moved
    // to another cell. Cells hold bare pointers that are read again at the next setData(), so
    // callers must not delete a widget they have handed over.
    QSet<QWidget *> current;
    for (const QVariantList &row : std::as_const(_rows)) {
        for (const QVariant &cell : row) {
            if (QWidget *widget = cellWidget(cell)) {
                current.insert(widget);
                if (widget->parent() != _body->viewport())
                    widget->setParent(_body->viewport());
            }
        }
    }
    for (const QVariantList &row : previous) {
        for (const QVariant &cell : row) {
            QWidget *widget = cellWidget(cell);
            // Deletion waits for the event loop, so a widget may itself set off the rebuild that
            // drops it.
            if (widget && !current.contains(widget))
                widget->deleteLater();
        }
    }
}

QVariantList GenericTableWidget::shownRow(int position) const
{
    // Positions outside the table give an empty list.
    if (position < 0 || position >= rowCount())
        return {};
    return _rows[_order[std::size_t(position)]];
}

bool GenericTableWidget::showsScrollIndicator() const
{
    // Asks for the indicator's own hidden flag, so the answer holds even while the table itself is
    // not on screen.
    return !_indicator->isHidden();
}

QScrollBar *GenericTableWidget::verticalScrollBar() const
{
    return _body->verticalScrollBar();
}

QRect GenericTableWidget::headerCellRect(int column) const
{
    const QRect cell = _header->cellRect(column);
    // A null rectangle is returned unmoved, so it still equals QRect() for a column that does not
    // exist.
    return cell.isNull() ? cell : cell.translated(_header->pos());
}

QRect GenericTableWidget::rowRect(int position) const
{
    const QRect row = _body->rowRect(position);
    // The body works in viewport coordinates, so the offset is taken from the viewport and not
    // from the body around it.
    return row.isNull() ? row : row.translated(_body->viewport()->mapTo(this, QPoint(0, 0)));
}

QRect GenericTableWidget::cellRect(int position, int column) const
{
    const QRect cell = _body->cellRect(position, column);
    return cell.isNull() ? cell : cell.translated(_body->viewport()->mapTo(this, QPoint(0, 0)));
}

void GenericTableWidget::_sortColumn(int column)
{
    // A second tap on the same column flips the direction, and another column starts ascending.
    if (_sortColumnIndex == column) {
        _sortAscending = !_sortAscending;
    } else {
        _sortColumnIndex = column;
        _sortAscending = true;
    }
    const bool ascending = _sortAscending;
    // Cells compare by their text form, so "10" comes before "9". Equal cells keep the order they
    // were shown in: sorting by one column and then by another leaves the first order within equal
    // values of the second. Descending swaps the operands instead of negating the result, which
    // would break the strict ordering the sort requires.
    std::stable_sort(_order.begin(), _order.end(), [this, column, ascending](int a, int b) {
        return ascending ? _text(a, column) < _text(b, column) : _text(b, column) < _text(a, column);
    });
    _header->update();
    _body->restack();
}

void GenericTableWidget::_updateShadows()
{
    const QScrollBar *bar = _body->verticalScrollBar();
    // Rows are hidden above once the bar has left 0, and below until it reaches its maximum. When
    // everything fits the maximum is 0 and both flags are false.
    _topShadow = bar->value() > 0;
    _bottomShadow = bar->value() < bar->maximum();
    _body->showShadows(_topShadow, _bottomShadow);
}

void GenericTableWidget::_rowTapped(int position)
{
    // Actions are found by the row as handed in, so they follow their record through a sort: if
    // row 2 is shown first, position 0 runs action 2. The position must be valid, as it is not
    // checked here. Missing actions, a list that is too short and an empty function all do
    // nothing.
    const int row = _order[std::size_t(position)];
    if (!_actions || row >= int(_actions->size()))
        return;
    // The action may replace this table; it runs from its own copy.
    const RowAction action = (*_actions)[row];
    if (action)
        action();
}

void GenericTableWidget::_copyCell(int position, int column)
{
    const QString text = _text(_order[std::size_t(position)], column);
    QGuiApplication::clipboard()->setText(text);
    Messenger::show(nullptr, SnackBar{QStringLiteral("Copied: ") + text, snackBarColor});
}

void GenericTableWidget::_copyRow(int position)
{
    QStringList texts;
    // Reads the row itself rather than _texts, so cells beyond the last title are copied too. The
    // cells "Ann" and 42 give "Ann | 42".
    for (const QVariant &cell : _rows[_order[std::size_t(position)]])
        texts.append(cellText(cell));
    const QString text = texts.join(QStringLiteral(" | "));
    QGuiApplication::clipboard()->setText(text);
    Messenger::show(nullptr, SnackBar{QStringLiteral("Row copied: ") + text, snackBarColor});
}

void GenericTableWidget::_placeIndicator()
{
    const QRect box = rect().adjusted(outerMargin, outerMargin, -outerMargin, -outerMargin);
    // In a table 400 wide and 300 high the box spans 32 to 368 across and 32 to 268 down. The
    // strip then starts at x 360 and is 4 wide, leaving 4 free at the right. It runs from y 90,
    // below the header, to 260.
    _indicator->setGeometry(box.right() - 4 - 4 + 1, box.top() + 58, 4, std::max(0, box.height() - 58 - 8));
    // The row count alone decides this, not whether the rows overflow: five rows show no
    // indicator, six do.
    _indicator->setVisible(rowCount() > 5);
    _indicator->raise();
}

void GenericTableWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The indicator is in no layout, so each resize must place it by hand.
    _placeIndicator();
}

void GenericTableWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(outerMargin, outerMargin, -outerMargin, -outerMargin);
    // A soft shadow 2 down: a few widening rounded outlines of faint ink.
    for (int step = 4; step >= 1; --step) {
        QColor shade = ColorManager::black;
        // The widest outline, 2 out, is the faintest at 0.0125, and the narrowest, 0.5 out, has
        // 0.05. They overlap, so the ink deepens towards the box, whose white fill then covers the
        // middle.
        shade.setAlphaF(0.05f / 4 * float(5 - step));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(box.translated(0, 2).adjusted(-step / 2.0, -step / 2.0, step / 2.0, step / 2.0),
                                8 + step / 2.0, 8 + step / 2.0);
    }
    QColor border = ColorManager::gray;
    border.setAlphaF(0.3f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(ColorManager::white);
    // The half-pixel inset centres the 1 wide pen on whole pixels, which keeps the border sharp.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
