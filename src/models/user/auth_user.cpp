/*
 * Gives typed read access to a user's JSON record. Nothing is cached or modified, so each call
 * reflects the record as passed. The helpers decide how strict a read is: valueText turns a value
 * of any kind into text, optionalText accepts strings only, and memberOf looks inside a nested
 * object.
 */
#include "models/user/auth_user.h"

namespace AuthUser {
namespace {

// The value's text as the server's other clients compare it: 1 → "1", true → "true".
std::optional<QString> valueText(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    // Only a missing key gives nothing; a null is converted like any other value.
    if (!value)
        return std::nullopt;
    return QString::fromStdString(Json::mapText(*value));
}

std::optional<QString> optionalText(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    // A value of another kind counts as absent, so a number gives nothing here, not its digits.
    if (!value || !value->is_string())
        return std::nullopt;
    return Json::toQString(value->get_string());
}

bool isChatCode(const QString &text)
{
    return text == QLatin1String("10") || text == QLatin1String("30") || text == QLatin1String("1");
}

std::optional<Json::Value> memberOf(const Json::Value *value, std::string_view key)
{
    // A null pointer or a value that is not an object simply gives nothing, so callers can pass a
    // lookup result unchecked. The member is copied out, and one that holds null comes back as a
    // set optional with JSON null.
    const Json::Object *object = value ? value->if_object() : nullptr;
    const Json::Value *member = object ? object->if_contains(key) : nullptr;
    if (!member)
        return std::nullopt;
    return *member;
}

} // namespace

std::optional<QString> image(const Json::Object &record)
{
    return optionalText(record, "image");
}

QString text(const Json::Object &record, std::string_view key)
{
    return optionalText(record, key).value_or(QString());
}

bool marketPlace(const Json::Object &record)
{
    return Json::flag(record, "market_place");
}

QList<std::pair<QString, QString>> deliveryTypes(const Json::Object &record)
{
    QList<std::pair<QString, QString>> types;
    if (const Json::Object *map = Json::object(record, "delivery_types")) {
        // A list of pairs keeps the order in which the object holds its entries, which a sorted
        // map would lose.
        for (const auto &entry : *map)
            types.append({QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())),
                          QString::fromStdString(Json::mapText(entry.value()))});
    }
    return types;
}

bool homeChatEnabled(const Json::Object &record)
{
    const std::optional<QString> code = valueText(record, "active_chat");
    // The number 10 and the text "10" both match, because the code is compared as text.
    // Surrounding blanks count here, so " 10" is off, while appBarChatEnabled trims first and
    // takes it as on.
    return code && isChatCode(*code);
}

bool appBarChatEnabled(const Json::Object &record)
{
    const std::optional<QString> code = valueText(record, "active_chat");
    return code && isChatCode(code->trimmed());
}

bool notificationsEnabled(const Json::Object &record)
{
    return Json::isOn(record, "active_notification");
}

bool phoneEnabled(const Json::Object &record)
{
    return Json::isOn(record, "phone_enabled");
}

std::optional<QString> chatServer(const Json::Object &record)
{
    return optionalText(record, "chat_server");
}

std::optional<QString> chatServerWs(const Json::Object &record)
{
    return optionalText(record, "chat_server_ws");
}

std::optional<ChatClient> chatClient(const Json::Object &record)
{
    const Json::Object *client = Json::object(record, "chat_client");
    // Nothing is returned only when there is no such object; its two members are not checked for
    // content.
    if (!client)
        return std::nullopt;
    return ChatClient{Json::text(*client, "username"), Json::text(*client, "token")};
}

std::optional<Json::Value> firstOrganizationId(const Json::Object &record)
{
    const Json::Array *organizations = Json::array(record, "organizations");
    // front() needs a non-empty list. Only the first organization counts: if it has no id, later
    // ones are not tried.
    if (!organizations || organizations->empty())
        return std::nullopt;
    return memberOf(&organizations->front(), "id");
}

std::optional<Json::Value> employeeId(const Json::Object &record)
{
    return memberOf(record.if_contains("employee"), "id");
}

} // namespace AuthUser
