/*
 * Reads the phone settings from a JSON object and answers which features they are complete enough
 * for. fromJson stores each text through readText, which turns blank into absent, so the later
 * checks need only ask whether a value is present.
 */
#include "modules/calls/models/phone_settings_model.h"

namespace {

QString textForm(const Json::Value &value)
{
    return QString::fromStdString(Json::mapText(value));
}

// The trimmed text form; none when absent, null or blank.
std::optional<QString> readText(const Json::Object &map, std::string_view key)
{
    const Json::Value *value = map.if_contains(key);
    // Null is caught before the conversion to text, so it counts as absent.
    if (!value || value->is_null())
        return std::nullopt;
    QString text = textForm(*value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// An absent list gives an empty one; blank elements are skipped and the others keep their order.
QStringList readList(const Json::Object &map, std::string_view key)
{
    QStringList list;
    const Json::Array *array = Json::array(map, key);
    if (!array)
        return list;
    for (const Json::Value &element : *array) {
        QString text = textForm(element).trimmed();
        if (!text.isEmpty())
            list.append(std::move(text));
    }
    return list;
}

} // namespace

PhoneSettingsModel PhoneSettingsModel::fromJson(const Json::Object &map)
{
    PhoneSettingsModel model;
    model._enabled = Json::isOn(map, "enabled");
    model._pbxStatusEnabled = Json::isOn(map, "pbx_status_enabled");
    model._username = readText(map, "username");
    model._password = readText(map, "password");
    model._extension = readText(map, "extension");
    model._callerId = readText(map, "caller_id");
    model._sipServer = readText(map, "sip_server");
    model._domain = readText(map, "domain");
    model._sipUri = readText(map, "sip_uri");
    model._apiBaseUrl = readText(map, "api_base_url");
    model._pbxApiToken = readText(map, "pbx_api_token");
    model._turnServer = readText(map, "turn_server");
    model._turnUsername = readText(map, "turn_username");
    model._turnPassword = readText(map, "turn_password");
    model._pbxMissingFields = readList(map, "pbx_missing_fields");
    return model;
}

// Presence is enough here, since readText never stores an empty text.
bool PhoneSettingsModel::canRegister() const
{
    return _enabled && _username && _password && _sipServer && _domain;
}

bool PhoneSettingsModel::hasPbxStatusAccess() const
{
    return _pbxStatusEnabled && _apiBaseUrl && _pbxApiToken;
}

// Access wins over the list of missing fields, which comes from the JSON and is not worked out
// from the values held here. With "token" and "domain" listed and no access, the text is "Missing
// token + domain".
QString PhoneSettingsModel::pbxAccessMessage() const
{
    if (hasPbxStatusAccess())
        return QStringLiteral("PBX live status ready");
    if (_pbxMissingFields.isEmpty())
        return QStringLiteral("PBX live status unavailable");
    return QStringLiteral("Missing ") + _pbxMissingFields.join(QStringLiteral(" + "));
}
