#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QToolButton;

// What a day cell shows under its number: dots side by side, then, when
// `more` is set, a grey dot with a white "+".
struct DayMarkers {
    QList<QColor> dots;
    bool more = false;
    int size = 7; // diameter of one dot
    int gap = 2;  // between two dots

    bool empty() const { return dots.isEmpty() && !more; }
    bool operator==(const DayMarkers &) const = default;
};

size_t qHash(const DayMarkers &markers, size_t seed = 0) noexcept;

// The rules of the month grid, apart from any widget.
namespace MonthGrid {

QDate firstOfMonth(QDate day);
// The day moved into [first, last].
QDate clamp(QDate day, QDate first, QDate last);
bool inRange(QDate day, QDate first, QDate last);
// Whole weeks from the week holding the month's first day to the week
// holding its last day, each starting on firstDayOfWeek.
QList<QDate> days(QDate month, Qt::DayOfWeek firstDayOfWeek);
// The seven days of the week in the order of the columns.
QList<Qt::DayOfWeek> weekdays(Qt::DayOfWeek firstDayOfWeek);
// Saturday and Sunday.
bool isWeekend(Qt::DayOfWeek day);
// Whether paging from the month reaches a month that holds a day of the range.
bool hasPreviousMonth(QDate month, QDate first);
bool hasNextMonth(QDate month, QDate last);

} // namespace MonthGrid

// One month at a time between a first and a last day: the header with the
// month's name centred between two chevrons, the weekday names, then the
// days. Weekends are red, today sits in a circle of the main colour and the
// selected day, when there is one, on an orange-to-light-yellow circle. The
// screen gives each day its markers. The first day of the week follows the
// application's locale; the grid mirrors in a right-to-left layout.
class MonthCalendar : public QWidget {
    Q_OBJECT
public:
    enum class OutsideDays { Grey, Hidden };
    struct HeaderLook {
        QColor background = Qt::transparent;
        QColor text = QColor(0x0F, 0x17, 0x2A);
    };
    using MarkerSource = std::function<DayMarkers(QDate)>;

    static constexpr int headerHeight = 56;
    static constexpr int weekdaysHeight = 28;
    static constexpr int rowHeight = 52;

    MonthCalendar(QDate firstDay, QDate lastDay, QDate focusedDay, QWidget *parent = nullptr);
    ~MonthCalendar() override;

    // Asked for every day cell drawn; call refresh() when its answers change.
    void setMarkerSource(MarkerSource source);
    void refresh();
    void setSelectedDay(std::optional<QDate> day);
    void setHeaderLook(const HeaderLook &look);
    void setOutsideDays(OutsideDays shown);
    // Clamped to the range; shows the day's month.
    void setFocusedDay(QDate day);

    QDate firstDay() const { return _first; }
    QDate lastDay() const { return _last; }
    QDate focusedDay() const { return _focused; }
    QDate shownMonth() const { return MonthGrid::firstOfMonth(_focused); }
    std::optional<QDate> selectedDay() const { return _selected; }
    Qt::DayOfWeek firstDayOfWeek() const { return _firstDayOfWeek; }
    QString title() const;
    QList<QDate> shownDays() const { return _days; }
    DayMarkers markersOf(QDate day) const;
    // The day's cell in the calendar's coordinates; empty when it is not drawn.
    QRect dayRect(QDate day) const;
    QAbstractButton *previousButton() const;
    QAbstractButton *nextButton() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void showPreviousMonth();
    void showNextMonth();

signals:
    // A tap on a day of the range; the calendar now focuses that day.
    void daySelected(QDate day, QDate focusedDay);
    void monthChanged(QDate month);

protected:
    void changeEvent(QEvent *event) override;

private:
    class Grid;

    void _showMonthOf(QDate day);
    void _relabel();
    void _tapped(QDate day);

    QDate _first;
    QDate _last;
    QDate _focused;
    std::optional<QDate> _selected;
    Qt::DayOfWeek _firstDayOfWeek = Qt::Monday;
    QList<QDate> _days;
    OutsideDays _outside = OutsideDays::Grey;
    MarkerSource _markers;
    QWidget *_header;
    QToolButton *_previous;
    QToolButton *_next;
    QLabel *_title;
    Grid *_grid;
};
