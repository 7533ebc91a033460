#pragma once

#include "modules/schedule/schedule_events.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

class MonthCalendar;
class QStackedLayout;

// The signed-in user's shifts, time off, reminders and tasks as dots on a
// month calendar, read once when the screen opens, with the legend of the
// four colours. A tapped day opens the day details from that day on. A
// customer's schedule is not read: the calendar stays without events.
class ScheduleViewScreen : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleViewScreen(QWidget *parent = nullptr);

    QCoro::Task<> getData();

    const Json::Array &_getEventsForDay(QDate day) const { return _events.forDay(day); }
    Json::Array _getEventsFromSelectedDayOnward(QDate day) const { return _events.fromDayOnward(day); }
    static QWidget *getKeyWidget(const QString &label, const QColor &colour);

    bool isLoading() const { return _isLoading; }
    bool isCustomer() const { return _isCustomer; }
    qint64 userId() const { return _userId; }
    QDate focusedDay() const { return _focusedDay; }
    MonthCalendar *calendar() const { return _calendar; }

private:
    void _redraw();
    void _daySelected(QDate day, QDate focusedDay);

    ScheduleEvents _events;
    bool _isCustomer;
    bool _isLoading = true;
    QDate _focusedDay;
    qint64 _userId;
    QString _token;

    QStackedLayout *_stack;
    QWidget *_loadingView;
    QWidget *_content;
    MonthCalendar *_calendar;
};
