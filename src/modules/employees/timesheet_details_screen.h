#pragma once

#include "modules/employees/timesheet_records.h"
#include "widgets/calendar/month_calendar.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

// One employee's assignment of the day: the initials on a circle of the
// employee's colour, the name, the working hours and a red warning for an
// overload, on a tint of the colour; a new colour fades in over 300 ms.
class AssignmentCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 300;

    explicit AssignmentCard(QWidget *parent = nullptr);

    // The look of the entry with the employee's name and colour.
    void show(const Json::Object &entry, const QString &name, const QColor &colour);

    QColor colour() const { return _colour; }
    QColor targetColour() const { return _target; }
    QString initials() const { return _initials; }
    QLabel *title() const { return _title; }
    QLabel *subtitle() const { return _subtitle; }
    QLabel *warning() const { return _warning; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Avatar;

    QColor _colour;
    QColor _target;
    QString _initials;
    Avatar *_avatar;
    QLabel *_title;
    QLabel *_subtitle;
    QLabel *_warning;
    QVariantAnimation *_fade;
};

// The assignment entries of one day as cards, one after the other, named
// and coloured from the employee list and the colours map.
class AnimatedEventList : public QWidget {
    Q_OBJECT
public:
    AnimatedEventList(Json::Array events, QHash<QString, QString> colours, Json::Array employees,
                      QWidget *parent = nullptr);

    // New entries build the cards again; the same entries keep their cards,
    // whose names and colours follow.
    void setData(Json::Array events, QHash<QString, QString> colours, Json::Array employees);

    // "" for a blank name, else the first letters of its first two words.
    static QString getInitials(const QString &name);
    // The "name" of the first employee whose "id" reads as the id; "Unknown" when none does.
    static QString employeeName(const Json::Array &employees, const QString &id);
    // The employee's colour, opaque; "#cccccc" without a readable one.
    static QColor employeeColour(const QHash<QString, QString> &colours, const QString &id);
    // The entry's "employee_id" as text.
    static QString employeeId(const Json::Object &entry);

    QList<AssignmentCard *> cards() const { return _cards; }

private:
    void _show();

    Json::Array _events;
    QHash<QString, QString> _colours;
    Json::Array _employees;
    QVBoxLayout *_column;
    QList<AssignmentCard *> _cards;
};

// One actual timesheet: the summary card, the month calendar of its date
// range with a dot per assignment in its employee's colour, and the chosen
// day's assignments. Names and colours are read from the server after the
// screen opens; until then the cards read "Unknown" and the dots are grey.
class TimesheetDetailsScreen : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static inline const QString noColour = QStringLiteral("#cccccc");
    static constexpr int dotSize = 8;
    static constexpr int dotGap = 3; // 1.5 each side

    explicit TimesheetDetailsScreen(Json::Object record, QWidget *parent = nullptr);
    TimesheetDetailsScreen(Json::Object record, Clock now, QWidget *parent = nullptr);

    // "getEmployees": employee id to name.
    QCoro::Task<> fetchEmployees();
    // "getColorEmployees": a list of {"employee_id", "color"}; a later entry wins.
    QCoro::Task<> getColorEmployees();

    QString getStateName(const QString &status) const;
    const Json::Array &_getEventsForDay(QDate day) const;
    // One dot per entry of the day, in its employee's colour.
    DayMarkers dotsOf(QDate day) const;

    const Json::Object &record() const { return _record; }
    QDate firstDay() const { return _firstDay; }
    QDate lastDay() const { return _lastDay; }
    QDate focusedDay() const { return _focusedDay; }
    QDate selectedDay() const { return _selectedDay; }
    const Json::Array &selectedEvents() const { return _selectedEvents; }
    const Timesheet::DayMap &events() const { return _events; }
    const Json::Array &employees() const { return _employees; }
    const QHash<QString, QString> &colours() const { return _colours; }
    MonthCalendar *calendar() const { return _calendar; }
    // Null while the selected day has no assignment.
    AnimatedEventList *eventList() const { return _eventList; }
    QLabel *emptyDay() const { return _emptyDay; }

private:
    void _loadTimeSheetData();
    void _daySelected(QDate day, QDate focusedDay);
    void _redraw();
    QWidget *_buildSummary();

    Json::Object _record;
    Clock _now;
    Json::Array _states;
    QDate _firstDay;
    QDate _lastDay;
    QDate _focusedDay;
    QDate _selectedDay;
    Timesheet::DayMap _events;
    Json::Array _selectedEvents;
    Json::Array _employees;
    QHash<QString, QString> _colours;

    MonthCalendar *_calendar;
    QLabel *_emptyDay;
    QVBoxLayout *_listSlot;
    AnimatedEventList *_eventList = nullptr;
};
