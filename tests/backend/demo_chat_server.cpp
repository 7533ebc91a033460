#include "demo_chat_server.h"

#include "modules/chatV2/chat_protocol.h"

#include <algorithm>

namespace {

Json::Value text(const QString &value)
{
    return Json::fromQString(value);
}

// Times leave in UTC with milliseconds, so clients in any time zone read the same moment.
QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// The object a request carries as Base64 of UTF-8 JSON.
std::optional<Json::Object> decodedObject(const Json::Object &data, std::string_view key)
{
    // Bad Base64, bad JSON and JSON that is not an object all end as nullopt, so a caller has a
    // single failure to test for.
    const std::optional<QByteArray> bytes = ChatProtocol::decodeBase64Utf8(Json::text(data, key));
    std::optional<Json::Value> decoded = bytes ? Json::parse(*bytes) : std::nullopt;
    if (!decoded || !decoded->is_object())
        return std::nullopt;
    return std::move(decoded->get_object());
}

// One seeded message: minutes before now, author, text and attachments.
struct SeedMessage {
    int minutesAgo;
    const char *username;
    QString text;
    QStringList photos = {};
    QStringList documents = {};
    QString audio = {};
    int replyTo = -1; // index of the answered message in the same room's list
};

} // namespace

// The list is static and constant, so the pointers _user returns into it stay valid for the whole
// run.
const QList<DemoChatUser> &DemoChatServer::users()
{
    static const QList<DemoChatUser> list{
        {1, QStringLiteral("dana"), QStringLiteral("Dana Whitfield"), QStringLiteral("avatars/dana.png"),
         QStringLiteral("dana-chat-5f0c1e7a")},
        {2, QStringLiteral("omar"), QStringLiteral("Omar Haddad"), QStringLiteral("avatars/omar.png"),
         QStringLiteral("omar-chat-93b4d2c8")},
        {12, QStringLiteral("akeller"), QStringLiteral("Ann Keller"), QStringLiteral("avatars/akeller.png"),
         QStringLiteral("akeller-chat-2a7e9f10")},
        {14, QStringLiteral("btremblay"), QStringLiteral("Bob Tremblay"), QStringLiteral("avatars/btremblay.png"),
         QStringLiteral("btremblay-chat-c41d8b36")},
    };
    return list;
}

// An unknown user gets an empty token.
QString DemoChatServer::chatToken(const QString &username)
{
    const DemoChatUser *user = _user(username);
    return user ? user->token : QString();
}

// The order matters: _seed picks the pictures by index, 0 and 1 for the printer and 2 to 6 for the
// lobby, and the storage routes draw each picture from its index. Add new paths at the end.
QStringList DemoChatServer::photoPaths()
{
    return {QStringLiteral("chat/photos/printer-1.png"), QStringLiteral("chat/photos/printer-2.png"),
            QStringLiteral("chat/photos/lobby-1.png"),   QStringLiteral("chat/photos/lobby-2.png"),
            QStringLiteral("chat/photos/lobby-3.png"),   QStringLiteral("chat/photos/lobby-4.png"),
            QStringLiteral("chat/photos/lobby-5.png")};
}

QString DemoChatServer::documentPath()
{
    return QStringLiteral("chat/documents/maple-leaf-quote.pdf");
}

QString DemoChatServer::voiceNotePath()
{
    return QStringLiteral("chat/audio/handover.wav");
}

// The name must match exactly, including case; null means that nobody has it, and callers must
// check for that.
const DemoChatUser *DemoChatServer::_user(const QString &username)
{
    const QList<DemoChatUser> &list = users();
    const auto found =
        std::find_if(list.cbegin(), list.cend(), [&](const DemoChatUser &user) { return user.username == username; });
    return found != list.cend() ? &*found : nullptr;
}

// The installed handlers keep a pointer to this object, so it must live as long as the server may
// receive frames. The seeded times count back from the given time, while messages sent later take
// the current clock.
DemoChatServer::DemoChatServer(StandInChatServer &server, const QDateTime &now) : _server(server)
{
    for (const DemoChatUser &user : users())
        _server.addUser(user.username, user.token);
    _seed(now);
    _installRoomEvents();
    _installMessageEvents();
    _installUserEvents();
    _installSendEvents();
    _installCreateEvents();
    _installLeaveEvents();
}

void DemoChatServer::_seed(const QDateTime &now)
{
    // The seed's times are minutes before now, so a day is 1440. For example, day + 9 * hour - 4
    // is 1440 + 540 - 4 = 1976 minutes ago, four minutes after the message at day + 9 * hour.
    constexpr int hour = 60;
    constexpr int day = 24 * hour;
    const QStringList photos = photoPaths();
    // The values follow the order of Room's fields: id, name, type, description, members, owners
    // and creation time. Members and owners are user names and must appear in users(), or their
    // records carry the id 0.
    _rooms = {
        {101,
         QStringLiteral("dana, omar"),
         QStringLiteral("direct"),
         QStringLiteral("Direct message"),
         {QStringLiteral("dana"), QStringLiteral("omar")},
         {QStringLiteral("dana")},
         now.addDays(-30)},
        {102,
         QStringLiteral("Front Desk"),
         QStringLiteral("group"),
         QStringLiteral("Reception and walk-ins"),
         {QStringLiteral("dana"), QStringLiteral("omar"), QStringLiteral("akeller"), QStringLiteral("btremblay")},
         {QStringLiteral("dana")},
         now.addDays(-60)},
        {103,
         QStringLiteral("Dispatch"),
         QStringLiteral("group"),
         QStringLiteral("Vans, parcels and pick-ups"),
         {QStringLiteral("dana"), QStringLiteral("akeller")},
         {QStringLiteral("dana")},
         now.addDays(-45)},
    };

    // The last number of a reply is the position of the answered message in this list, counted
    // from 0. Inserting or removing an entry above an answered message shifts these positions: the
    // 24 further down means the question about the docks.
    const QList<SeedMessage> direct = {
        {3 * day - 8 * hour, "omar", QStringLiteral("Morning Dana, Harbor Dental called again about the printer.")},
        {3 * day - 8 * hour - 3, "dana", QStringLiteral("The one on the third floor?")},
        {3 * day - 8 * hour - 5, "omar", QStringLiteral("Yes, it jams on every second page.")},
        {3 * day - 8 * hour - 9, "dana", QStringLiteral("Can you go over before lunch?"), {}, {}, {}, 0},
        {3 * day - 8 * hour - 11, "omar", QStringLiteral("I'll be there at 11."), {}, {}, {}, 3},
        {3 * day - 6 * hour, "omar", QStringLiteral("Here it is, the feed roller is worn."), {photos[0], photos[1]}},
        {3 * day - 6 * hour - 4, "dana", QStringLiteral("Ouch. Do we have a spare roller?")},
        {3 * day - 6 * hour - 6, "omar", QStringLiteral("One in the van, fitting it now.")},
        {3 * day - 5 * hour, "omar", QStringLiteral("Fixed, printed 50 pages without a jam.")},
        {3 * day - 5 * hour - 2, "dana", QStringLiteral("Great, I'll close the ticket.")},
        {3 * day - 3 * hour, "dana", QStringLiteral("Can you pass by Greenway tomorrow morning?")},
        {3 * day - 3 * hour - 7, "omar", QStringLiteral("Sure, what is it about?")},
        {3 * day - 3 * hour - 9, "dana", QStringLiteral("Their lobby screen stays black after the update.")},
        {3 * day - 3 * hour - 12, "omar", QStringLiteral("I'll bring the HDMI tester.")},
        {2 * day - 10 * hour, "omar", QStringLiteral("At Greenway now.")},
        {2 * day - 10 * hour - 20, "omar", QStringLiteral("The screen was on the wrong input. Fixed.")},
        {2 * day - 10 * hour - 22, "dana", QStringLiteral("😂 thank you!")},
        {2 * day - 8 * hour, "dana", QStringLiteral("Maple Leaf Logistics wants a quote for two new desks.")},
        {2 * day - 8 * hour - 3, "omar", QStringLiteral("Workstations or only the desks?")},
        {2 * day - 8 * hour - 5, "dana", QStringLiteral("Workstations, with docks and two screens each.")},
        {2 * day - 8 * hour - 8, "omar", QStringLiteral("I'll send you the parts list this afternoon.")},
        {2 * day - 4 * hour, "omar", QStringLiteral("Parts list is in the shared folder.")},
        {2 * day - 4 * hour - 6, "dana", QStringLiteral("Got it, I'll write the quote.")},
        {day + 9 * hour, "dana", QStringLiteral("Here is the quote for Maple Leaf Logistics."), {}, {documentPath()}},
        {day + 9 * hour - 4, "omar", QStringLiteral("Looks right. The docks are the USB-C ones?")},
        {day + 9 * hour - 6, "dana", QStringLiteral("Yes, the same as last year."), {}, {}, {}, 24},
        {day + 8 * hour, "omar", QStringLiteral("تم إرسال العرض إلى العميل، شكراً لك")},
        {day + 8 * hour - 2, "dana", QStringLiteral("شكراً عمر!")},
        {day + 6 * hour, "dana", QString(), {}, {}, voiceNotePath()},
        {day + 6 * hour - 10, "omar", QStringLiteral("Listened, I'll take over the Harbor visits next week.")},
        {day + 2 * hour, "omar", QStringLiteral("Leaving the office now, see you tomorrow.")},
        {day + 2 * hour - 1, "dana", QStringLiteral("See you 👋")},
        {4 * hour, "omar", QStringLiteral("Maple Leaf signed the quote 🎉🎉")},
        {4 * hour - 2, "dana", QStringLiteral("Wonderful! 🥳 I'll order the parts.")},
        {90, "omar", QStringLiteral("Parts arrive on Thursday.")},
        {45, "dana", QStringLiteral("Perfect, thanks ☕")},
    };
    const QList<SeedMessage> frontDesk = {
        {day + 10 * hour, "akeller", QStringLiteral("The welcome desk is staffed from 8 today.")},
        {day + 9 * hour,
         "btremblay",
         QStringLiteral("The new lobby layout is done, have a look."),
         {photos[2], photos[3], photos[4], photos[5], photos[6]}},
        {day + 9 * hour - 5, "omar", QStringLiteral("Much better than before!")},
        {day + 9 * hour - 8, "akeller", QStringLiteral("Can we move the plant away from the door?"), {}, {}, {}, 1},
        {26, "dana", QStringLiteral("Looks great, thanks Bob!")},
    };
    const QList<SeedMessage> dispatch = {
        {5 * hour, "akeller", QStringLiteral("Van 2 is back at the depot.")},
        {5 * hour - 3, "dana", QStringLiteral("Thanks. Please load the Greenway order next.")},
        {3 * hour, "akeller", QStringLiteral("Greenway order delivered, signed by reception."), {}, {}, {}, 1},
    };

    // Ids run on across the rooms: the 36 direct messages take 5001 to 5036, the front desk 5037
    // to 5041 and dispatch 5042 to 5044. The first message sent live gets 5045.
    qint64 nextId = 5001;
    const auto add = [&](qint64 room, const QList<SeedMessage> &seed) {
        // Holds the ids given in this room only, so that a position can be turned into an id. In
        // the front desk's list, a reply to position 1 refers to message 5038.
        QList<qint64> ids;
        for (const SeedMessage &entry : seed) {
            // An entry can only answer one that stands before it, as the id of a later one is not
            // known yet. A message that answers nothing carries a null here.
            const Json::Value replyTo = entry.replyTo >= 0 ? Json::Value(ids.at(entry.replyTo)) : Json::Value();
            _messages.append({nextId, room, QString::fromLatin1(entry.username),
                              ChatProtocol::messageContent(entry.text, entry.photos, entry.documents, entry.audio),
                              ChatProtocol::messageInformation(replyTo), now.addSecs(-60 * entry.minutesAgo)});
            ids.append(nextId++);
        }
    };
    add(101, direct);
    add(102, frontDesk);
    add(103, dispatch);
    _nextMessageId = nextId;
    // The rooms were added one after the other, so their messages are now merged by time.
    // _roomRecord depends on this order to find a room's newest message, and live messages keep it
    // by being appended. The stable sort leaves messages of the same time in their seeded order.
    std::stable_sort(_messages.begin(), _messages.end(),
                     [](const Message &a, const Message &b) { return a.createdAt < b.createdAt; });
}

// Registers a handler behind the checks that all events share, so a handler can rely on the
// sender's name and does not test the token itself.
void DemoChatServer::_handle(const QString &event, Handler handler)
{
    _server.route(event, [this, handler = std::move(handler)](const ChatFrameRecord &frame) {
        const QString session = _server.sessionTokenOf(frame.connection);
        const Json::Value token = frame.field("session_token");
        // The connection must have a session, and the frame must repeat that session's token as a
        // string. A token from another session is refused as well.
        if (session.isEmpty() || !token.is_string() || Json::toQString(token.get_string()) != session)
            return _error(QStringLiteral("Invalid session token"));
        const Json::Object json = frame.json();
        const Json::Object *data = Json::object(json, "data");
        // A frame without a "data" object reaches the handler with an empty one, so handlers look
        // up keys without testing for it first.
        return handler(Request{frame, _server.userOf(frame.connection), data ? *data : Json::Object()});
    });
}

ChatAnswer DemoChatServer::_error(const QString &message)
{
    return ChatAnswer::json(Json::Object{{"event", "error"}, {"data", text(message)}});
}

// Finds the room whose id stands under the key, which some events call "room_id" and others
// "room". An unknown room and a room the sender is not in both give null, so the answer does not
// reveal which it was. The pointer leads into _rooms and must not be used after that list changes.
const DemoChatServer::Room *DemoChatServer::_memberRoom(const Request &request, std::string_view key) const
{
    const Json::Value *value = request.data.if_contains(key);
    // A missing or non-integer id becomes -1, which no room has; the text "101" does not count as
    // the number 101.
    const qint64 id = value && value->is_int64() ? value->get_int64() : -1;
    const auto found = std::find_if(_rooms.cbegin(), _rooms.cend(), [id](const Room &room) { return room.id == id; });
    if (found == _rooms.cend() || !found->members.contains(request.username))
        return nullptr;
    return &*found;
}

// Worked out from the open connections at each call, so no status has to be kept up to date. A
// user with several connections stays online until the last one closes.
bool DemoChatServer::_isOnline(const QString &username) const
{
    const QList<int> open = _server.openConnections();
    return std::any_of(open.cbegin(), open.cend(),
                       [&](int connection) { return _server.userOf(connection) == username; });
}

Json::Object DemoChatServer::_roomRecord(const Room &room) const
{
    Json::Object record{{"id", room.id},
                        {"name", text(room.name)},
                        {"room_type", text(room.type)},
                        {"description", text(room.description)},
                        {"created_at", text(timeText(room.createdAt))}};
    // Walks from the newest message back and stops at the room's first hit. A room without
    // messages gets no "last_message_at" at all.
    for (auto message = _messages.crbegin(); message != _messages.crend(); ++message) {
        if (message->room == room.id) {
            record["last_message_at"] = text(timeText(message->createdAt));
            break;
        }
    }
    return record;
}

// The content and the information travel as encoded text, not as nested objects. "updated_at"
// repeats the creation time because no handler changes a stored message.
Json::Object DemoChatServer::_messageRecord(const Message &message) const
{
    return Json::Object{{"id", message.id},
                        {"room_id", message.room},
                        {"username", text(message.username)},
                        {"message", text(ChatProtocol::encode(message.content))},
                        {"message_information", text(ChatProtocol::encode(message.information))},
                        {"created_at", text(timeText(message.createdAt))},
                        {"updated_at", text(timeText(message.createdAt))}};
}

Json::Object DemoChatServer::_memberRecord(const QString &username) const
{
    // A name that is not in users() still gets a complete record, with the id 0, the user name as
    // its name and an empty image.
    const DemoChatUser *user = _user(username);
    return Json::Object{{"id", user ? user->id : 0},
                        {"username", text(username)},
                        {"name", text(user ? user->name : username)},
                        {"image", text(user ? user->image : QString())},
                        {"online", _isOnline(username)}};
}

Json::Array DemoChatServer::_membersOf(const Room &room) const
{
    Json::Array members;
    for (const QString &member : room.members)
        members.push_back(_memberRecord(member));
    return members;
}

// The newest page of a room's messages, or the page before the message `before`; oldest first.
Json::Array DemoChatServer::_messagesOf(qint64 room, std::optional<qint64> before) const
{
    // Collects pointers to avoid copying messages; they are used up before this method returns,
    // while _messages cannot change.
    QList<const Message *> older;
    for (const Message &message : _messages) {
        if (message.room == room && (!before || message.id < *before))
            older.append(&message);
    }
    Json::Array page;
    // The start is clamped to 0, so a room with fewer messages than a page returns all of them,
    // and one with none returns an empty array.
    for (qsizetype i = std::max<qsizetype>(0, older.size() - pageSize); i < older.size(); ++i)
        page.push_back(_messageRecord(*older[i]));
    return page;
}

void DemoChatServer::_installRoomEvents()
{
    _handle(QStringLiteral("GetRooms"), [this](const Request &request) {
        Json::Array rooms;
        for (const Room &room : std::as_const(_rooms)) {
            // Users see only the rooms they are in, so a room disappears from this list as soon as
            // they leave it.
            if (room.members.contains(request.username))
                rooms.push_back(_roomRecord(room));
        }
        return ChatAnswer::json(Json::Object{{"event", "get_rooms"}, {"data", std::move(rooms)}});
    });
    // Form A: the room at the top level, the members in "data".
    _handle(QStringLiteral("GetRoomUsers"), [this](const Request &request) {
        const Room *room = _memberRoom(request, "room_id");
        if (!room)
            return _error(QStringLiteral("Room not found"));
        return ChatAnswer::json(
            Json::Object{{"event", "room_users"}, {"room_id", room->id}, {"data", _membersOf(*room)}});
    });
    // Form B: members and owners in "data".
    _handle(QStringLiteral("GetUsersInRoom"), [this](const Request &request) {
        const Room *room = _memberRoom(request, "room");
        if (!room)
            return _error(QStringLiteral("Room not found"));
        Json::Array owners;
        for (const QString &owner : room->owners) {
            const DemoChatUser *user = _user(owner);
            owners.push_back(Json::Object{{"id", user ? user->id : 0}, {"username", text(owner)}});
        }
        return ChatAnswer::json(
            Json::Object{{"event", "room_users"},
                         {"data", Json::Object{{"users", _membersOf(*room)}, {"owners", std::move(owners)}}}});
    });
}

void DemoChatServer::_installMessageEvents()
{
    _handle(QStringLiteral("GetLastMessagesInRoom"), [this](const Request &request) {
        const Room *room = _memberRoom(request, "room");
        if (!room)
            return _error(QStringLiteral("Room not found"));
        return ChatAnswer::json(
            Json::Object{{"event", "last_messages_in_room"}, {"data", _messagesOf(room->id, std::nullopt)}});
    });
    _handle(QStringLiteral("GetPrevMessagesInRoom"), [this](const Request &request) {
        const Room *room = _memberRoom(request, "room");
        if (!room)
            return _error(QStringLiteral("Room not found"));
        const Json::Value *lastId = request.data.if_contains("last_id");
        // Without a usable "last_id" the limit is 0. All ids are above that, so the page is empty,
        // which looks to the client like the start of the history.
        const qint64 before = lastId && lastId->is_int64() ? lastId->get_int64() : 0;
        return ChatAnswer::json(
            Json::Object{{"event", "prev_messages_in_room"}, {"data", _messagesOf(room->id, before)}});
    });
}

void DemoChatServer::_installUserEvents()
{
    // Form A asks by "user_id" (a user name) and is answered with the user's id;
    // form B asks by "username" and is answered in "data".
    _handle(QStringLiteral("GetUserStatus"), [this](const Request &request) {
        // The presence of "user_id" alone selects the form, even when "username" is sent too.
        if (request.data.contains("user_id")) {
            const QString username = Json::text(request.data, "user_id");
            const DemoChatUser *user = _user(username);
            // An unknown name is sent back as it came, in place of the numeric id.
            return ChatAnswer::json(Json::Object{{"event", "user_status_response"},
                                                 {"user_id", user ? Json::Value(user->id) : text(username)},
                                                 {"status", _isOnline(username)}});
        }
        const QString username = Json::text(request.data, "username");
        return ChatAnswer::json(
            Json::Object{{"event", "user_status_response"},
                         {"data", Json::Object{{"username", text(username)}, {"status", _isOnline(username)}}}});
    });
}

// Goes through the connections and not the names, so a user with two open clients gets the frame
// on both and an offline user gets nothing. The exception is a single connection, not a user.
void DemoChatServer::_pushTo(const QStringList &usernames, const Json::Object &frame, int except)
{
    for (const int connection : _server.openConnections()) {
        if (connection != except && usernames.contains(_server.userOf(connection)))
            _server.pushJson(frame, connection);
    }
}

void DemoChatServer::_installSendEvents()
{
    // Stored, confirmed to the sender, sent to the room's members and noted to the others.
    _handle(QStringLiteral("BroadcastMessage"), [this](const Request &request) {
        const Room *room = _memberRoom(request, "room");
        if (!room)
            return _error(QStringLiteral("Room not found"));
        const std::optional<Json::Object> content = decodedObject(request.data, "message");
        const std::optional<Json::Object> information = decodedObject(request.data, "msginfo");
        // Both parts must decode before anything is stored. The refusal uses the normal response
        // event with a null id and a false status, so the client can mark its message as not sent.
        if (!content || !information)
            return ChatAnswer::json(Json::Object{{"event", "broadcast_message_response"},
                                                 {"data", Json::Object{{"msgid", nullptr}, {"status", false}}}});
        const Message message{_nextMessageId++, room->id,     request.username,
                              *content,         *information, QDateTime::currentDateTimeUtc()};
        _messages.append(message);
        // The live frame names the room "room", while the history records call it "room_id", so
        // the key is swapped.
        Json::Object record = _messageRecord(message);
        record.erase("room_id");
        record["room"] = room->id;
        // The sending connection is left out because it gets the same frame with the answer below.
        // The sender's other connections do get it here, which keeps several clients in step.
        _pushTo(room->members, Json::Object{{"event", "chat_message"}, {"data", record}}, request.frame.connection);
        const DemoChatUser *sender = _user(request.username);
        // Notifications leave out the sender by name, so none of the sender's connections is
        // notified of the own message.
        QStringList others = room->members;
        others.removeAll(request.username);
        // A message with only attachments has no text, so its notification shows a paperclip
        // instead of an empty body.
        const QString body = ChatProtocol::valueText(content->if_contains("text"));
        _pushTo(others, Json::Object{{"event", "notification"},
                                     {"data", Json::Object{{"id", text(QString::number(message.id))},
                                                           {"title", text(sender ? sender->name : request.username)},
                                                           {"body", text(body.isEmpty() ? "📎" : body)},
                                                           {"action", "open_chat"},
                                                           {"room_id", room->id},
                                                           {"room_name", text(room->name)},
                                                           {"created_at", text(timeText(message.createdAt))},
                                                           {"read_at", nullptr}}}});
        // The confirmation with the new id comes first, then the message itself, both on the
        // sending connection.
        return ChatAnswer::jsonList({Json::Object{{"event", "broadcast_message_response"},
                                                  {"data", Json::Object{{"msgid", message.id}, {"status", true}}}},
                                     Json::Object{{"event", "chat_message"}, {"data", record}}});
    });
    _handle(QStringLiteral("DeleteMessageInRoom"), [this](const Request &request) {
        const Room *room = _memberRoom(request, "room");
        const Json::Value *id = request.data.if_contains("msg_id");
        const qint64 msgId = id && id->is_int64() ? id->get_int64() : -1;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Only the author can delete a message, only in the room named by the request, and only
        // while it is younger than deletableMs. The room may be null here, so it is tested before
        // its id is read.
        const auto found = std::find_if(_messages.begin(), _messages.end(), [&](const Message &message) {
            return room && message.id == msgId && message.room == room->id && message.username == request.username &&
                   message.createdAt.msecsTo(now) < deletableMs;
        });
        const bool deleted = found != _messages.end();
        if (deleted)
            _messages.erase(found);
        // Every refusal, even for an unknown room, is answered with "success" false and not with
        // an error event. The other members are not told of a deletion.
        return ChatAnswer::json(Json::Object{{"event", "delete_messages_in_room"}, {"success", deleted}});
    });
}

void DemoChatServer::_installCreateEvents()
{
    // A new room: a direct room of two users is the one they already share,
    // else a new one; a group is always new. The sender owns what it makes.
    _handle(QStringLiteral("UpdateOrMakeRoom"), [this](const Request &request) {
        // One event serves two purposes: with a "room" it changes the members of that room,
        // without one it makes a room.
        if (request.data.contains("room"))
            return _changeMembers(request);
        const QString type = Json::text(request.data, "room_type");
        const QString name = Json::text(request.data, "name").trimmed();
        Result<QStringList> users = _usersOf(request);
        if (!users)
            return _error(users.error());
        const QStringList members = std::move(users).value();
        // The sender must be listed among the members; nobody is added silently. The list holds
        // each user once, so naming the same user twice does not reach the minimum of two.
        if (!members.contains(request.username) || members.size() < 2 || name.isEmpty())
            return _error(QStringLiteral("Invalid room request"));
        if (type != QLatin1String("direct") && type != QLatin1String("group"))
            return _error(QStringLiteral("Invalid room type"));
        if (type == QLatin1String("direct") && members.size() != 2)
            return _error(QStringLiteral("A direct room has two users"));
        const Room *room = nullptr;
        if (type == QLatin1String("direct")) {
            const auto same = std::find_if(_rooms.cbegin(), _rooms.cend(), [&](const Room &existing) {
                // The order of the two names does not matter. A request by omar for himself and
                // dana finds room 101 and gets its stored name and description back, not the ones
                // he sent.
                return existing.type == type && existing.members.size() == 2 &&
                       existing.members.contains(members.at(0)) && existing.members.contains(members.at(1));
            });
            if (same != _rooms.cend())
                room = &*same;
        }
        if (!room) {
            // The new id is one above the highest in use, so the first room made after the seed
            // gets 104. Starting at 100 gives 101 if there were no rooms.
            qint64 id = 100;
            for (const Room &existing : std::as_const(_rooms))
                id = std::max(id, existing.id);
            _rooms.append(Room{id + 1,
                               name,
                               type,
                               Json::text(request.data, "description"),
                               members,
                               {request.username},
                               QDateTime::currentDateTimeUtc()});
            // The pointer is taken after the append, which may have moved the rooms.
            room = &_rooms.last();
            // The frame only says that a room was made and carries no data about it. Reusing a
            // direct room pushes nothing.
            _pushTo(members, Json::Object{{"event", "room_created"}});
        }
        return ChatAnswer::json(Json::Object{
            {"event", "update_or_make_room"},
            {"data",
             Json::Object{{"room", room->id}, {"name", text(room->name)}, {"description", text(room->description)}}}});
    });
}

// The request's "users", each once; refused when one is not a demo user.
Result<QStringList> DemoChatServer::_usersOf(const Request &request)
{
    QStringList members;
    // A missing "users" array gives an empty list and no error; both callers refuse that
    // themselves.
    if (const Json::Array *users = Json::array(request.data, "users")) {
        for (const Json::Value &user : *users) {
            const QString username = ChatProtocol::valueText(&user);
            if (!_user(username))
                return Error{QStringLiteral("Unknown user: ") + username};
            if (!members.contains(username))
                members.append(username);
        }
    }
    return members;
}

// The complete new member list of a room, sent by one of its owners; owners
// who are no longer members are no longer owners.
ChatAnswer DemoChatServer::_changeMembers(const Request &request)
{
    // A member who is not an owner gets the same answer as for a room that does not exist.
    const Room *found = _memberRoom(request, "room");
    if (!found || !found->owners.contains(request.username))
        return _error(QStringLiteral("Room not found"));
    // _memberRoom returns a constant pointer, so its position in the list is used to get the room
    // for writing. From here on only the reference is used, as the write access may have copied
    // the list.
    Room &room = _rooms[found - _rooms.constData()];
    Result<QStringList> users = _usersOf(request);
    if (!users)
        return _error(users.error());
    // Everything is checked before the room is touched, so a refused request leaves its members
    // and owners as they were.
    const QStringList members = std::move(users).value();
    if (members.isEmpty())
        return _error(QStringLiteral("Invalid room request"));
    // The list replaces the old members and is not merged with them: anyone not named is out, the
    // sender included. If no owner is named, the room is left without one, and later member
    // changes are refused.
    room.members = members;
    room.owners.erase(std::remove_if(room.owners.begin(), room.owners.end(),
                                     [&](const QString &owner) { return !members.contains(owner); }),
                      room.owners.end());
    return ChatAnswer::json(Json::Object{
        {"event", "update_or_make_room"},
        {"data", Json::Object{{"room", room.id}, {"name", text(room.name)}, {"description", text(room.description)}}}});
}

void DemoChatServer::_installLeaveEvents()
{
    // The sender leaves the room and no longer owns it; nothing is answered.
    _handle(QStringLiteral("LeaveRoom"), [this](const Request &request) {
        const Room *found = _memberRoom(request, "room");
        if (!found)
            return _error(QStringLiteral("Room not found"));
        Room &room = _rooms[found - _rooms.constData()];
        // The room and its messages stay even when the last member leaves, so its id is not given
        // out again. A second request to leave gets the error, as the sender is no longer a
        // member.
        room.members.removeAll(request.username);
        room.owners.removeAll(request.username);
        return ChatAnswer::none();
    });
}
