/*
 * Builds the JSON frames that go to the chat server and reads what comes back. The frame builders
 * fill in an event name and its data, with room ids turned into numbers and message bodies packed
 * by encode() as Base64 of JSON. In the other direction decodeFrame unwraps a received text into
 * one object, and the content, information and notification readers then open the nested parts,
 * falling back to plain text or to nothing when a part is not encoded. The functions keep no state
 * between calls except one reused decoding buffer per thread.
 */
#include "modules/chatV2/chat_protocol.h"

#include "app_settings.h"
#include "shared/utilities/base64.h"

#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <limits>

namespace ChatProtocol {

namespace {

// Leaves the "data" key out entirely; the overload below is for events that carry fields.
Json::Object event(const char *name)
{
    return Json::Object{{"event", name}};
}

Json::Object event(const char *name, Json::Object data)
{
    return Json::Object{{"event", name}, {"data", std::move(data)}};
}

Json::Value text(const QString &value)
{
    return Json::fromQString(value);
}

Json::Array texts(const QStringList &values)
{
    Json::Array array;
    array.reserve(std::size_t(values.size()));
    for (const QString &value : values)
        array.push_back(text(value));
    return array;
}

// The text of UTF-8 bytes; nothing when they are not UTF-8.
std::optional<QString> utf8Text(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of something to be continued
    // by a next call. ConvertInitialBom keeps a leading byte order mark as a character, so no
    // input byte vanishes unnoticed.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // decode() returns a lazy result, and the conversion to QString does the work. The type must
    // be written out here, since hasError() knows nothing before that conversion.
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

bool isValidUtf8(QByteArrayView bytes)
{
    return utf8Text(bytes).has_value();
}

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// The decoded bytes of a received text, in one buffer that message after
// message reuses; nothing when the text is not whole padded Base64.
const std::string *decodedBase64(std::string_view text)
{
    // One buffer per thread, so threads don't disturb each other. The returned pointer is good
    // only until the next call on the same thread; callers must copy what they keep.
    thread_local std::string buffer;
    // A large message's room is not kept for the next one.
    if (buffer.capacity() > 64 * 1024)
        std::string().swap(buffer);
    // Padded Base64 comes in groups of four letters, so a text of five is refused without being
    // decoded.
    if (text.size() % 4 != 0 || !Base64::decode(text, buffer))
        return nullptr;
    return &buffer;
}

} // namespace

// The server fields come from the outer record, the user name and token from its "chat_client"
// map. Without that map there is no chat user at all.
std::optional<ChatUser> ChatUser::fromAuthUser(const Json::Value &authUser)
{
    const Json::Object *record = authUser.if_object();
    const Json::Object *client = record ? Json::object(*record, "chat_client") : nullptr;
    if (!client)
        return std::nullopt;
    return ChatUser{Json::text(*record, "chat_server"), Json::text(*record, "chat_server_ws"),
                    Json::text(*client, "username"), Json::text(*client, "token")};
}

QString accessToken()
{
    return QString::fromUtf8(AppSettings::chatAccessToken);
}

// For a server with the https scheme, the path "ws" and the token "a+b", the scheme becomes wss
// and the address ends in "/ws/?token=a%2Bb". Percent encoding keeps signs such as + and & in the
// token from being read as part of the query.
QString endpointAddress(const QString &server, const QString &path, const QString &token)
{
    QString address = server + QLatin1Char('/') + path;
    // Only https is exchanged, eight letters with its colon and slashes. A server given with
    // another scheme stays as it is.
    const qsizetype secure = address.indexOf(QLatin1String("https://"));
    if (secure >= 0)
        address.replace(secure, 8, QStringLiteral("wss://"));
    return address + QStringLiteral("/?token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

// Uses the token passed in, not the one held by the user.
QString endpointAddress(const ChatUser &user, const QString &token)
{
    return endpointAddress(user.server, user.path, token);
}

// Keeps the scheme, host and path. The query has to go because endpointAddress puts the token
// there.
QString addressForDisplay(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid())
        return QStringLiteral("(invalid address)");
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// UTF-8 needs at least one byte for each UTF-16 unit, so a text with too many units is surely too
// large and is refused before the conversion. The byte overload then checks the exact size.
Result<Json::Object> decodeFrame(QStringView text)
{
    if (text.size() > maxFrameBytes)
        return Error{QStringLiteral("frame too large")};
    return decodeFrame(text.toUtf8());
}

Result<Json::Object> decodeFrame(const QByteArray &utf8)
{
    if (utf8.size() > maxFrameBytes)
        return Error{QStringLiteral("frame too large")};
    Json::Parsed parsed = Json::parseWithError(utf8);
    if (!parsed.value)
        return Error{QStringLiteral("not JSON (") + QString::fromStdString(parsed.error) + QLatin1Char(')')};
    Json::Value value = std::move(*parsed.value);
    // A frame may arrive as a JSON string that holds the real JSON: a string with the text
    // {"event":"Ping"} becomes that object. One layer is opened; if the inner text does not parse,
    // the string stays and is refused by the object test below.
    if (value.is_string()) {
        if (std::optional<Json::Value> inner = Json::parse(std::string_view(value.get_string())))
            value = std::move(*inner);
    }
    if (!value.is_object())
        return Error{QStringLiteral("not a JSON object")};
    Json::Object frame = std::move(value.get_object());
    // "data" may be packed the same way, but is replaced only by an object. A string such as
    // "hello" or "[1]" stays a string, so readers of "data" have to check its type.
    if (Json::Value *data = frame.if_contains("data"); data && data->is_string()) {
        std::optional<Json::Value> inner = Json::parse(std::string_view(data->get_string()));
        if (inner && inner->is_object())
            *data = std::move(*inner);
    }
    return Result<Json::Object>(std::move(frame));
}

// Accepts a null pointer, so the result of if_contains can be passed straight in. Missing and null
// give an empty text, "x" gives x, and 7 or true give their JSON form.
QString valueText(const Json::Value *value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return Json::toQString(value->get_string());
    return QString::fromStdString(Json::write(*value));
}

QString eventOf(const Json::Object &frame)
{
    return Json::text(frame, "event");
}

// An id that is not a whole decimal number, or is too large for 64 bits, becomes 0: "12" gives 12,
// "12a" gives 0. The frame is still built, with room 0.
qint64 roomNumber(const QString &roomId)
{
    bool ok = false;
    const qint64 number = roomId.toLongLong(&ok, 10);
    return ok ? number : 0;
}

// The user name and token stand beside "event" and not inside "data", unlike the fields of the
// other frames here.
Json::Object registerFrame(const QString &username, const QString &token)
{
    return Json::Object{{"event", "Register"}, {"username", text(username)}, {"token", text(token)}};
}

Json::Object pingFrame()
{
    return event("Ping");
}

Json::Object getRooms(const QString &sessionToken)
{
    return event("GetRooms", {{"session_token", text(sessionToken)}});
}

// Shares its event name with getUserStatus; the key "user_id" instead of "username" tells the two
// requests apart. The id is sent as text, not as a number.
Json::Object getPartnerStatus(const QString &sessionToken, const QString &userId)
{
    return event("GetUserStatus", {{"session_token", text(sessionToken)}, {"user_id", text(userId)}});
}

Json::Object getUserStatus(const QString &username, const QString &sessionToken)
{
    return event("GetUserStatus", {{"username", text(username)}, {"session_token", text(sessionToken)}});
}

Json::Object getLastMessagesInRoom(const QString &sessionToken, const QString &roomId)
{
    return event("GetLastMessagesInRoom", {{"session_token", text(sessionToken)}, {"room", roomNumber(roomId)}});
}

// last_id is passed on as the JSON value it came as, so a number stays a number and a text stays a
// text.
Json::Object getPrevMessagesInRoom(const QString &sessionToken, const QString &roomId, const Json::Value &lastId)
{
    return event("GetPrevMessagesInRoom",
                 {{"session_token", text(sessionToken)}, {"room", roomNumber(roomId)}, {"last_id", lastId}});
}

// The key here is "room_id", while the other frames that carry a room number call it "room".
Json::Object getRoomUsers(const QString &sessionToken, const QString &roomId)
{
    return event("GetRoomUsers", {{"session_token", text(sessionToken)}, {"room_id", roomNumber(roomId)}});
}

Json::Object getUsersInRoom(const QString &sessionToken, const QString &roomId)
{
    return event("GetUsersInRoom", {{"session_token", text(sessionToken)}, {"room", roomNumber(roomId)}});
}

// The two maps travel as Base64 texts inside the frame. decodeContent and decodeMessageInformation
// are the matching readers, so a change to encode() has to be made on both sides.
Json::Object broadcastMessage(const QString &sessionToken, const QString &roomId, const Json::Object &content,
                              const Json::Object &information)
{
    return event("BroadcastMessage", {{"session_token", text(sessionToken)},
                                      {"room", roomNumber(roomId)},
                                      {"message", text(encode(content))},
                                      {"msginfo", text(encode(information))}});
}

Json::Object lastSeenMsg(const QString &sessionToken, const QString &roomId, const Json::Value &messageId)
{
    return event("LastSeenMsg",
                 {{"session_token", text(sessionToken)}, {"room", roomNumber(roomId)}, {"msg_id", messageId}});
}

Json::Object deleteMessageInRoom(const QString &sessionToken, const QString &roomId, const Json::Value &messageId)
{
    return event("DeleteMessageInRoom",
                 {{"session_token", text(sessionToken)}, {"room", roomNumber(roomId)}, {"msg_id", messageId}});
}

// Has no "room" key, which sets it apart from updateRoomMembers, as both use the same event. Any
// type other than "direct" is described as a group chat.
Json::Object makeRoom(const QString &sessionToken, const QString &name, const QString &roomType,
                      const QStringList &users)
{
    const char *description = roomType == QLatin1String("direct") ? "Direct message" : "Group chat";
    return event("UpdateOrMakeRoom", {{"session_token", text(sessionToken)},
                                      {"name", text(name)},
                                      {"room_type", text(roomType)},
                                      {"users", texts(users)},
                                      {"description", description}});
}

// users is the full list of members after the change, so a caller that adds one person must send
// the others along.
Json::Object updateRoomMembers(const QString &roomId, const QString &sessionToken, const QString &name,
                               const QString &description, const QStringList &users)
{
    return event("UpdateOrMakeRoom", {{"room", roomNumber(roomId)},
                                      {"session_token", text(sessionToken)},
                                      {"name", text(name)},
                                      {"description", text(description)},
                                      {"users", texts(users)}});
}

Json::Object leaveRoom(const QString &roomId, const QString &sessionToken)
{
    return event("LeaveRoom", {{"room", roomNumber(roomId)}, {"session_token", text(sessionToken)}});
}

// The order counts: ann and bob give "ann, bob", the reverse gives a different name.
QString directRoomName(const QString &creator, const QString &other)
{
    return creator + QStringLiteral(", ") + other;
}

// "text" is present even for a message with attachments only; the attachment keys appear only when
// there is something in them.
Json::Object messageContent(const QString &messageText, const QStringList &photos, const QStringList &documents,
                            const QString &audio)
{
    Json::Object content{{"text", text(messageText)}};
    if (!photos.isEmpty())
        content["photo"] = texts(photos);
    if (!documents.isEmpty())
        content["document"] = texts(documents);
    if (!audio.isEmpty())
        content["audio"] = text(audio);
    return content;
}

Json::Object messageInformation(const Json::Value &replyTo)
{
    Json::Object information{{"replies", Json::Array()}};
    if (!replyTo.is_null())
        information["reply_to"] = replyTo;
    return information;
}

// toBase64 pads its output, so seven bytes become twelve letters. The decoders here rely on that
// multiple of four, and the letters are plain ASCII, so Latin-1 loses nothing.
QString encode(const Json::Object &value)
{
    return QString::fromLatin1(Json::writeBytes(Json::Value(value)).toBase64());
}

std::optional<QByteArray> decodeBase64Utf8(QStringView encoded)
{
    // Only whole padded groups count as encoded content.
    if (encoded.size() % 4 != 0)
        return std::nullopt;
    // A character outside Latin-1 turns into a question mark, which is no Base64 letter.
    const QByteArray letters = encoded.toLatin1();
    std::optional<QByteArray> decoded = Base64::decode(std::string_view(letters.constData(), letters.size()));
    if (!decoded || !isValidUtf8(*decoded))
        return std::nullopt;
    return decoded;
}

// Returns an object in all cases. Encoded JSON objects come back as they are; anything else is
// wrapped as "text", decoded if it was encoded UTF-8 and raw if not. The word "test" has the form
// of Base64, but its bytes B5 EB 2D are not UTF-8, so it stays "test".
Json::Object decodeContent(const Json::Value *message)
{
    if (!message || message->is_null())
        return Json::Object{{"text", ""}};
    // A text is decoded from its own bytes; JSON that parses is valid UTF-8 already.
    if (message->is_string()) {
        const std::string_view raw = message->get_string();
        if (const std::string *bytes = decodedBase64(raw)) {
            std::optional<Json::Value> parsed = Json::parse(*bytes);
            if (parsed && parsed->is_object())
                return std::move(parsed->get_object());
            // Also reached by JSON that is no object: an encoded 42 is shown as the text 42. The
            // bytes are copied into the result, so reuse of the buffer does not affect it.
            if (isValidUtf8(*bytes))
                return Json::Object{{"text", std::string_view(*bytes)}};
        }
        return Json::Object{{"text", raw}};
    }
    const QString raw = valueText(message);
    const std::optional<QByteArray> bytes = decodeBase64Utf8(raw);
    if (!bytes)
        return Json::Object{{"text", text(raw)}};
    std::optional<Json::Value> parsed = Json::parse(*bytes);
    if (parsed && parsed->is_object())
        return std::move(parsed->get_object());
    return Json::Object{{"text", boost::json::string(view(*bytes))}};
}

// Returns JSON text, not a parsed object. The default equals what messageInformation builds
// without a reply, so callers see the same shape for absent information.
QString decodeMessageInformation(const Json::Value *information)
{
    if (!information || information->is_null())
        return QStringLiteral("{\"replies\":[]}");
    // A text is decoded from its own bytes, and read as UTF-8 once.
    if (information->is_string()) {
        const std::string_view raw = information->get_string();
        const std::string *bytes = decodedBase64(raw);
        if (std::optional<QString> decoded = bytes ? utf8Text(*bytes) : std::nullopt)
            return std::move(*decoded);
        return Json::toQString(information->get_string());
    }
    const QString raw = valueText(information);
    const std::optional<QByteArray> bytes = decodeBase64Utf8(raw);
    return bytes ? QString::fromUtf8(*bytes) : raw;
}

// A path that begins with "http" counts as complete. Otherwise base must end in a slash, since
// "storage/" is joined on directly.
QString storedFileUrl(const QString &path, const QString &base)
{
    if (path.startsWith(QLatin1String("http")))
        return path;
    return base + QStringLiteral("storage/") + path;
}

std::optional<qint64> timeMillis(const Json::Value &time)
{
    if (time.is_int64())
        return time.get_int64();
    if (time.is_uint64()) {
        // Tested before the cast, because a larger value would turn negative as a signed number.
        if (time.get_uint64() > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(time.get_uint64());
    }
    if (!time.is_string())
        return std::nullopt;
    const std::string_view letters = time.get_string();
    // A text of digits only is taken as milliseconds, not as a date. One with a sign fails this
    // test and goes on to the ISO reading.
    const bool digits =
        !letters.empty() && std::all_of(letters.begin(), letters.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        qint64 millis = 0;
        const auto [end, error] = std::from_chars(letters.data(), letters.data() + letters.size(), millis);
        // Too many digits for 64 bits make from_chars report an error, and the result is nothing
        // instead of a clipped number.
        return error == std::errc() && end == letters.data() + letters.size() ? std::optional<qint64>(millis)
                                                                              : std::nullopt;
    }
    const QString value = QString::fromUtf8(letters.data(), qsizetype(letters.size()));
    // A time without an offset is read as local time, one ending in Z as UTC.
    const QDateTime parsed = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toMSecsSinceEpoch();
}

// A text has to be Base64 of a JSON object; bare JSON text gives nothing, unlike in decodeContent,
// where it would be kept as text.
std::optional<Json::Object> decodeNotificationMessage(const Json::Value &message)
{
    if (const Json::Object *object = message.if_object())
        return *object;
    if (!message.is_string())
        return std::nullopt;
    const std::optional<QByteArray> bytes = decodeBase64Utf8(Json::toQString(message.get_string()));
    if (!bytes)
        return std::nullopt;
    std::optional<Json::Value> parsed = Json::parse(*bytes);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return std::move(parsed->get_object());
}

// Opens up to three layers: data as JSON text, the fields inside "message", and a nested
// "notification" or "data" map. For {"message":{"data":{"id":5}}} the inner "data" is lifted to
// the top and {"id":5} is returned.
std::optional<Json::Object> extractNotification(const Json::Value &data)
{
    std::optional<Json::Value> value;
    if (data.is_string())
        value = Json::parse(std::string_view(data.get_string()));
    else
        value = data;
    if (!value || !value->is_object())
        return std::nullopt;
    Json::Object result = std::move(value->get_object());
    if (const Json::Value *message = result.if_contains("message")) {
        // fields is an object of its own, so writing to result can't disturb the loop, even where
        // it replaces "message" itself. A field of the message wins over one of the same name
        // already there.
        if (std::optional<Json::Object> fields = decodeNotificationMessage(*message)) {
            for (auto &field : *fields)
                result[field.key()] = std::move(field.value());
        }
    }
    // Looked up after the merge, so a map that came from the message is found too. "notification"
    // goes before "data", and without either the merged object is the result.
    if (const Json::Object *notification = Json::object(result, "notification"))
        return *notification;
    if (const Json::Object *inner = Json::object(result, "data"))
        return *inner;
    return result;
}

// Fills only keys that are absent or null and keeps the rest. Afterwards "read_at" exists even for
// an unread notification, where it is null.
Json::Object normalizeNotification(Json::Object notification, const QDateTime &receivedAt)
{
    const auto missing = [&notification](std::string_view key) {
        const Json::Value *value = notification.if_contains(key);
        return !value || value->is_null();
    };
    if (missing("read_at"))
        notification["read_at"] = nullptr;
    // Written as local time without an offset, which timeMillis reads back as local time.
    if (missing("created_at"))
        notification["created_at"] = text(receivedAt.toLocalTime().toString(Qt::ISODateWithMs));
    // The replacement id is the time of receipt in milliseconds, as text.
    if (missing("id"))
        notification["id"] = text(QString::number(receivedAt.toMSecsSinceEpoch()));
    return notification;
}

} // namespace ChatProtocol
