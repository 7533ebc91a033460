/*
 * Reads members of a lead map as text, whatever kind of value they hold, so callers can compare
 * and show them without testing types.
 */
#include "modules/leads/lead_record.h"

namespace LeadRecord {

std::optional<QString> textOf(const Json::Object &lead, std::string_view key)
{
    const Json::Value *value = lead.if_contains(key);
    // Absent and null both give no value, while an empty text is returned as a value of its own.
    if (!value || value->is_null())
        return std::nullopt;
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

QString textOrEmpty(const Json::Object &lead, std::string_view key)
{
    return textOf(lead, key).value_or(QString());
}

QStringList idTexts(const Json::Object &lead, std::string_view key)
{
    QStringList ids;
    if (const Json::Array *list = Json::array(lead, key)) {
        for (const Json::Value &id : *list)
            ids.append(id.is_string() ? Json::toQString(id.get_string()) : QString::fromStdString(Json::mapText(id)));
    }
    return ids;
}

} // namespace LeadRecord
