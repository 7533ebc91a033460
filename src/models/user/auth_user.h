#pragma once

#include "shared/utilities/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>
#include <utility>

// The stored user record: the sign-in answer's "data" object exactly as
// received, kept in the box "myBox" under "authUser". These are the keys the
// rest of the application reads from it, each with its own reading rule.
namespace AuthUser {

inline constexpr std::string_view boxKey = "authUser";

// "image": the picture path below the server's storage address, when a text.
std::optional<QString> image(const Json::Object &record);

// "name", "username", "phone", "email": the text, else the empty text.
QString text(const Json::Object &record, std::string_view key);

// "market_place": boolean true only.
bool marketPlace(const Json::Object &record);

// "delivery_types": delivery type key and label, in the record's order.
QList<std::pair<QString, QString>> deliveryTypes(const Json::Object &record);

// "active_chat" compared by its text: the home screen takes "10", "30" or "1";
// the list-screen app bar takes the same after trimming.
bool homeChatEnabled(const Json::Object &record);
bool appBarChatEnabled(const Json::Object &record);

// "active_notification" whose text is "1".
bool notificationsEnabled(const Json::Object &record);

// "phone_enabled": boolean true, or any value whose text is "1".
bool phoneEnabled(const Json::Object &record);

// "chat_server", "chat_server_ws": the text, when one.
std::optional<QString> chatServer(const Json::Object &record);
std::optional<QString> chatServerWs(const Json::Object &record);

// "chat_client": the chat registration; a missing member is the empty text.
struct ChatClient {
    QString username;
    QString token;
};
std::optional<ChatClient> chatClient(const Json::Object &record);

// "id" of the first of "organizations", when there is one.
std::optional<Json::Value> firstOrganizationId(const Json::Object &record);

// "id" of "employee", when present.
std::optional<Json::Value> employeeId(const Json::Object &record);

} // namespace AuthUser
