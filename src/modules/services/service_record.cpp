/*
 * Turns fields of a loosely typed record into display text, with a fallback for absent or null
 * values.
 */
#include "modules/services/service_record.h"

#include "shared/utilities/date_text.h"

namespace ServiceRecord {

const QStringList &periods()
{
    static const QStringList all = {QStringLiteral("onetime"), QStringLiteral("daily"), QStringLiteral("weekly"),
                                    QStringLiteral("monthly"), QStringLiteral("yearly")};
    return all;
}

QString text(const Json::Object &record, std::string_view key, const QString &fallback)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return fallback;
    // A string is returned without quotes; a number such as 12 becomes "12".
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

QString lastUpdated(const Json::Object &record)
{
    const Json::Value *value = record.if_contains("updated_at");
    // Unlike text, a number here is not shown in its JSON form but gives "N/A".
    if (!value || !value->is_string())
        return notAvailable;
    const QString text = DateText::reformat(Json::toQString(value->get_string()), u"yyyy-MM-dd hh:mm a");
    return text.isEmpty() ? notAvailable : text;
}

QString datePart(const Json::Object &record, std::string_view key, const QString &fallback)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return fallback;
    const QString whole = text(record, key);
    // "2024-05-01T10:00" gives "2024-05-01". Without a "T" the index is -1, and left then returns
    // the whole text.
    return whole.left(whole.indexOf(QLatin1Char('T')));
}

} // namespace ServiceRecord
