/*
 * Turns the loosely typed values of a team record into texts, member lists and integers, with one
 * fallback for each missing or malformed value. The other functions build on textForm, which
 * treats null like absent.
 */
#include "modules/employee_team/team_records.h"

std::optional<QString> TeamRecords::textForm(const Json::Value *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    return QString::fromStdString(Json::mapText(*value));
}

QString TeamRecords::shown(const Json::Object &record, std::string_view key)
{
    return textForm(record.if_contains(key)).value_or(QStringLiteral("N/A"));
}

QList<Json::Object> TeamRecords::members(const Json::Object &team)
{
    QList<Json::Object> found;
    // A missing or non-list value gives a null pointer and so an empty result.
    if (const Json::Array *entries = Json::array(team, "employees")) {
        for (const Json::Value &entry : *entries) {
            if (entry.is_object())
                found.append(entry.get_object());
        }
    }
    return found;
}

QStringList TeamRecords::memberNames(const Json::Object &team)
{
    QStringList names;
    for (const Json::Object &member : members(team))
        names.append(shown(member, "name"));
    return names;
}

// Reads base 10 only. " -5 " gives -5, while "", "3.0" and values beyond 64 bits give none.
std::optional<qint64> TeamRecords::parsedInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
