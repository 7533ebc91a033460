/*
 * Groups schedule events by day and works out the dots for a day. read() merges the server's
 * events and the dated tasks through append(), which keeps two containers in step: _days holds the
 * groups in the order their days first appeared, and _index maps a day to its position there.
 * forDay() goes through the index, while fromDayOnward() walks all groups.
 */
#include "modules/schedule/schedule_events.h"

#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"

Q_LOGGING_CATEGORY(lcSchedule, "orvane.schedule")

namespace {

constexpr std::string_view taskType = "task";
constexpr std::size_t shownDots = 3;

// A type that is no text gives an empty name, which matches no kind, so such an event has neither
// colour nor dot. The view points into the event and must not outlive it.
std::string_view typeOf(const Json::Object &event)
{
    const Json::Value *type = event.if_contains("type");
    if (!type || type->is_null())
        return taskType;
    return type->is_string() ? std::string_view(type->get_string()) : std::string_view();
}

// Keeps the two cases apart in the log: "nothing" for a missing member, "null" for a JSON null.
QString shown(const Json::Value *value)
{
    return value ? QString::fromStdString(Json::write(*value)) : QStringLiteral("nothing");
}

} // namespace

const std::array<ScheduleEvents::Kind, 4> &ScheduleEvents::kinds()
{
    static const std::array<Kind, 4> all{{
        {"time_sheet", ColorManager::primaryBTNColorYellow, "Resources.RolesSections.Timesheets"},
        {"time_off", ColorManager::mainColor, "Resources.Labels.time_off_requests"},
        {"reminder", ColorManager::red, "Resources.Tabs.reminders"},
        {taskType, QColor(0xFF4CAF50), "Resources.Tabs.tasks"},
    }};
    return all;
}

std::optional<QColor> ScheduleEvents::colourOf(const Json::Object &event)
{
    const std::string_view type = typeOf(event);
    for (const Kind &kind : kinds()) {
        if (kind.type == type)
            return kind.colour;
    }
    return std::nullopt;
}

std::optional<QDate> ScheduleEvents::dayOf(const Json::Value *date)
{
    if (!date || !date->is_string())
        return std::nullopt;
    const std::optional<DateTimeValue> read = DateText::parse(Json::toQString(date->get_string()));
    if (!read)
        return std::nullopt;
    return read->dateTime.date();
}

ScheduleEvents ScheduleEvents::read(const Json::Object &schedule, const Json::Object &taskPage)
{
    ScheduleEvents events;
    if (const Json::Array *received = Json::array(schedule, "data")) {
        for (const Json::Value &entry : *received) {
            // An entry that is no object becomes an empty one, so it has no date and takes the
            // same logged skip.
            const Json::Object event = entry.is_object() ? entry.get_object() : Json::Object();
            const Json::Value *date = event.if_contains("date");
            const std::optional<QDate> day = dayOf(date);
            if (!day) {
                qCWarning(lcSchedule).noquote() << QStringLiteral("Skipped an event with the date ") + shown(date);
                continue;
            }
            events.append(*day, event);
        }
    }
    const Json::Object *page = Json::object(taskPage, "data");
    // The task rows lie one level deeper than the events, in the "data" list inside the page's
    // "data" object.
    const Json::Array *tasks = page ? Json::array(*page, "data") : nullptr;
    if (!tasks)
        return events;
    for (const Json::Value &row : *tasks) {
        if (!row.is_object())
            continue;
        const Json::Object &task = row.get_object();
        const Json::Value *due = task.if_contains("due_date");
        // A task need not have a due date, so it is passed over here before dayOf() could turn it
        // into a warning.
        if (!due || due->is_null())
            continue;
        const std::optional<QDate> day = dayOf(due);
        if (!day) {
            qCWarning(lcSchedule).noquote() << QStringLiteral("Skipped a task with the due date ") + shown(due);
            continue;
        }
        // Wraps the row in the shape of a server event, so later code treats both alike.
        events.append(*day, Json::Object{{"date", *due}, {"type", taskType}, {"data", task}});
    }
    return events;
}

void ScheduleEvents::append(QDate day, Json::Object event)
{
    const auto found = _index.constFind(day);
    if (found != _index.constEnd()) {
        _days[*found].second.push_back(std::move(event));
        return;
    }
    // The size must be read before the vector grows: with two days stored, the new one gets
    // position 2. Positions stay valid because groups are not removed or reordered.
    _index.insert(day, _days.size());
    _days.emplace_back(day, Json::Array{std::move(event)});
}

const Json::Array &ScheduleEvents::forDay(QDate day) const
{
    // Static, so the returned reference stays valid for a day without events. A reference to a
    // real group lasts only until the next append() or the replacement of this object.
    static const Json::Array none;
    const auto found = _index.constFind(day);
    return found == _index.constEnd() ? none : _days[*found].second;
}

Json::Array ScheduleEvents::fromDayOnward(QDate day) const
{
    Json::Array onward;
    for (const auto &[date, events] : _days) {
        // Groups are not sorted by date, so the loop has to skip earlier days and cannot stop at
        // one.
        if (date < day)
            continue;
        // The date is written anew from the group's day, so events that arrived with different
        // times of day leave with the same text.
        const Json::Value text = Json::fromQString(DateText::toIsoText(QDateTime(date, QTime(0, 0))));
        for (const Json::Value &entry : events) {
            const Json::Object &event = entry.get_object();
            const Json::Value *type = event.if_contains("type");
            const Json::Value *data = event.if_contains("data");
            onward.push_back(Json::Object{
                {"date", text}, {"type", type ? *type : Json::Value()}, {"data", data ? *data : Json::Value()}});
        }
    }
    return onward;
}

DayMarkers ScheduleEvents::markers(const Json::Array &events)
{
    DayMarkers shown;
    if (events.empty())
        return shown;
    for (const Kind &kind : kinds()) {
        // Presence counts, not the number of events: three shifts and one task give two dots,
        // yellow and green.
        const bool present = std::any_of(events.begin(), events.end(), [&kind](const Json::Value &event) {
            return event.is_object() && typeOf(event.get_object()) == kind.type;
        });
        if (!present)
            continue;
        if (std::size_t(shown.dots.size()) < shownDots)
            shown.dots.append(kind.colour);
        else
            shown.more = true;
    }
    return shown;
}
