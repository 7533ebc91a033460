/*
 * Shows one month at a time as a header with paging buttons above a painted grid of whole weeks.
 * The MonthGrid functions do the date arithmetic, the calendar holds the state, and the nested
 * Grid paints from that state and turns clicks into days. Paging, focusing and tapping all go
 * through _showMonthOf, which rebuilds the days, resizes the grid, renews the header and reports a
 * change of month. The first weekday must be set before it runs, and the marker source is asked
 * again at each repaint.
 */
#include "widgets/calendar/month_calendar.h"

#include "platform/material_icon.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace MonthGrid {

QDate firstOfMonth(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}

// Expects first not to be after last, which the calendar's constructor makes sure of.
QDate clamp(QDate day, QDate first, QDate last)
{
    return day < first ? first : (day > last ? last : day);
}

bool inRange(QDate day, QDate first, QDate last)
{
    return day >= first && day <= last;
}

// The month filled up to whole weeks with days of its neighbours, so the count is a multiple of 7,
// which the grid's rows and columns rely on.
QList<QDate> days(QDate month, Qt::DayOfWeek firstDayOfWeek)
{
    const QDate start = firstOfMonth(month);
    const QDate end = start.addMonths(1).addDays(-1);
    // With Monday first, a 30-day month that starts on a Thursday gets (4 - 1 + 7) % 7 = 3 days
    // before it. It ends on a Friday, so (1 + 6 - 5) % 7 = 2 follow, 35 in all. Adding 7 keeps the
    // remainder from going negative when the week starts on Sunday, which is 7.
    const int before = (start.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
    const int after = (int(firstDayOfWeek) + 6 - end.dayOfWeek()) % 7;
    QList<QDate> shown;
    shown.reserve(before + start.daysInMonth() + after);
    for (QDate day = start.addDays(-before); day <= end.addDays(after); day = day.addDays(1))
        shown.append(day);
    return shown;
}

QList<Qt::DayOfWeek> weekdays(Qt::DayOfWeek firstDayOfWeek)
{
    QList<Qt::DayOfWeek> order;
    // Qt counts the weekdays from 1 to 7, so the sum is taken from zero and shifted back: starting
    // from Sunday, i = 0 gives 7 and i = 1 gives 1, Monday.
    for (int i = 0; i < 7; ++i)
        order.append(Qt::DayOfWeek((int(firstDayOfWeek) - 1 + i) % 7 + 1));
    return order;
}

bool isWeekend(Qt::DayOfWeek day)
{
    return day == Qt::Saturday || day == Qt::Sunday;
}

bool hasPreviousMonth(QDate month, QDate first)
{
    // If the range starts on the 10th, that month's own 1st is not after it, so paging back ends
    // there; the 1st of the next month is.
    return firstOfMonth(month) > first;
}

bool hasNextMonth(QDate month, QDate last)
{
    // One allowed day in the next month is enough: a range ending on the 1st still lets that month
    // be shown.
    return firstOfMonth(month).addMonths(1) <= last;
}

} // namespace MonthGrid

size_t qHash(const DayMarkers &markers, size_t seed) noexcept
{
    seed = qHashMulti(seed, markers.more, markers.size, markers.gap);
    // The colours are mixed in one after another, each on top of the seed so far, so their order
    // counts.
    for (const QColor &colour : markers.dots)
        seed = qHashMulti(seed, colour.rgba());
    return seed;
}

namespace {

constexpr auto chevronLeft = MaterialIcon::Glyph(0xe5cb);
constexpr QColor weekendRed = ColorManager::red;
constexpr QColor dayText = ColorManager::black;
constexpr QColor outsideText = QColor(0xBF, 0xBF, 0xBF);
constexpr QColor disabledText = QColor(0xDF, 0xDF, 0xDF);
constexpr QColor moreGrey = QColor(0x9E, 0x9E, 0x9E);
constexpr QColor selectedFrom = QColor(0xFF, 0x98, 0x00);
constexpr QColor selectedTo = QColor(0xFF, 0xF5, 0x9D);
constexpr int markerBottom = 4;
constexpr int circleSide = 32;

} // namespace

// The weekday names and the days, painted in one pass.
class MonthCalendar::Grid : public QWidget {
public:
    explicit Grid(MonthCalendar *calendar) : QWidget(calendar), _calendar(calendar)
    {
        // Qt no longer clears the background, so paintEvent has to fill the whole area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    int rows() const { return int(_calendar->_days.size()) / 7; }

    QRect cell(int index) const
    {
        const int row = index / 7;
        int column = index % 7;
        if (layoutDirection() == Qt::RightToLeft)
            column = 6 - column;
        // Both edges are worked out from the full width, so neighbouring cells meet without gaps
        // and the rounding is spread out. At a width of 400 the first cells are 57 wide and the
        // last runs from 342 to 400.
        const int left = width() * column / 7;
        const int right = width() * (column + 1) / 7;
        return QRect(left, weekdaysHeight + row * rowHeight, right - left, rowHeight);
    }

    int indexAt(QPoint point) const
    {
        // A point on the weekday names is no day, and a width of zero must not reach the division
        // below.
        if (point.y() < weekdaysHeight || width() <= 0)
            return -1;
        const int row = (point.y() - weekdaysHeight) / rowHeight;
        // A release can land outside the widget when the pointer was dragged, so the column is
        // held to the seven there are.
        int column = std::clamp(point.x() * 7 / width(), 0, 6);
        if (layoutDirection() == Qt::RightToLeft)
            column = 6 - column;
        const int index = row * 7 + column;
        // A point below the last row gives an index past the days.
        return index < _calendar->_days.size() ? index : -1;
    }

    bool drawn(QDate day) const
    {
        // Comparing the month number without the year is enough, since the grid reaches at most
        // six days into the months next to it.
        return _calendar->_outside == OutsideDays::Grey || day.month() == _calendar->shownMonth().month();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        _paintWeekdays(painter);
        const QDate today = QDate::currentDate();
        const QDate month = _calendar->shownMonth();
        QFont number = font();
        number.setPointSize(11);
        painter.setFont(number);
        for (int i = 0; i < _calendar->_days.size(); ++i) {
            const QDate day = _calendar->_days[i];
            const bool outside = day.month() != month.month();
            if (outside && _calendar->_outside == OutsideDays::Hidden)
                continue;
            const QRect box = cell(i);
            const bool enabled = MonthGrid::inRange(day, _calendar->_first, _calendar->_last);
            // The centre of an even-sized QRect lies half a pixel to the left, which the 1 makes
            // up for: in a cell 56 wide starting at 0 the centre is 27 and the circle starts at
            // 12, leaving 12 on both sides.
            const QRect circle(box.center().x() - circleSide / 2 + 1, box.top() + 4, circleSide, circleSide);
            // Being outside the month wins over being a weekend.
            QColor text =
                outside ? outsideText : (MonthGrid::isWeekend(Qt::DayOfWeek(day.dayOfWeek())) ? weekendRed : dayText);
            // The order sets the rank: a day out of range gets no circle even when selected, and a
            // selected today shows the selection's shade, not the colour of today.
            if (!enabled) {
                text = disabledText;
            } else if (_calendar->_selected == day) {
                QLinearGradient shade(circle.topLeft(), circle.bottomRight());
                shade.setColorAt(0, selectedFrom);
                shade.setColorAt(1, selectedTo);
                painter.setPen(Qt::NoPen);
                painter.setBrush(shade);
                painter.drawEllipse(circle);
                text = Qt::white;
            } else if (day == today) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(ColorManager::mainColor);
                painter.drawEllipse(circle);
                text = Qt::white;
            }
            painter.setPen(text);
            painter.drawText(circle, Qt::AlignCenter, QString::number(day.day()));
            // The source is not asked about days out of range, so they show no markers.
            if (enabled && _calendar->_markers)
                _paintMarkers(painter, box, _calendar->_markers(day));
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The day under the pointer at release counts, not the one where the button went down.
        const int index = indexAt(event->position().toPoint());
        if (index < 0)
            return;
        const QDate day = _calendar->_days[index];
        // Hidden days of other months and days out of range still have a cell, so they are turned
        // away here.
        if (drawn(day) && MonthGrid::inRange(day, _calendar->_first, _calendar->_last))
            _calendar->_tapped(day);
    }

private:
    void _paintWeekdays(QPainter &painter) const
    {
        QFont names = font();
        names.setPointSize(9);
        painter.setFont(names);
        const QLocale locale;
        const QList<Qt::DayOfWeek> order = MonthGrid::weekdays(_calendar->_firstDayOfWeek);
        for (int column = 0; column < 7; ++column) {
            // Takes the left edge and width from the first row, so the names follow the columns in
            // right-to-left layouts too, then moves the box up to the top strip. The height comes
            // last, because setTop changes it.
            QRect box = cell(column);
            box.setTop(0);
            box.setHeight(weekdaysHeight);
            painter.setPen(MonthGrid::isWeekend(order[column]) ? weekendRed : QColor(0x4F, 0x4F, 0x4F));
            painter.drawText(box, Qt::AlignCenter, locale.dayName(order[column], QLocale::ShortFormat));
        }
    }

    void _paintMarkers(QPainter &painter, const QRect &box, const DayMarkers &markers)
    {
        if (markers.empty())
            return;
        // The reference points into the cache and holds until the next look-up may add or clear
        // rows, so it is used at once.
        const QPixmap &row = _markerRow(markers, painter.device()->devicePixelRatioF());
        // The pixmap's own width is in device pixels; the logical width is needed to centre it.
        const int total = int(row.deviceIndependentSize().width());
        painter.drawPixmap(QPoint(box.center().x() + 1 - total / 2, box.bottom() - markerBottom - markers.size), row);
    }

    // Each distinct row of markers is drawn once, then copied into every
    // cell that shows it.
    const QPixmap &_markerRow(const DayMarkers &markers, qreal ratio)
    {
        // Rows drawn for another pixel ratio would look blurred, so a new ratio drops them all. A
        // full cache is emptied as a whole; this keeps rows of months paged past from piling up.
        if (ratio != _markerRowsRatio || _markerRows.size() >= maxMarkerRows) {
            _markerRows.clear();
            _markerRowsRatio = ratio;
        }
        const auto kept = _markerRows.constFind(markers);
        if (kept != _markerRows.cend())
            return *kept;
        return *_markerRows.insert(markers, _drawnMarkerRow(markers, ratio));
    }

    static QPixmap _drawnMarkerRow(const DayMarkers &markers, qreal ratio)
    {
        const int side = markers.size;
        const int count = int(markers.dots.size()) + (markers.more ? 1 : 0);
        // There is one gap fewer than there are dots: three colours and the extra dot, with size 6
        // and gap 2, take 4 * 6 + 3 * 2 = 30.
        const int total = count * side + (count - 1) * markers.gap;
        // The pixmap is made in device pixels, so 30 by 6 at a ratio of 2 becomes 60 by 12, while
        // the painting goes on in logical units. A size of zero would give a null pixmap that
        // cannot be painted on, hence the lower limit of 1.
        QPixmap row(QSize(std::max(1, total), std::max(1, side)) * ratio);
        row.setDevicePixelRatio(ratio);
        row.fill(Qt::transparent);
        QPainter painter(&row);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        int x = 0;
        for (const QColor &colour : markers.dots) {
            painter.setBrush(colour);
            painter.drawEllipse(QRect(x, 0, side, side));
            x += side + markers.gap;
        }
        if (!markers.more)
            return row;
        // After the loop x already stands one gap past the last colour, where the extra dot with
        // its plus sign goes.
        const QRect dot(x, 0, side, side);
        painter.setBrush(moreGrey);
        painter.drawEllipse(dot);
        // The stroke grows with the dot but never gets thinner than 1: a side of 12 gives 2, a
        // side of 6 or less gives 1.
        painter.setPen(QPen(Qt::white, std::max(1.0, side / 6.0)));
        const QPointF centre = QRectF(dot).center();
        const double arm = side * 0.28;
        painter.drawLine(QPointF(centre.x() - arm, centre.y()), QPointF(centre.x() + arm, centre.y()));
        painter.drawLine(QPointF(centre.x(), centre.y() - arm), QPointF(centre.x(), centre.y() + arm));
        return row;
    }

    // Enough for every cell of a month to show its own row.
    static constexpr qsizetype maxMarkerRows = 64;

    MonthCalendar *_calendar;
    QHash<DayMarkers, QPixmap> _markerRows;
    qreal _markerRowsRatio = 0;
};

MonthCalendar::MonthCalendar(QDate firstDay, QDate lastDay, QDate focusedDay, QWidget *parent)
    : QWidget(parent), _first(firstDay), _last(std::max(firstDay, lastDay))
{
    setObjectName(QStringLiteral("monthCalendar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("calendarHeader"));
    _header->setAttribute(Qt::WA_StyledBackground);
    _header->setFixedHeight(headerHeight);
    auto *row = new QHBoxLayout(_header);
    row->setContentsMargins(8, 0, 8, 0);
    _previous = new QToolButton(_header);
    _previous->setObjectName(QStringLiteral("previousMonth"));
    _previous->setAccessibleName(QStringLiteral("Previous month"));
    _previous->setAutoRaise(true);
    _previous->setIconSize(QSize(28, 28));
    connect(_previous, &QToolButton::clicked, this, &MonthCalendar::showPreviousMonth);
    _title = new PlainLabel(_header);
    _title->setObjectName(QStringLiteral("calendarTitle"));
    _title->setAlignment(Qt::AlignCenter);
    QFont titleFont = _title->font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    _next = new QToolButton(_header);
    _next->setObjectName(QStringLiteral("nextMonth"));
    _next->setAccessibleName(QStringLiteral("Next month"));
    _next->setAutoRaise(true);
    _next->setIconSize(QSize(28, 28));
    connect(_next, &QToolButton::clicked, this, &MonthCalendar::showNextMonth);
    row->addWidget(_previous);
    row->addWidget(_title, 1);
    row->addWidget(_next);
    column->addWidget(_header);

    _grid = new Grid(this);
    column->addWidget(_grid);

    // Comes before the first _showMonthOf, whose _relabel reads the icon colour back from the
    // buttons.
    setHeaderLook(HeaderLook());
    _firstDayOfWeek = QLocale().firstDayOfWeek();
    _focused = MonthGrid::clamp(focusedDay, _first, _last);
    // There are no days yet, so this first call does not emit monthChanged.
    _showMonthOf(_focused);
}

MonthCalendar::~MonthCalendar() = default;

// The source is called while painting, once for each enabled day drawn, so it should be quick, and
// whatever it captures must stay alive as long as it is set.
void MonthCalendar::setMarkerSource(MarkerSource source)
{
    _markers = std::move(source);
    refresh();
}

// Also the way to show changed marker data, as the repaint asks the source again.
void MonthCalendar::refresh()
{
    _grid->update();
}

// Marks the day without moving to its month, checking the range or emitting a signal.
void MonthCalendar::setSelectedDay(std::optional<QDate> day)
{
    _selected = day;
    refresh();
}

void MonthCalendar::setHeaderLook(const HeaderLook &look)
{
    _header->setStyleSheet(QStringLiteral("QWidget#calendarHeader { background: %1; } QLabel { color: %2; }")
                               .arg(look.background.name(QColor::HexArgb), look.text.name()));
    // The colour is kept as a property of the buttons because the icons are made anew at each
    // _relabel.
    _previous->setProperty("iconColor", look.text);
    _next->setProperty("iconColor", look.text);
    _relabel();
}

void MonthCalendar::setOutsideDays(OutsideDays shown)
{
    _outside = shown;
    refresh();
}

// Moves to the nearest allowed day and emits monthChanged when that lies in another month, but
// does not select it.
void MonthCalendar::setFocusedDay(QDate day)
{
    _showMonthOf(MonthGrid::clamp(day, _first, _last));
}

QString MonthCalendar::title() const
{
    const QDate month = shownMonth();
    // The standalone form is the one for a month name without a day, which differs in some
    // languages.
    return QLocale().standaloneMonthName(month.month()) + u' ' + QString::number(month.year());
}

// Unlike the painting, this asks the source for days out of range as well.
DayMarkers MonthCalendar::markersOf(QDate day) const
{
    return _markers ? _markers(day) : DayMarkers();
}

QRect MonthCalendar::dayRect(QDate day) const
{
    const qsizetype index = _days.indexOf(day);
    if (index < 0 || !_grid->drawn(day))
        return {};
    // The cell is in the grid's coordinates; the shift turns it into the calendar's own.
    return _grid->cell(int(index)).translated(_grid->pos());
}

QAbstractButton *MonthCalendar::previousButton() const
{
    return _previous;
}

QAbstractButton *MonthCalendar::nextButton() const
{
    return _next;
}

QSize MonthCalendar::sizeHint() const
{
    // The height follows the number of weeks, so it changes from month to month.
    return QSize(7 * 56, headerHeight + weekdaysHeight + _grid->rows() * rowHeight);
}

QSize MonthCalendar::minimumSizeHint() const
{
    return QSize(7 * 40, sizeHint().height());
}

void MonthCalendar::showPreviousMonth()
{
    // Paging aims at the month before and is then held to the range: if that starts on the 10th, a
    // target on the 1st becomes the 10th.
    if (MonthGrid::hasPreviousMonth(shownMonth(), _first))
        _showMonthOf(MonthGrid::clamp(shownMonth().addMonths(-1), _first, _last));
}

void MonthCalendar::showNextMonth()
{
    // The check keeps the clamp from landing in the month already shown.
    if (MonthGrid::hasNextMonth(shownMonth(), _last))
        _showMonthOf(MonthGrid::clamp(shownMonth().addMonths(1), _first, _last));
}

void MonthCalendar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        // Another locale may start the week on another day, which moves every cell, so the days
        // are built again. The month stays the same and no monthChanged follows.
        _firstDayOfWeek = QLocale().firstDayOfWeek();
        _showMonthOf(_focused);
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        // The arrows have to swap sides with the layout; the cells are mirrored when painted.
        _relabel();
        refresh();
    }
}

void MonthCalendar::_showMonthOf(QDate day)
{
    // Compared before the focus and the days are replaced, since afterwards the old month is no
    // longer known.
    const bool paged = !_days.isEmpty() && MonthGrid::firstOfMonth(day) != shownMonth();
    _focused = day;
    _days = MonthGrid::days(day, _firstDayOfWeek);
    // A month takes four to six rows, so the fixed height is set anew and updateGeometry tells the
    // surrounding layout about it.
    _grid->setFixedHeight(weekdaysHeight + _grid->rows() * rowHeight);
    updateGeometry();
    _relabel();
    refresh();
    // Emitted last, so that a slot finds the new days, title and buttons in place.
    if (paged)
        emit monthChanged(shownMonth());
}

void MonthCalendar::_relabel()
{
    _title->setText(title());
    const QColor colour = _previous->property("iconColor").value<QColor>();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a right-to-left layout the previous button sits on the right, so it gets the arrow that
    // points right.
    _previous->setIcon(MaterialIcon::icon(rtl ? MaterialIcon::chevronRight : chevronLeft, 28, colour));
    _next->setIcon(MaterialIcon::icon(rtl ? chevronLeft : MaterialIcon::chevronRight, 28, colour));
    _previous->setEnabled(MonthGrid::hasPreviousMonth(shownMonth(), _first));
    _next->setEnabled(MonthGrid::hasNextMonth(shownMonth(), _last));
}

void MonthCalendar::_tapped(QDate day)
{
    // A grey day of a neighbouring month turns the page first, so monthChanged comes before
    // daySelected. The selection itself is not set here; that is left to setSelectedDay.
    _showMonthOf(day);
    emit daySelected(day, day);
}
