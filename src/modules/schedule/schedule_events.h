#pragma once

#include "shared/utilities/json.h"
#include "widgets/calendar/month_calendar.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QLoggingCategory>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcSchedule)

// The signed-in user's schedule by calendar day, in the order the events
// were added: the server's events, then the tasks on their due dates.
class ScheduleEvents {
public:
    struct Kind {
        std::string_view type;
        QColor colour;
        const char *legendKey; // translated
    };
    // The four kinds in the order of the dots and the legend.
    static const std::array<Kind, 4> &kinds();
    // The colour of a type; an event without a type is a task.
    static std::optional<QColor> colourOf(const Json::Object &event);

    // The calendar day a date text names, as written (no zone conversion);
    // none when the value is no readable date.
    static std::optional<QDate> dayOf(const Json::Value *date);

    // The answer's "data" events, then every task row of the page's "data"
    // with a "due_date" as a "task" event. An event or task whose date cannot
    // be read is left out with a console line.
    static ScheduleEvents read(const Json::Object &schedule, const Json::Object &taskPage);

    void append(QDate day, Json::Object event);
    // The events of the day; empty when there are none.
    const Json::Array &forDay(QDate day) const;
    // {"date": the day at midnight as ISO-8601 text, "type", "data"} for every
    // event of the days from this one on, in the order they were added.
    Json::Array fromDayOnward(QDate day) const;
    bool empty() const { return _days.empty(); }

    // Up to three dots, one per kind present in the fixed order; with all
    // four kinds the third is followed by the grey "+" instead of the task's.
    static DayMarkers markers(const Json::Array &events);

private:
    std::vector<std::pair<QDate, Json::Array>> _days;
    QHash<QDate, std::size_t> _index;
};
