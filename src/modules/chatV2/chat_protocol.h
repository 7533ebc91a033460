#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The chat server's wire protocol, shared by every chat screen: the endpoint
// address, the decoding of incoming frames, the request frames, the Base64
// forms of message content and message information, message times and the
// notification carried by a "notification" event.
namespace ChatProtocol {

// The chat fields of the signed-in user's record ("authUser").
struct ChatUser {
    QString server;   // "chat_server": scheme and host
    QString path;     // "chat_server_ws"
    QString username; // "chat_client" "username"
    QString token;    // "chat_client" "token", sent only in Register

    // Nothing when the record is not a map or holds no "chat_client" map.
    static std::optional<ChatUser> fromAuthUser(const Json::Value &authUser);
    bool hasCredentials() const { return !username.isEmpty() && !token.isEmpty(); }
};

// The access token the chat server expects in the query of every address.
QString accessToken();

// "chat_server", "/", "chat_server_ws" with the first "https://" turned into
// "wss://", then "/?token=" and the access token (percent-encoded).
QString endpointAddress(const QString &server, const QString &path, const QString &token = accessToken());
QString endpointAddress(const ChatUser &user, const QString &token = accessToken());
// An address as diagnostics may show it: without its query or user part.
QString addressForDisplay(const QString &address);

// Frames larger than this (UTF-8 bytes) are dropped unread.
inline constexpr qsizetype maxFrameBytes = 4 * 1024 * 1024;

// An incoming text frame as listeners get it: JSON, or JSON text holding JSON
// (a text that does not decode again stays a text); only an object is a frame.
// A "data" text that decodes as an object is replaced by the object; any other
// "data" text (a session token of digits included) stays a text.
Result<Json::Object> decodeFrame(QStringView text);
Result<Json::Object> decodeFrame(const QByteArray &utf8);

// The text form of an id or name as frames carry it: a text as it is, a
// number as its JSON text, nothing for null or a missing value.
QString valueText(const Json::Value *value);
QString eventOf(const Json::Object &frame);

// A room id as the server wants it: the decimal integer of the text, 0 when it is not one.
qint64 roomNumber(const QString &roomId);

// Request frames; "data" keys in the order the server documents them.
Json::Object registerFrame(const QString &username, const QString &token);
Json::Object pingFrame();
Json::Object getRooms(const QString &sessionToken);
// GetUserStatus of a chat partner by user name, as the chat list asks.
Json::Object getPartnerStatus(const QString &sessionToken, const QString &userId);
// GetUserStatus as a room screen asks it.
Json::Object getUserStatus(const QString &username, const QString &sessionToken);
Json::Object getLastMessagesInRoom(const QString &sessionToken, const QString &roomId);
Json::Object getPrevMessagesInRoom(const QString &sessionToken, const QString &roomId, const Json::Value &lastId);
Json::Object getRoomUsers(const QString &sessionToken, const QString &roomId);
Json::Object getUsersInRoom(const QString &sessionToken, const QString &roomId);
// The content and information are sent in their Base64 forms.
Json::Object broadcastMessage(const QString &sessionToken, const QString &roomId, const Json::Object &content,
                              const Json::Object &information);
Json::Object lastSeenMsg(const QString &sessionToken, const QString &roomId, const Json::Value &messageId);
Json::Object deleteMessageInRoom(const QString &sessionToken, const QString &roomId, const Json::Value &messageId);
// A new room; the description follows the type ("Direct message" or "Group chat").
Json::Object makeRoom(const QString &sessionToken, const QString &name, const QString &roomType,
                      const QStringList &users);
// The complete new member list of an existing room.
Json::Object updateRoomMembers(const QString &roomId, const QString &sessionToken, const QString &name,
                               const QString &description, const QStringList &users);
Json::Object leaveRoom(const QString &roomId, const QString &sessionToken);
// A direct room is named by its creator: "<creator>, <other>".
QString directRoomName(const QString &creator, const QString &other);

// Message content: "text", then "photo", "document" and "audio" only when given.
Json::Object messageContent(const QString &text, const QStringList &photos = {}, const QStringList &documents = {},
                            const QString &audio = {});
// Message information: "replies" (empty) and "reply_to" only when not null.
Json::Object messageInformation(const Json::Value &replyTo = nullptr);
// Standard padded Base64 of the value's UTF-8 JSON text.
QString encode(const Json::Object &value);
// The bytes of strict Base64 (padded, standard alphabet) that are valid UTF-8.
std::optional<QByteArray> decodeBase64Utf8(QStringView text);
// The content of a received "message": the decoded object; a map holding only
// "text" with the decoded text when it is not JSON of an object, with the
// server's value when it is not Base64 of UTF-8, with "" when it is missing.
Json::Object decodeContent(const Json::Value *message);
// The JSON text of a received "message_information"; the server's text when
// it is not Base64 of UTF-8; "{\"replies\":[]}" when it is missing.
QString decodeMessageInformation(const Json::Value *information);

// A stored file's address: one starting with "http" as it is, else under "<base>storage/".
QString storedFileUrl(const QString &path, const QString &base);

// Milliseconds since the epoch of a message time: an integer as it is, a text
// of digits as milliseconds, another text as ISO-8601 (local time when it
// names no zone); nothing when it does not read.
std::optional<qint64> timeMillis(const Json::Value &time);

// The notification in the "data" of a "notification" event (a map, or the
// JSON text of one); nothing when there is none.
std::optional<Json::Object> extractNotification(const Json::Value &data);
// A notification's "message": a map, or Base64 of UTF-8 JSON of one.
std::optional<Json::Object> decodeNotificationMessage(const Json::Value &message);
// Missing or null "read_at" null, "created_at" the receipt time as local
// ISO-8601 text and "id" the receipt time in milliseconds as text.
Json::Object normalizeNotification(Json::Object notification, const QDateTime &receivedAt);

} // namespace ChatProtocol
