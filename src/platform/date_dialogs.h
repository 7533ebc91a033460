#pragma once

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

struct DateDialogOptions {
    QDate firstDate;
    QDate lastDate;
    // Opened on the selectable day nearest to it (the later one on a tie).
    QDate initialDate;
    QColor accent; // invalid: the theme's primary colour
    // Which days of the range may be chosen; none: every one.
    std::function<bool(QDate)> selectable;
    QDate today; // the day marked as today; invalid: the current date
};

struct DateRange {
    QDate start;
    QDate end;
};

struct DateRangeDialogOptions {
    QDate firstDate;
    QDate lastDate;
    QColor accent;
    QDate today;
};

struct TimeDialogOptions {
    QTime initialTime; // invalid: 00:00
    QColor accent;
};

// Each dialog opens on the context's navigator and answers when it closes:
// the chosen value, or nothing when it is cancelled or dismissed.
QCoro::Task<std::optional<QDate>> showDateDialog(QObject *context, DateDialogOptions options);
// The earlier of the two picked days comes first.
QCoro::Task<std::optional<DateRange>> showDateRangeDialog(QObject *context, DateRangeDialogOptions options);
// Hours 0 to 23.
QCoro::Task<std::optional<QTime>> showTimeDialog(QObject *context, TimeDialogOptions options);

// One month of days under its name and the month buttons. Days outside the
// range or refused by the rule are faded and cannot be chosen, by mouse or keys.
// Arrows move by a day or a week to the next selectable day, Page Up and Page
// Down by a month; in range mode Space picks the focused day.
class CalendarView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Single, Range };

    CalendarView(Mode mode, QDate first, QDate last, std::function<bool(QDate)> selectable, QColor accent, QDate today,
                 QWidget *parent = nullptr);

    bool isSelectable(QDate day) const;
    // The selectable day nearest to the day within the range; invalid when none is.
    QDate nearestSelectable(QDate day) const;

    // The first day of the month shown.
    QDate shownMonth() const { return _month; }
    void showMonth(QDate day);

    // Single mode: the chosen day (invalid when none). Range mode: the focused day.
    QDate current() const { return _current; }
    void setCurrent(QDate day);
    // Range mode: the picks, the earlier first; the end is invalid until picked.
    QDate rangeStart() const { return _start; }
    QDate rangeEnd() const { return _end; }

    // Where a day of the shown month is drawn; empty for another month.
    QRect dayRect(QDate day) const;

    QSize sizeHint() const override;

signals:
    void changed();
    // Return or Enter was pressed.
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QDate _firstShown() const;
    QDate _dayAt(QPoint point) const;
    void _pick(QDate day);
    void _step(int days);
    void _updateHeader();
    void _placeHeader();

    Mode _mode;
    QDate _first;
    QDate _last;
    std::function<bool(QDate)> _selectable;
    QColor _accent;
    QDate _today;
    QDate _month;
    QDate _current;
    QDate _start;
    QDate _end;
    QLabel *_title;
    QToolButton *_previous;
    QToolButton *_next;
};
