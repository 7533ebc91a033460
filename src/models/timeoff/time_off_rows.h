#pragma once

#include "models/timeoff/type_leave.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QString>

#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcTimeOffList)

// One shown entry of a time-off request: a request gives one per reason.
struct TimeOffRow {
    Json::Value id;
    QDateTime date;
    std::optional<QString> type;
    std::optional<QString> status;
    qint64 employeeId = 0; // 0 when absent
    Json::Value reason;    // as received
    std::optional<Json::Value> fullDay;
};

// How the time-off list reads, names, filters and sorts its requests.
class TimeOffRows {
public:
    // GET "getEmployees": {"id", "name"} entries in the answer's order; nothing
    // on any failure, after "Error fetching employees: " and why on the console.
    static QCoro::Task<std::optional<Json::Array>> fetchEmployees();
    // The Arabic-Indic digits U+0660 to U+0669 as "0" to "9".
    static QString convertToWesternNumerals(QString text);
    // An ISO-8601 date or date-time, also in Arabic-Indic digits; local time.
    static std::optional<QDateTime> parseDate(const QString &text);
    // The text a row's reason shows.
    static QString parseReason(const Json::Value &reason);
    // Splits at "_" and gives each part a capital initial, joined with blanks.
    static QString capitalizeEachWord(const QString &text);
    // The rows of the server's records, in their order. A record without a
    // text "date" is skipped; an unreadable date reads as now.
    static std::vector<TimeOffRow> rowsOf(const Json::Array &records, const QDateTime &now);

    void setLeaveTypes(QList<LeaveType> types) { _leaveTypes = std::move(types); }
    // {"id", "name"} entries; the first of an id names it.
    void setEmployees(const Json::Array &employees);

    QString leaveLabel(const QString &type) const;
    QString employeeName(qint64 employeeId) const;

    struct Filters {
        QString date = QStringLiteral("All"); // "All", "Today", "This Week", "This Month"
        QString status = QStringLiteral("All");
        QString search;
    };
    // The rows that pass the filters, newest first.
    std::vector<TimeOffRow> filter(const std::vector<TimeOffRow> &rows, const Filters &filters,
                                   const QDateTime &now) const;

private:
    QList<LeaveType> _leaveTypes;
    QHash<QString, QString> _names;
};
