/*
 * Turns the loosely typed JSON of a timesheet record into the texts, dates, state labels and daily
 * entries that the list and the details screen show. Single fields go through shown, which makes
 * missing and null values alike, and the state and date helpers build on it. The assignment text
 * takes a longer path: it is parsed as JSON, each key is read as a day, and the lists are gathered
 * in a map ordered by date. Unreadable input comes back as an empty optional, an error text or a
 * skipped key, so callers decide what to log or show.
 */
#include "modules/employees/timesheet_records.h"

#include "core/translations/app_translations.h"
#include "shared/utilities/date_text.h"

#include <algorithm>

Q_LOGGING_CATEGORY(lcTimesheets, "orvane.timesheets")

namespace {

constexpr std::array<std::string_view, 7> weekdayNames{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
// The order matters: parseDayKey takes the month's number from the position here plus one. Names
// are compared exactly, including their case.
constexpr std::array<std::string_view, 12> monthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The value of a run of ASCII digits whose length lies in [least, most].
std::optional<int> digits(std::string_view text, std::size_t least, std::size_t most)
{
    // The length is checked before any arithmetic. Callers ask for at most four digits, so the
    // value cannot overflow an int; "07" passes and gives 7.
    if (text.size() < least || text.size() > most)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The text up to the next single blank, which is consumed; none when the
// piece is empty (two blanks in a row, or a blank at either end).
std::optional<std::string_view> nextPiece(std::string_view &rest, bool last)
{
    const std::size_t blank = rest.find(' ');
    // A piece before the last needs a blank after it and the last must have none, so a key with
    // too few or too many words is refused.
    if (last != (blank == std::string_view::npos))
        return std::nullopt;
    const std::string_view piece = rest.substr(0, blank);
    rest = last ? std::string_view() : rest.substr(blank + 1);
    if (piece.empty())
        return std::nullopt;
    return piece;
}

// One entry that is not an object rejects the whole list, while an empty list passes.
bool isListOfMaps(const Json::Value &value)
{
    const Json::Array *list = value.if_array();
    if (!list)
        return false;
    for (const Json::Value &entry : *list) {
        if (!entry.is_object())
            return false;
    }
    return true;
}

} // namespace

namespace Timesheet {

const std::array<State, 4> &states()
{
    static const std::array<State, 4> table{{
        {"new", "Resources.Selects.new", blueAccent},
        {"in_edit", "Resources.Selects.in_edit", QColor(0xFF, 0xAB, 0x40)},
        {"confirmed", "Resources.Selects.confirmed", QColor(0x4C, 0xAF, 0x50)},
        {"canceled", "Resources.Selects.canceled", QColor(0xFF, 0x52, 0x52)},
    }};
    return table;
}

Json::Array translatedStates()
{
    Json::Array list;
    for (const State &state : states())
        list.push_back(Json::Object{{"id", state.id},
                                    {"name", Json::fromQString(AppTranslations::tr(QLatin1String(state.labelKey)))}});
    return list;
}

QString stateName(const Json::Array &states, const QString &status)
{
    for (const Json::Value &state : states) {
        const Json::Object *entry = state.if_object();
        if (entry && shown(*entry, "id") == status)
            return shown(*entry, "name");
    }
    return QStringLiteral("Unknown");
}

QColor stateColour(const QString &status)
{
    for (const State &state : states()) {
        // The id is a view with its own length, so the size is passed along instead of relying on
        // a terminating zero.
        if (status == QLatin1String(state.id.data(), qsizetype(state.id.size())))
            return state.colour;
    }
    return unknownGrey;
}

QString shown(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return QString();
    return QString::fromStdString(Json::mapText(*value));
}

QString createdDate(const Json::Object &record)
{
    const QString created = shown(record, "created_at");
    // For "2024-05-03T08:15:00" the "T" is at index 10, which leaves "2024-05-03". Without a "T"
    // the index is -1, and left() then returns the whole text.
    return created.left(created.indexOf(QLatin1Char('T')));
}

std::optional<QDate> dayOf(const Json::Object &record, std::string_view key)
{
    const std::optional<DateTimeValue> read = DateText::parse(shown(record, key).trimmed());
    if (!read || !read->dateTime.isValid())
        return std::nullopt;
    // The day is taken in the time zone the parsed value carries; nothing is converted here.
    return read->dateTime.date();
}

std::optional<QDate> parseDayKey(std::string_view key)
{
    std::string_view rest = key;
    // The four calls depend on their order, as each takes its word off the front of rest. "Fri May
    // 03 2024" gives index 4 for May, so month 5, then day 3 and year 2024. The weekday must be a
    // known name but is not compared with the date.
    const auto weekday = nextPiece(rest, false);
    const auto month = nextPiece(rest, false);
    const auto day = nextPiece(rest, false);
    const auto year = nextPiece(rest, true);
    if (!weekday || !month || !day || !year)
        return std::nullopt;
    if (std::find(weekdayNames.begin(), weekdayNames.end(), *weekday) == weekdayNames.end())
        return std::nullopt;
    const auto monthAt = std::find(monthNames.begin(), monthNames.end(), *month);
    const std::optional<int> dayNumber = digits(*day, 1, 2);
    const std::optional<int> yearNumber = digits(*year, 4, 4);
    if (monthAt == monthNames.end() || !dayNumber || !yearNumber)
        return std::nullopt;
    const QDate date(*yearNumber, int(monthAt - monthNames.begin()) + 1, *dayNumber);
    // Catches days the digits alone allow, such as 30 February.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

Assignments readAssignments(std::string_view text)
{
    Assignments read;
    if (text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) {
        // An empty map, as opposed to no map, tells the caller that the text was read and simply
        // holds no days.
        read.days.emplace();
        return read;
    }
    Json::Parsed parsed = Json::parseWithError(text);
    if (!parsed.value) {
        read.error = QString::fromStdString(parsed.error);
        return read;
    }
    Json::Object *object = parsed.value->if_object();
    if (!object) {
        read.error = QStringLiteral("the assignment is not a JSON object");
        return read;
    }
    DayMap days;
    for (auto &[key, value] : *object) {
        const std::optional<QDate> day = parseDayKey(std::string_view(key.data(), key.size()));
        // A bad key or list costs only its own day: it is noted in skipped and the remaining days
        // are still read.
        if (!day || !isListOfMaps(value)) {
            read.skipped.append(QString::fromUtf8(key.data(), qsizetype(key.size())));
            continue;
        }
        Json::Array &entries = value.get_array();
        // Two spellings can mean one day, such as "Fri May 3 2024" and "Fri May 03 2024". The
        // first list is moved in whole and later ones are appended. A day with an empty list also
        // gets its place in the map.
        Json::Array &slot = days[*day];
        if (slot.empty()) {
            slot = std::move(entries);
            continue;
        }
        for (Json::Value &entry : entries)
            slot.push_back(std::move(entry));
    }
    read.days = std::move(days);
    return read;
}

} // namespace Timesheet
