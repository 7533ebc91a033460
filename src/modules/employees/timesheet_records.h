#pragma once

#include "shared/utilities/json.h"

#include <QColor>
#include <QDate>
#include <QLoggingCategory>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <string_view>

Q_DECLARE_LOGGING_CATEGORY(lcTimesheets)

// What the timesheet list and the timesheet calendar read of an
// "ActualTimeSheet" record: its state, its dates and its daily assignments.
namespace Timesheet {

struct State {
    std::string_view id;
    const char *labelKey; // translated
    QColor colour;
};
// "new", "in_edit", "confirmed" and "canceled", in this order.
const std::array<State, 4> &states();
inline constexpr QColor unknownGrey = QColor(0x9E, 0x9E, 0x9E);
inline constexpr QColor blueAccent = QColor(0x44, 0x8A, 0xFF);

// The four states as {"id", "name"} with their labels translated now.
Json::Array translatedStates();
// The "name" of the first state whose "id" is the status; "Unknown" when none is.
QString stateName(const Json::Array &states, const QString &status);
// The state's colour; grey for any other status.
QColor stateColour(const QString &status);

// The record's text under the key; the empty text when it is missing or null.
QString shown(const Json::Object &record, std::string_view key);
// "created_at" up to its first "T".
QString createdDate(const Json::Object &record);
// The calendar day of the record's date text; none when missing or unreadable.
std::optional<QDate> dayOf(const Json::Object &record, std::string_view key);

// A day key "EEE MMM dd yyyy" with English names, as the server writes it
// whatever the application's language; none when it does not read.
std::optional<QDate> parseDayKey(std::string_view key);

using DayMap = std::map<QDate, Json::Array>;

struct Assignments {
    // None when the text is no JSON object; the error says why.
    std::optional<DayMap> days;
    QString error;
    // Keys left out: not a day, or not a list of entries.
    QStringList skipped;
};
// The entries of every day of the "assignment" text, two keys of one day
// sharing a list in key order. An empty or blank text reads as no day.
Assignments readAssignments(std::string_view text);

} // namespace Timesheet
