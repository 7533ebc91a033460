/*
 * Drives the chat room list over a shared WebSocket: it signs on, fetches the rooms, then asks for
 * their last messages one room at a time. _connect reads the stored user, opens the socket and
 * registers 500 ms later; the success frame brings the session token that _getRooms needs. Replies
 * come in through _handleWebSocketMessage, and a room being asked about also has a listener of its
 * own. _waitingRoomId and _isWaitingForResponse keep those requests in single file. State changes
 * emit changed, which rebuilds the page, and the coroutines check a QPointer before they touch the
 * page again after waiting.
 */
#include "modules/chatV2/chat_list_screen.h"

#include "Api/get_list_api.h"
#include "modules/chatV2/chat_create_screen.h"
#include "modules/chatV2/chat_feedback.h"
#include "modules/chatV2/chat_logging.h"
#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/web_socket_manager.h"
#include "shared/components/navigation.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

const QString chatListKey = QStringLiteral("chat_list");
// The room id follows, so room 42 listens under last_msg_42; the destructor builds the same keys
// to take the listeners away.
const QString lastMessagesKeyPrefix = QStringLiteral("last_msg_");
const QString sessionTokenKey = QStringLiteral("chat_session_token");
constexpr int maxReconnectAttempts = 5;

// The room's "id" as text; empty when it has none.
QString roomIdOf(const Json::Value &room)
{
    // An entry that is not an object gets an empty id too, which keeps it out of the message queue
    // and out of the room count.
    const Json::Object *record = room.if_object();
    return record ? ChatProtocol::valueText(record->if_contains("id")) : QString();
}

// A value that is there and not null.
const Json::Value *present(const Json::Object &object, std::string_view key)
{
    const Json::Value *value = object.if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

bool isRegistrationSuccess(const QString &event)
{
    // Accepts longer names such as user_register_success. Both words must occur as written, so
    // registration_success does not match.
    return event.contains(QLatin1String("register")) && event.contains(QLatin1String("success"));
}

} // namespace

ChatListScreen::ChatListScreen(QWidget *parent) : ChatListScreen(TimerSource::system(), parent) {}

ChatListScreen::ChatListScreen(TimerSource &timers, QWidget *parent)
    : TitledPage(QStringLiteral("Chats"), parent), _timers(timers), _webSocketManager(WebSocketManager::instance()),
      _steps(timers)
{
    const Json::Value filter = CacheHelper::getData(QStringLiteral("chatsFiltered"));
    _filterName = filter.is_string() ? Json::toQString(filter.get_string()) : QStringLiteral("all");
    _initializeAnimations();
    build();
    connect(this, &ChatListScreen::changed, this, &ChatListScreen::build);
    connect(&_webSocketManager, &WebSocketManager::unseenCountsChanged, this, &ChatListScreen::changed);
    // The listener goes in before the connection check, because that check may send the room
    // request straight away.
    _addChatListListener();
    _checkConnectionAndConnect();
    _loadCurrentUsername();
    _loadRoomLists();
}

ChatListScreen::~ChatListScreen()
{
    // The page's parts go after the state they are drawn from.
    disconnect(this, &ChatListScreen::changed, this, &ChatListScreen::build);
    // The manager is shared and can outlive the page, so the page takes back its own listener and
    // those of its rooms.
    _webSocketManager.removeListener(chatListKey);
    QStringList removed;
    for (const Json::Value &room : std::as_const(_rooms)) {
        const QString id = roomIdOf(room);
        if (id.isEmpty())
            continue;
        const QString key = lastMessagesKeyPrefix + id;
        qCDebug(lcChat).noquote() << QStringLiteral("Removing listener: ") + key;
        _webSocketManager.removeListener(key);
        removed.append(id);
    }
    // The room waited for may have left the room list meanwhile.
    if (_waitingRoomId && !removed.contains(*_waitingRoomId))
        _webSocketManager.removeListener(lastMessagesKeyPrefix + *_waitingRoomId);
}

void ChatListScreen::_initializeAnimations()
{
    _fadeController = new QVariantAnimation(this);
    _fadeController->setDuration(600);
    _fadeController->setStartValue(0.0);
    _fadeController->setEndValue(1.0);
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    _fadeController->setEasingCurve(easeInOut);
    // Each step of the fade emits changed, so the page is rebuilt throughout these 600 ms.
    connect(_fadeController, &QVariantAnimation::valueChanged, this, &ChatListScreen::changed);
}

// Once: a fade-in that ran stays at its end.
void ChatListScreen::_startFadeIn()
{
    // A finished animation is Stopped as well; its current time is what tells it from one that has
    // not run yet.
    if (_fadeController->state() == QAbstractAnimation::Stopped &&
        _fadeController->currentTime() < _fadeController->duration())
        _fadeController->start();
}

void ChatListScreen::_addChatListListener()
{
    _webSocketManager.addListener(chatListKey, [self = QPointer<ChatListScreen>(this)](const Json::Object &frame) {
        if (self)
            self->_handleWebSocketMessage(frame);
        return Status();
    });
}

QCoro::Task<> ChatListScreen::_loadCurrentUsername()
{
    const QPointer<ChatListScreen> self(this);
    const Json::Value authUser = co_await HiveService::readData(QStringLiteral("authUser"));
    if (!self)
        co_return;
    const std::optional<ChatProtocol::ChatUser> user = ChatProtocol::ChatUser::fromAuthUser(authUser);
    // Without a stored user the name is empty, and _handleRegisterError then does not register
    // again.
    _currentUsername = user ? user->username : QString();
}

void ChatListScreen::_checkConnectionAndConnect()
{
    const Json::Value stored = CacheHelper::getData(sessionTokenKey);
    _sessionToken = stored.is_string() ? std::optional<QString>(Json::toQString(stored.get_string())) : std::nullopt;
    // With the shared connection up and a token stored, the page skips the sign-on and asks for
    // the rooms at once. A missing token or a closed connection takes the full path through
    // _connect.
    if (_webSocketManager.connectionState() == ConnectionState::connected && _sessionToken) {
        _isLoading = false;
        emit changed();
        _startFadeIn();
        _getRooms();
        return;
    }
    _connect();
}

QCoro::Task<> ChatListScreen::_connect()
{
    const QPointer<ChatListScreen> self(this);
    _isLoading = true;
    _errorMessage.reset();
    emit changed();

    const Json::Value authUser = co_await HiveService::readData(QStringLiteral("authUser"));
    if (!self)
        co_return;
    const std::optional<ChatProtocol::ChatUser> user = ChatProtocol::ChatUser::fromAuthUser(authUser);
    if (!user) {
        _connectFailed(QStringLiteral("User authentication data not found"));
        co_return;
    }
    // Name and token are kept as members because later register frames, sent by timers, are built
    // from them without reading the stored user again.
    _currentUsername = user->username;
    _chatToken = user->token;
    if (!user->hasCredentials()) {
        _connectFailed(QStringLiteral("Invalid user credentials"));
        co_return;
    }
    const QString url = ChatProtocol::endpointAddress(*user);
    co_await _webSocketManager.connect(url);
    if (!self)
        co_return;
    // The answer to the register frame arrives through a listener, so the page puts its own back
    // if the manager has none by now.
    if (!_webSocketManager.hasListener())
        _addChatListListener();
    // The state is looked at only after this pause, so a connection that failed or dropped right
    // away is reported by _registerAfterConnect.
    _later(500ms, [this] { _registerAfterConnect(); });
}

QCoro::Task<> ChatListScreen::_registerAfterConnect()
{
    const QPointer<ChatListScreen> self(this);
    if (_webSocketManager.connectionState() != ConnectionState::connected) {
        _connectFailed(QStringLiteral("WebSocket connection lost after connect"));
        co_return;
    }
    Json::Object frame = ChatProtocol::registerFrame(_currentUsername, _chatToken);
    const Status sent = co_await _webSocketManager.send(std::move(frame));
    if (!self)
        co_return;
    if (!sent) {
        _connectFailed(sent.error());
        co_return;
    }
    // Without a token after 5 s the register frame is sent once more on the same connection;
    // without one after 15 s the page connects anew. _handleRegistrationSuccess drops both timers.
    _registerTimer = _timers.startSingleShot(5s, [this] {
        if (!_sessionToken && _webSocketManager.connectionState() == ConnectionState::connected)
            _sendRegister();
    });
    _registrationTimeout = _timers.startSingleShot(15s, [this] {
        if (!_sessionToken)
            _scheduleReconnect();
    });
    // Sending the frame is enough to start the back-off over, so the next reconnect waits 2 s
    // again.
    _reconnectAttempts = 0;
}

// Every failure that reaches this text is one of the page's own or of the
// connection manager's writes; none of them names the address.
void ChatListScreen::_connectFailed(const QString &description)
{
    // Keeps what follows the last colon: "Socket error: Host not found" is shown as "Connection
    // failed: Host not found". A text without a colon is kept whole.
    _errorMessage = QStringLiteral("Connection failed: ") + description.section(QLatin1Char(':'), -1).trimmed();
    _isLoading = false;
    emit changed();
    // Comes last because, once the attempts are used up, it replaces the message set above with
    // its final one.
    _scheduleReconnect();
}

void ChatListScreen::_scheduleReconnect()
{
    if (_reconnectAttempts < maxReconnectAttempts) {
        // The shift doubles the wait and the clamp caps it: attempts 0 to 4 wait 2, 4, 8, 16 and
        // 30 s, the last being 32 before the cap.
        const auto delay = std::chrono::seconds(std::clamp(2 << _reconnectAttempts, 2, 30));
        _reconnectTimer = _timers.startSingleShot(delay, [this] {
            // Counted when the timer fires, not when it is set, so several failures during one
            // wait use up a single attempt.
            ++_reconnectAttempts;
            _connect();
        });
        return;
    }
    _errorMessage = QStringLiteral("Connection failed after multiple attempts");
    _isLoading = false;
    emit changed();
}

void ChatListScreen::_sendRegister()
{
    _send(ChatProtocol::registerFrame(_currentUsername, _chatToken));
}

void ChatListScreen::_send(Json::Object frame)
{
    _webSocketManager.send(std::move(frame));
}

void ChatListScreen::_handleRegistrationSuccess(const Json::Object &frame)
{
    const Json::Value *data = present(frame, "data");
    // A success frame without data leaves the token unset and nothing stored, and _getRooms then
    // reports that there is no connection.
    const std::optional<QString> token = data ? std::optional<QString>(ChatProtocol::valueText(data)) : std::nullopt;
    if (token)
        CacheHelper::saveData(sessionTokenKey, Json::fromQString(*token));
    _registerTimer.reset();
    _registrationTimeout.reset();
    // Must be set before _getRooms and _getClients, whose requests to the server carry the token.
    _sessionToken = token;
    _isLoading = false;
    emit changed();
    _startFadeIn();
    _getRooms();
    _getClients();
}

void ChatListScreen::_handleWebSocketMessage(const Json::Object &frame)
{
    // Names are compared in lower case, so Register_Success and register_success take the same
    // branch.
    const QString event = ChatProtocol::eventOf(frame).toLower();
    const Json::Value *data = present(frame, "data");
    const Json::Array *list = data ? data->if_array() : nullptr;

    if (event == QLatin1String("register_success")) {
        _handleRegistrationSuccess(frame);
    } else if (event == QLatin1String("get_rooms")) {
        if (!list)
            return;
        _rooms = *list;
        _processedRooms = 0;
        // An empty list ends the loading here, since no room follows whose answer could end it.
        _isLoading = !_rooms.empty();
        emit changed();
        if (!_rooms.empty())
            _getLastMessagesForRooms();
    } else if (event == QLatin1String("last_messages_in_room")) {
        // The room id is read from the first message, so an empty list cannot be matched to a room
        // here. The listener that _processNextRoomInQueue adds knows its room and handles that
        // case.
        if (!list || list->empty())
            return;
        const Json::Object *first = list->front().if_object();
        const QString roomId = first ? ChatProtocol::valueText(first->if_contains("room_id")) : QString();
        if (!roomId.isEmpty())
            _handleLastMessagesForRoom(*data, roomId);
    } else if (event == QLatin1String("chat_message")) {
        const Json::Object *message = data ? data->if_object() : nullptr;
        const Json::Value *room = message ? present(*message, "room") : nullptr;
        if (!room)
            return;
        // A pushed message becomes the room's summary without its time being compared with the one
        // already held.
        _setLastMessage(ChatProtocol::valueText(room), _parseMessage(*message));
        emit changed();
    } else if (event == QLatin1String("broadcast_message_response")) {
        // The response is not searched for a room, so the last messages of the whole list are
        // asked for again.
        if (data)
            _getLastMessagesForRooms();
    } else if (event == QLatin1String("room_created")) {
        _showSnackBar(QStringLiteral("Room created successfully!"));
        _getRooms();
    } else if (event == QLatin1String("update_or_make_room")) {
        _openCreatedRoom(data);
    } else if (event == QLatin1String("room_users")) {
        _handleRoomUsers(frame);
    } else if (event == QLatin1String("connection_lost")) {
        _scheduleReconnect();
    } else if (event == QLatin1String("register_error")) {
        _handleRegisterError(data);
    } else if (event == QLatin1String("error")) {
        // Only the message changes; the token, the loading state and the connection stay as they
        // are.
        _errorMessage = data ? ChatProtocol::valueText(data) : QStringLiteral("Unknown error");
        emit changed();
    } else if (isRegistrationSuccess(event)) {
        // Checked after the exact names, so the loose match only gets events that no branch above
        // has taken.
        _handleRegistrationSuccess(frame);
    }
    // user_status_response and any other event leave the list as it is.
}

void ChatListScreen::_handleRegisterError(const Json::Value *data)
{
    // With the token gone, _getRooms, _getUserStatus and _getRoomUsers send nothing until a
    // registration succeeds.
    _sessionToken.reset();
    _errorMessage = QStringLiteral("Registration failed: ") +
                    (data ? ChatProtocol::valueText(data) : QStringLiteral("Registration failed"));
    emit changed();
    // Registers again on the same connection after 3 s; this does not count as a reconnect
    // attempt.
    _later(3s, [this] {
        if (!_currentUsername.isEmpty() && !_chatToken.isEmpty())
            _sendRegister();
    });
}

// Only the room the Contacts tab waits for opens here: the new-channel page
// opens its own, and a member change opens nothing.
void ChatListScreen::_openCreatedRoom(const Json::Value *data)
{
    if (!_contacts || !_contacts->busy())
        return;
    const Json::Object *room = data ? data->if_object() : nullptr;
    if (!room)
        return;
    // Here "room" holds the id itself, and without one there is nothing to open.
    const QString roomId = ChatProtocol::valueText(room->if_contains("room"));
    if (roomId.isEmpty())
        return;
    const Json::Value *name = present(*room, "name");
    const QString roomName = name ? ChatProtocol::valueText(name) : QStringLiteral("Chat");
    // Ends the wait before the new page covers the tab, so the user does not come back to a tab
    // that is still waiting.
    _contacts->endRoomWait();
    _showSnackBar(QStringLiteral("Chat created! Opening..."));
    navigateTo(this, new ChatScreen(_timers, {}, roomId, roomName, QString(), _currentUsername,
                                    _sessionToken.value_or(QString()),
                                    ChatProtocol::valueText(room->if_contains("description"))));
}

void ChatListScreen::_getRooms()
{
    // Both the connection and the token are needed. Nothing is cleared before this check, so a
    // refused call leaves the list on screen untouched.
    if (_webSocketManager.connectionState() != ConnectionState::connected || !_sessionToken) {
        _showSnackBar(QStringLiteral("Not connected to server"), true);
        return;
    }
    _isLoading = true;
    _processedRooms = 0;
    _lastMessages.clear();
    _lastMessageTimes.clear();
    emit changed();
    _send(ChatProtocol::getRooms(*_sessionToken));
}

QCoro::Task<> ChatListScreen::_getClients()
{
    const QPointer<ChatListScreen> self(this);
    Json::Array clients = co_await GetListApi::getChatClients(nullptr);
    // The clients are stored even if the page has gone meanwhile, since this needs none of its
    // members; self is checked before the first one is touched.
    co_await HiveService::writeData(QStringLiteral("clients"), clients);
    if (!self || clients.empty())
        co_return;
    _clients = std::move(clients);
    emit changed();
    QStringList usernames;
    for (const Json::Value &client : std::as_const(_clients)) {
        const Json::Object *partner = client.if_object();
        const QString username = partner ? ChatProtocol::valueText(partner->if_contains("username")) : QString();
        if (!username.isEmpty())
            usernames.append(username);
    }
    // The names travel as a copy, so a later change to _clients does not affect the round that is
    // waiting.
    _later(500ms, [this, usernames] { _askPartnerStatuses(usernames); });
}

// One partner now, the next 100 ms later.
void ChatListScreen::_askPartnerStatuses(QStringList usernames)
{
    if (usernames.isEmpty())
        return;
    // The list is a parameter and each step shortens its own copy: for a, b and c the requests go
    // out at about 0, 100 and 200 ms.
    _getUserStatus(usernames.takeFirst());
    if (!usernames.isEmpty())
        _later(100ms, [this, usernames] { _askPartnerStatuses(usernames); });
}

void ChatListScreen::_getUserStatus(const QString &username)
{
    if (!_sessionToken || username.isEmpty())
        return;
    _send(ChatProtocol::getPartnerStatus(*_sessionToken, username));
}

void ChatListScreen::_showSnackBar(const QString &text, bool isError)
{
    ChatFeedback::showSnackBar(this, text, isError);
}

int ChatListScreen::_roomsWithId() const
{
    // Only rooms with an id are queued, so only they may count towards completion: of three
    // entries with one lacking an id, two answers are expected.
    return int(
        std::count_if(_rooms.begin(), _rooms.end(), [](const Json::Value &room) { return !roomIdOf(room).isEmpty(); }));
}

void ChatListScreen::_getLastMessagesForRooms()
{
    _lastMessageQueue.clear();
    _processedRooms = 0;
    _isLoading = true;
    emit changed();
    for (const Json::Value &room : std::as_const(_rooms)) {
        const QString id = roomIdOf(room);
        if (!id.isEmpty())
            _lastMessageQueue.append(id);
    }
    _processNextRoomInQueue();
}

void ChatListScreen::_processNextRoomInQueue()
{
    // Also reached when no room has an id; 0 processed then equals 0 expected and the loading
    // ends.
    if (_lastMessageQueue.isEmpty()) {
        _checkLoadingComplete();
        return;
    }
    // One request at a time. The answer, or the 3 s timeout standing in for it, clears the flag
    // and calls this method again.
    if (_isWaitingForResponse)
        return;
    _isWaitingForResponse = true;
    const QString roomId = _lastMessageQueue.takeFirst();
    _waitingRoomId = roomId;
    const QString key = lastMessagesKeyPrefix + roomId;
    // Removed first, so that the key holds only the handler added below.
    _webSocketManager.removeListener(key);
    _webSocketManager.addListener(key, [self = QPointer<ChatListScreen>(this), roomId](const Json::Object &frame) {
        if (self && ChatProtocol::eventOf(frame).toLower() == QLatin1String("last_messages_in_room")) {
            // A missing data field is passed on as null, which still counts the room as answered
            // but gives it no summary.
            const Json::Value *data = frame.if_contains("data");
            self->_handleLastMessagesForRoom(data ? *data : Json::Value(), roomId);
        }
        return Status();
    });
    _send(ChatProtocol::getLastMessagesInRoom(_sessionToken.value_or(QString()), roomId));
    // Goes out alongside, but the queue does not wait for it; the answer comes in through
    // _handleRoomUsers.
    _getRoomUsers(roomId);
    // Silence for 3 s is treated as an empty answer, so one quiet room cannot hold up the rest.
    // Once the room has been answered _waitingRoomId no longer matches and the timer does nothing.
    _roomTimeout = _timers.startSingleShot(3s, [this, roomId] {
        if (_waitingRoomId == roomId)
            _handleLastMessagesForRoom(Json::Array(), roomId);
    });
}

void ChatListScreen::_handleLastMessagesForRoom(const Json::Value &data, const QString &roomId)
{
    const Json::Array *messages = data.if_array();
    // Looks at every message, so the order they arrive in does not matter. With times 100, 300 and
    // 300 the second wins, because only a later time replaces the best so far. It reads through
    // messages and may only be called when that is not null.
    const auto newest = [messages]() -> const Json::Object * {
        const Json::Object *best = nullptr;
        qint64 bestTime = 0;
        for (const Json::Value &item : *messages) {
            const Json::Object *message = item.if_object();
            if (!message)
                return nullptr; // not a list of messages: nothing to summarise
            const qint64 time = _getMessageTimestamp(*message);
            if (!best || time > bestTime) {
                best = message;
                bestTime = time;
            }
        }
        return best;
    };

    // A reply can reach this method both from the page's listener and from the room's own. The
    // first call clears _waitingRoomId, so a second one ends up here and does not count the room
    // twice.
    if (_waitingRoomId != roomId) {
        // An answer this run did not ask for only refreshes that room's tile.
        if (messages && !messages->empty()) {
            if (const Json::Object *message = newest()) {
                _setLastMessage(roomId, _parseMessage(*message));
                emit changed();
            }
        }
        return;
    }
    _webSocketManager.removeListener(lastMessagesKeyPrefix + roomId);
    _isWaitingForResponse = false;
    _waitingRoomId.reset();
    if (messages && !messages->empty()) {
        if (const Json::Object *message = newest())
            _setLastMessage(roomId, _parseMessage(*message));
    }
    // Counts rooms without messages and those that timed out too; otherwise the total in
    // _checkLoadingComplete could not be reached.
    ++_processedRooms;
    emit changed();
    _later(100ms, [this] { _processNextRoomInQueue(); });
}

void ChatListScreen::_checkLoadingComplete()
{
    const int rooms = _roomsWithId();
    if (_processedRooms == rooms && _lastMessageQueue.isEmpty()) {
        _isLoading = false;
        emit changed();
        _later(500ms, [this] {
            _isLoading = false;
            emit changed();
        });
    } else if (_isLoading && _lastMessageQueue.isEmpty() && _processedRooms < rooms) {
        // The queue ran out with fewer answers than rooms, so the whole round starts again after 2
        // s.
        _later(2s, [this] { _getLastMessagesForRooms(); });
    }
}

void ChatListScreen::_getRoomUsers(const QString &roomId)
{
    if (!_sessionToken || roomId.isEmpty())
        return;
    _send(ChatProtocol::getRoomUsers(*_sessionToken, roomId));
}

void ChatListScreen::_handleRoomUsers(const Json::Object &frame)
{
    // This id sits on the frame itself, beside data, and not inside the entries as it does for
    // last messages.
    const QString roomId = ChatProtocol::valueText(frame.if_contains("room_id"));
    if (roomId.isEmpty())
        return;
    const Json::Value *data = frame.if_contains("data");
    if (!data || !data->is_array())
        return;
    _roomUsers.insert(roomId, data->get_array());
    emit changed();
}

ChatMessageSummary ChatListScreen::_parseMessage(const Json::Object &message)
{
    ChatMessageSummary summary;
    const Json::Value *username = present(message, "username");
    summary.username = username ? ChatProtocol::valueText(username) : QStringLiteral("Unknown");
    summary.message = _decodeMessage(message.if_contains("message"));
    summary.createdAt = _getMessageTimestamp(message);
    const Json::Value *information = message.if_contains("message_information");
    // The information is optional base64 text holding a JSON object. If any step of the decoding
    // fails both fields stay unset, and the summary keeps its name, text and time.
    if (information && information->is_string() && !information->get_string().empty()) {
        const std::optional<QByteArray> bytes =
            ChatProtocol::decodeBase64Utf8(Json::toQString(information->get_string()));
        std::optional<Json::Value> parsed = bytes ? Json::parse(*bytes) : std::nullopt;
        if (parsed && parsed->is_object()) {
            summary.messageInformation = std::move(parsed->get_object());
            // Read from the summary, because the parsed value has just been moved from.
            if (const Json::Value *replyTo = present(*summary.messageInformation, "reply_to"))
                summary.replyTo = *replyTo;
        }
    }
    return summary;
}

void ChatListScreen::_setLastMessage(const QString &roomId, const ChatMessageSummary &summary)
{
    // The times are kept apart from the summaries, and both are written here so that they agree
    // for a room.
    _lastMessageTimes.set(roomId, summary.createdAt);
    _lastMessages.insert(roomId, summary);
}

qint64 ChatListScreen::_getMessageTimestamp(const Json::Object &message)
{
    const Json::Value *createdAt = message.if_contains("created_at");
    const std::optional<qint64> millis = createdAt ? ChatProtocol::timeMillis(*createdAt) : std::nullopt;
    // A missing or unreadable time counts as now, so such a message ranks as newer than dated ones
    // from the past.
    return millis ? *millis : QDateTime::currentMSecsSinceEpoch();
}

QString ChatListScreen::_decodeMessage(const Json::Value *raw)
{
    if (!raw || raw->is_null())
        return {};
    const QString rawText = ChatProtocol::valueText(raw);
    const std::optional<QByteArray> bytes = ChatProtocol::decodeBase64Utf8(rawText);
    // Text that does not decode is taken to be plain and shown as it came.
    if (!bytes)
        return rawText;
    const QString decoded = QString::fromUtf8(*bytes);
    const std::optional<Json::Value> parsed = Json::parse(*bytes);
    // Decoded text that is not a JSON object is the message itself: SGk= decodes to Hi and is
    // shown as Hi.
    if (!parsed || !parsed->is_object())
        return decoded;
    const Json::Object &content = parsed->get_object();
    const Json::Value *text = content.if_contains("text");
    if (text && !text->is_string())
        return decoded;
    QString preview = text ? Json::toQString(text->get_string()) : QString();
    const auto append = [&preview](const QString &label) {
        if (!preview.isEmpty())
            preview += QLatin1Char(' ');
        preview += label;
    };
    // Labels follow the text, separated by a space: an object with the text "Hi" and a photo gives
    // "Hi 📷 Photo", and one with only an audio entry gives "🎵 Voice message".
    if (present(content, "photo"))
        append(QStringLiteral("📷 Photo"));
    if (present(content, "document"))
        append(QStringLiteral("📄 Document"));
    if (present(content, "audio"))
        append(QStringLiteral("🎵 Voice message"));
    // Reached with nothing to show when the object has no text, or an empty one, and none of the
    // three attachments.
    return preview.isEmpty() ? QStringLiteral("Media message") : preview;
}

void ChatListScreen::_later(std::chrono::milliseconds delay, std::function<void()> step)
{
    // Callers pass lambdas that capture a bare this, so their steps go through _steps, which
    // belongs to the page.
    _steps.later(delay, std::move(step));
}
