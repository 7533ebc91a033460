/*
 * Prepares the time-off list: fetches employees, flattens requests into one row per reason, then
 * filters and sorts the rows. The search in filter matches employee names and leave labels, so
 * setEmployees and setLeaveTypes belong before it; until then names are empty and labels come from
 * the type's own text. rowsOf and filter take the current time as an argument, which lets a caller
 * use one moment for both.
 */
#include "models/timeoff/time_off_rows.h"

#include "Api/get_list_api.h"
#include "shared/utilities/text_case.h"

#include <algorithm>

Q_LOGGING_CATEGORY(lcTimeOffList, "orvane.employees.timeoff.list")

QCoro::Task<std::optional<Json::Array>> TimeOffRows::fetchEmployees()
{
    GetListApi::LookupRequest request;
    request.endpoint = QStringLiteral("getEmployees");
    GetListApi::LookupOutcome answer = co_await GetListApi::lookup(std::move(request));
    if (answer.kind == GetListApi::LookupOutcome::Kind::Read)
        co_return std::move(answer.items);
    // Refused and rate-limited answers share one fixed log text; every other failure logs the
    // error that the lookup reported.
    const bool refused = answer.kind == GetListApi::LookupOutcome::Kind::Refused ||
                         answer.kind == GetListApi::LookupOutcome::Kind::RateLimited;
    qCWarning(lcTimeOffList).noquote() << QStringLiteral("Error fetching employees: ") +
                                              (refused ? QStringLiteral("Failed to load users") : answer.error);
    co_return std::nullopt;
}

QString TimeOffRows::convertToWesternNumerals(QString text)
{
    for (QChar &c : text) {
        // The ten digits are consecutive in Unicode, so the distance from U+0660 is the digit's
        // value: U+0663 gives 3 and becomes "3". Other characters pass unchanged, including the
        // separate digit range that starts at U+06F0.
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669)
            c = QChar(u'0' + (c.unicode() - 0x0660));
    }
    return text;
}

namespace {

std::optional<QDateTime> readIso(QString text)
{
    text = text.trimmed();
    // A blank between the date and the time is read like "T".
    if (text.size() > 10 && text.at(10) == u' ')
        text[10] = u'T';
    // Ten characters can only be a bare date. startOfDay gives the day's first valid local moment,
    // which also works where a clock change skips midnight.
    if (text.size() == 10) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            return day.startOfDay();
        return std::nullopt;
    }
    const QDateTime read = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!read.isValid())
        return std::nullopt;
    // Text without a zone designator is already local time. Text with one is converted, which can
    // move it to a neighbouring calendar day.
    return read.timeSpec() == Qt::LocalTime ? read : read.toLocalTime();
}

std::optional<QString> optionalText(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

qint64 employeeIdOf(const Json::Object &record)
{
    const Json::Value *value = record.if_contains("employee_id");
    if (!value)
        return 0;
    if (value->is_int64())
        return value->get_int64();
    if (value->is_uint64())
        return qint64(value->get_uint64());
    // An id sent as text is accepted, so "42" gives 42. Text that is no number gives 0, the same
    // as a missing id.
    if (value->is_string())
        return Json::toQString(value->get_string()).toLongLong();
    return 0;
}

QString reasonText(const Json::Value &reason)
{
    if (reason.is_string())
        return Json::toQString(reason.get_string());
    // parseReason gets here with null only for the "reason" inside a decoded entry; a null passed
    // to it directly is answered there with "No reason provided".
    if (reason.is_null())
        return QStringLiteral("null");
    return QString::fromStdString(Json::mapText(reason));
}

} // namespace

std::optional<QDateTime> TimeOffRows::parseDate(const QString &text)
{
    if (std::optional<QDateTime> read = readIso(text))
        return read;
    // Digits are converted only after the text failed as written, so a date in Western digits
    // never needs this second pass.
    return readIso(convertToWesternNumerals(text));
}

QString TimeOffRows::parseReason(const Json::Value &reason)
{
    if (reason.is_null())
        return QStringLiteral("No reason provided");
    if (!reason.is_string())
        return QString::fromStdString(Json::mapText(reason));
    const QString text = Json::toQString(reason.get_string());
    const QString trimmed = text.trimmed();
    // Only text that looks like JSON is decoded. The shape looked for is an object whose first
    // member is a list of objects: {"x":[{"reason":"Flu"}]} shows "Flu". Any other shape, a
    // top-level list included, shows the text as received, untrimmed.
    if (!trimmed.startsWith(u'{') && !trimmed.startsWith(u'['))
        return text;
    const std::optional<Json::Value> decoded = Json::parse(text.toUtf8());
    const Json::Object *object = decoded ? decoded->if_object() : nullptr;
    if (!object || object->empty())
        return text;
    // begin() relies on the check for an empty object above, and front() below on the check for an
    // empty list. Further members and list entries are ignored.
    const Json::Array *list = object->begin()->value().if_array();
    if (!list || list->empty() || !list->front().is_object())
        return text;
    const Json::Object &first = list->front().get_object();
    const Json::Value *firstReason = first.if_contains("reason");
    if (!firstReason)
        return QStringLiteral("No reason");
    return reasonText(*firstReason);
}

QString TimeOffRows::capitalizeEachWord(const QString &text)
{
    return TextCase::capitalizeEachWord(text, u'_', TextCase::Rest::AsWritten);
}

std::vector<TimeOffRow> TimeOffRows::rowsOf(const Json::Array &records, const QDateTime &now)
{
    std::vector<TimeOffRow> rows;
    for (const Json::Value &item : records) {
        const Json::Object *record = item.if_object();
        if (!record)
            continue;
        const Json::Value *date = record->if_contains("date");
        if (!date || !date->is_string()) {
            qCWarning(lcTimeOffList).noquote()
                << QStringLiteral("Skipping a request without a date: ") +
                       QString::fromStdString(Json::mapText(record->contains("id") ? record->at("id") : Json::Value()));
            continue;
        }
        TimeOffRow base;
        base.id = record->contains("id") ? record->at("id") : Json::Value();
        const QString dateText = Json::toQString(date->get_string());
        if (std::optional<QDateTime> read = parseDate(dateText)) {
            base.date = *read;
        } else {
            qCDebug(lcTimeOffList).noquote() << QStringLiteral("Failed to parse date: ") + dateText;
            base.date = now;
        }
        base.type = optionalText(*record, "type");
        base.status = optionalText(*record, "status");
        base.employeeId = employeeIdOf(*record);
        const Json::Value *availability = record->if_contains("availability");
        // A plain text gives one row with the text kept raw and fullDay left unset.
        if (availability && availability->is_string()) {
            TimeOffRow row = base;
            row.reason = *availability;
            rows.push_back(std::move(row));
        } else if (availability && availability->is_object()) {
            // Each list in the object adds one row per element: {"a":[x,y],"b":[z]} gives three
            // rows that share the id, date, type, status and employee of base. Members that are
            // not lists are passed over, and a missing availability or one of another kind gives
            // no row.
            for (const auto &entry : availability->get_object()) {
                const Json::Array *list = entry.value().if_array();
                if (!list)
                    continue;
                for (const Json::Value &part : *list) {
                    const Json::Object *reason = part.if_object();
                    TimeOffRow row = base;
                    // An element that is not an object still gives a row, with a null reason and
                    // fullDay unset. For an object without "full_day", fullDay is set and holds
                    // JSON null, so the two cases stay distinguishable.
                    if (reason) {
                        row.reason = reason->contains("reason") ? reason->at("reason") : Json::Value();
                        row.fullDay = reason->contains("full_day") ? reason->at("full_day") : Json::Value();
                    }
                    rows.push_back(std::move(row));
                }
            }
        }
    }
    return rows;
}

void TimeOffRows::setEmployees(const Json::Array &employees)
{
    // A new list replaces the old one completely, so employees absent from it lose their names.
    _names.clear();
    for (const Json::Value &item : employees) {
        const Json::Object *employee = item.if_object();
        if (!employee)
            continue;
        // Ids are keyed as text, so 7 and "7" meet under the same key that employeeName builds
        // from its number.
        const QString id = optionalText(*employee, "id").value_or(QString());
        if (!_names.contains(id))
            _names.insert(id, Json::text(*employee, "name"));
    }
}

QString TimeOffRows::leaveLabel(const QString &type) const
{
    // A type that is not in the list is labelled from its own text, so "study_leave" shows as
    // "Study Leave".
    for (const LeaveType &leave : _leaveTypes) {
        if (leave.type == type)
            return leave.label;
    }
    return capitalizeEachWord(type);
}

QString TimeOffRows::employeeName(qint64 employeeId) const
{
    return _names.value(QString::number(employeeId));
}

std::vector<TimeOffRow> TimeOffRows::filter(const std::vector<TimeOffRow> &rows, const Filters &filters,
                                            const QDateTime &now) const
{
    const QDate today = now.date();
    // Monday 00:00 of this week up to, not including, the next Monday 00:00.
    const QDateTime weekStart = today.addDays(1 - today.dayOfWeek()).startOfDay();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. On a Wednesday the start lies 3 - 1 = 2
    // days back and the end 8 - 3 = 5 days ahead, seven days apart.
    const QDateTime weekEnd = today.addDays(8 - today.dayOfWeek()).startOfDay();
    const QString search = filters.search.toLower();
    // The kept rows' places with their times, sorted before the rows are copied once.
    std::vector<std::pair<qint64, std::size_t>> kept;
    kept.reserve(rows.size());
    // Labels and names are looked up once per value and run, already lower-cased.
    QHash<QString, QString> labels;
    QHash<qint64, QString> names;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const TimeOffRow &row = rows[index];
        const QDate day = row.date.date();
        // A date filter outside the three names tested here restricts nothing, just like "All".
        if (filters.date == QStringLiteral("Today") && day != today)
            continue;
        if (filters.date == QStringLiteral("This Week") && (row.date < weekStart || row.date >= weekEnd))
            continue;
        if (filters.date == QStringLiteral("This Month") &&
            (day.year() != today.year() || day.month() != today.month()))
            continue;
        // An unset status is unequal to any text, so rows without one appear only under "All".
        if (filters.status != QStringLiteral("All") && row.status != filters.status)
            continue;
        if (!search.isEmpty()) {
            auto name = names.find(row.employeeId);
            // The iterator is used again further down. Labels live in a hash of their own, so
            // inserting one there cannot invalidate it.
            if (name == names.end())
                name = names.insert(row.employeeId, employeeName(row.employeeId).toLower());
            QString label;
            if (row.type) {
                auto known = labels.find(*row.type);
                if (known == labels.end())
                    known = labels.insert(*row.type, leaveLabel(*row.type).toLower());
                label = *known;
            }
            // The reason is searched as stored, not as parseReason would show it. It comes after
            // the name, so a name match saves the conversion.
            const bool found =
                name->contains(search) || reasonText(row.reason).toLower().contains(search) || label.contains(search);
            if (!found)
                continue;
        }
        kept.emplace_back(row.date.toMSecsSinceEpoch(), index);
    }
    // The stable sort keeps rows of the same moment in their incoming order, so the reasons of one
    // request do not change places.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<TimeOffRow> shown;
    shown.reserve(kept.size());
    for (const auto &[time, index] : kept)
        shown.push_back(rows[index]);
    return shown;
}
