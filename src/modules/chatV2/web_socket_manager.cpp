/*
 * Keeps one chat WebSocket open and hands its frames to listeners registered by key. _open makes a
 * fresh channel, frames leave through send and _sendInternal, and incoming text goes through
 * _handleRawMessage to _routeMessage, which picks the listeners by event name. Errors, closings
 * and missed ping answers meet in _cleanupAndReconnect, which drops the channel and schedules
 * another attempt; once that succeeds the user is registered again. _generation tells a waiting
 * coroutine whether its connection is still the current one, and _endSession clears the
 * connection, the listeners and the unseen counts.
 */
#include "modules/chatV2/web_socket_manager.h"

#include "modules/chatV2/chat_logging.h"
#include "modules/chatV2/chat_protocol.h"
#include "modules/notification/services/local_notification_service.h"
#include "modules/notification/stored_notifications.h"
#include "platform/app_session.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"

#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <numeric>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds pingPeriod = 30s;
// Shorter than the ping period, so the answer to one ping is settled before the next ping goes
// out.
constexpr std::chrono::milliseconds pongWait = 10s;
constexpr int maxReconnectAttempts = 10;

const QString sessionTokenKey = QStringLiteral("chat_session_token");
const QString chatListKey = QStringLiteral("chat_list");
const QString chatCreateKey = QStringLiteral("chat_create");
const QString chatListUsersKey = QStringLiteral("chat_list_users");
const QString roomKeyPrefix = QStringLiteral("chat_");

// Returns a reference to the pointer so that callers can assign it as well as read it. It stays
// null unless setInstanceForTesting sets it.
WebSocketManager *&installed()
{
    static WebSocketManager *manager = nullptr;
    return manager;
}

// 2, 4, 8 and 16 s, then 30 s.
std::chrono::seconds reconnectDelay(int attempts)
{
    // The shift is capped before the clamp, so a large count cannot overflow: 3 attempts give 2 <<
    // 3 = 16, 4 give 32, which is cut to 30.
    return std::chrono::seconds(std::clamp(2 << std::min(attempts, 5), 2, 30));
}

// At once after the first refusal in a row, then 2, 4, 8, 16 and 30 s.
std::chrono::seconds registerDelay(int refusals)
{
    if (refusals <= 1)
        return 0s;
    // The first refusal has already been answered without a pause, so the second starts the
    // series: 2 << 0 = 2 s, and the sixth gives 32, cut to 30.
    return std::chrono::seconds(std::clamp(2 << std::min(refusals - 2, 5), 2, 30));
}

// The screen of one room listens under "chat_" and the room id.
bool isRoomKey(const QString &key)
{
    // The list, create and user list keys begin with the same prefix and must be ruled out by
    // name. A new fixed key starting with "chat_" has to be added here, or it would be taken for a
    // room.
    return key.startsWith(roomKeyPrefix) && key != chatListKey && key != chatCreateKey && key != chatListUsersKey;
}

} // namespace

QString connectionStateText(ConnectionState state)
{
    switch (state) {
    case ConnectionState::closed: return QStringLiteral("ConnectionState.closed");
    case ConnectionState::connecting: return QStringLiteral("ConnectionState.connecting");
    case ConnectionState::connected: return QStringLiteral("ConnectionState.connected");
    case ConnectionState::error: return QStringLiteral("ConnectionState.error");
    }
    return {};
}

WebSocketManager::WebSocketManager(TimerSource &timers, QObject *parent) : QObject(parent), _timers(timers)
{
    // The end of the app's session also ends the chat connection, so the next user does not
    // inherit listeners, counts or tokens.
    QObject::connect(&AppSession::instance(), &AppSession::sessionEnded, this, &WebSocketManager::_endSession);
}

WebSocketManager::~WebSocketManager()
{
    // A manager installed for a test takes itself out, so that instance() does not return a
    // dangling pointer.
    if (installed() == this)
        installed() = nullptr;
}

WebSocketManager &WebSocketManager::instance()
{
    if (WebSocketManager *manager = installed())
        return *manager;
    static WebSocketManager manager;
    return manager;
}

void WebSocketManager::setInstanceForTesting(WebSocketManager *manager)
{
    installed() = manager;
}

// Does not suspend: by the time it returns, _open has run and the state tells whether the attempt
// was accepted. The handshake may still be under way then.
QCoro::Task<> WebSocketManager::connect(QString url)
{
    // A connection asked for now replaces a reconnect that waits.
    _stopReconnecting();
    _open(url);
    co_return;
}

void WebSocketManager::_open(const QString &url)
{
    // The address is kept even when it is refused below, since reconnect attempts and send read it
    // from here.
    _currentUrl = url;
    _setState(ConnectionState::connecting);
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty() || !address.scheme().startsWith(QLatin1String("ws"))) {
        _handleConnectionError(QStringLiteral("Invalid WebSocket URL format"));
        return;
    }
    // The old channel goes first, together with its held frames and any registration that waits,
    // so nothing meant for it reaches the new one.
    _cleanupExistingStreams();
    ++_generation;
    auto *channel = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    _channel = channel;
    _reconnectAttempts = 0;
    QObject::connect(channel, &QWebSocket::textMessageReceived, this, &WebSocketManager::_handleRawMessage);
    QObject::connect(channel, &QWebSocket::binaryMessageReceived, this,
                     [](const QByteArray &) { qCDebug(lcChat) << "Binary frame dropped"; });
    QObject::connect(channel, &QWebSocket::connected, this, &WebSocketManager::_flushHeldFrames);
    QObject::connect(channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, channel](QAbstractSocket::SocketError) {
                         // A channel that has been replaced or given up may still report;
                         // comparing it with the current one keeps such a late signal from tearing
                         // down its successor.
                         if (channel == _channel)
                             _handleConnectionError(channel->errorString());
                     });
    QObject::connect(channel, &QWebSocket::disconnected, this, [this, channel] {
        if (channel == _channel)
            _handleConnectionClosed();
    });
    qCInfo(lcChat).noquote() << "Connecting to" << ChatProtocol::addressForDisplay(url);
    channel->open(address);
    // Handling an error inside open() clears _channel, so the comparison shows that the attempt is
    // already over. Going on would mark a dropped channel as connected and start pinging.
    if (channel != _channel)
        return; // refused at once; handled as a connection failure
    // The opening handshake completes in the background; frames written
    // before then wait for it.
    _setState(ConnectionState::connected);
    _startPingPong();
}

// Held frames are discarded, not carried over to the next channel. Calling this without a channel
// is harmless and leaves _generation as it is.
void WebSocketManager::_cleanupExistingStreams()
{
    _heldFrames.clear();
    _registerTimer.reset();
    QWebSocket *channel = _channel;
    _channel = nullptr;
    if (!channel)
        return;
    ++_generation;
    // Signals are cut before the close, because the disconnected signal would otherwise be handled
    // as a lost connection and start a reconnect.
    QObject::disconnect(channel, nullptr, this, nullptr);
    channel->close();
    // Deletion is deferred since this can run inside one of the channel's own signals.
    channel->deleteLater();
}

// Sends a frame, first opening the last address again if there is no connection. It fails when no
// address is known, when the attempts are used up or when the write fails, and a failure also sets
// the state to error and starts the reconnect cycle. Success may mean that the frame is only held
// for the handshake.
QCoro::Task<Status> WebSocketManager::send(Json::Object frame)
{
    const QPointer<WebSocketManager> self(this);
    Status result;
    if (!_channel || _connectionState != ConnectionState::connected) {
        if (!_currentUrl || _reconnectAttempts >= maxReconnectAttempts) {
            result = Error{QStringLiteral("WebSocket not connected and cannot reconnect")};
        } else {
            const QString url = *_currentUrl;
            co_await connect(url);
            // The manager may be gone after the wait; its members may be read only once this has
            // been checked.
            if (!self)
                co_return Error{QStringLiteral("Failed to reconnect WebSocket")};
            if (_connectionState != ConnectionState::connected)
                result = Error{QStringLiteral("Failed to reconnect WebSocket")};
        }
    }
    if (result)
        result = _sendInternal(std::move(frame));
    if (!result) {
        qCWarning(lcChat).noquote() << QStringLiteral("Send failed: ") + result.error();
        _handleConnectionError(result.error());
    }
    co_return result;
}

Status WebSocketManager::_sendInternal(const Json::Object &frame)
{
    if (!_channel || _connectionState != ConnectionState::connected)
        return Error{QStringLiteral("WebSocket not connected")};
    const QString event = ChatProtocol::eventOf(frame);
    // The token is remembered so that _redacted can blank it out of failure texts.
    if (event == QLatin1String("Register"))
        _chatToken = Json::text(frame, "token");
    qCDebug(lcChat).noquote() << "Sending" << event;
    const QString text = QString::fromUtf8(Json::writeBytes(Json::Value(frame)));
    // The state says connected as soon as the channel opens, so the socket itself is asked whether
    // the handshake is complete. Frames that come earlier are queued in order and _flushHeldFrames
    // sends them.
    if (_channel->state() != QAbstractSocket::ConnectedState) {
        _heldFrames.append(text);
        return {};
    }
    // The socket returns the number of bytes it took, so the comparison needs the length in UTF-8:
    // a text with one "é" has 1 character but 2 bytes.
    if (_channel->sendTextMessage(text) != text.toUtf8().size())
        return Error{QStringLiteral("WebSocket write failed")};
    return {};
}

void WebSocketManager::_flushHeldFrames()
{
    qCDebug(lcChat) << "Handshake completed";
    // The list is emptied before sending, and the loop works on its own copy, because a failure on
    // the way clears _heldFrames through the cleanup.
    const QList<QString> held = std::exchange(_heldFrames, {});
    for (const QString &text : held) {
        // Writing can drop the channel through its error signal; the remaining frames are then
        // given up with it.
        if (!_channel)
            return;
        if (_channel->sendTextMessage(text) != text.toUtf8().size()) {
            _handleConnectionError(QStringLiteral("WebSocket write failed"));
            return;
        }
    }
}

void WebSocketManager::_startPingPong()
{
    // Stops the timers of an earlier connection, so that two ping cycles never run side by side.
    _stopPingPong();
    _pingTimer = _timers.startPeriodic(pingPeriod, [this] { _sendPing(); });
}

void WebSocketManager::_stopPingPong()
{
    _pingTimer.reset();
    _pongTimer.reset();
}

void WebSocketManager::_sendPing()
{
    if (_connectionState != ConnectionState::connected)
        return;
    // Goes to _sendInternal and not to send, so a ping does not itself open a new connection; a
    // failed write is reported as a connection error instead.
    const Status written = _sendInternal(ChatProtocol::pingFrame());
    if (!written) {
        _handleConnectionError(written.error());
        return;
    }
    // Any ping_response resets this timer. Without one, a ping sent at 30 s leads to a connection
    // error at 40 s.
    _pongTimer = _timers.startSingleShot(pongWait, [this] { _handlePongTimeout(); });
}

void WebSocketManager::_handlePongTimeout()
{
    _handleConnectionError(QStringLiteral("No ping answer within 10 s"));
}

void WebSocketManager::_handleConnectionError(const QString &failure)
{
    qCWarning(lcChat).noquote() << "Connection error:" << _redacted(failure);
    // The state must leave connecting before the cleanup, because _reconnect does nothing while it
    // is set.
    _setState(ConnectionState::error);
    _cleanupAndReconnect();
}

void WebSocketManager::_handleConnectionClosed()
{
    qCInfo(lcChat) << "Connection closed";
    _setState(ConnectionState::closed);
    _cleanupAndReconnect();
}

void WebSocketManager::_cleanupAndReconnect()
{
    // Timers stop before the channel is dropped, so no ping or timeout of the old connection falls
    // into the pause before the next attempt.
    _stopPingPong();
    _cleanupExistingStreams();
    _reconnect();
}

void WebSocketManager::_reconnect()
{
    // One cycle runs at a time. When an attempt fails inside _open, the error handling arrives
    // here with _reconnecting still set and returns, and _reconnectAttempt schedules the next try
    // itself.
    if (_connectionState == ConnectionState::connecting || _reconnecting)
        return;
    _reconnecting = true;
    _scheduleReconnectAttempt();
}

void WebSocketManager::_scheduleReconnectAttempt()
{
    if (_reconnectAttempts >= maxReconnectAttempts) {
        qCWarning(lcChat) << "No further reconnect after" << _reconnectAttempts << "attempts";
        // The flag is cleared on giving up, so that a later failure or a connection asked for by
        // the caller can start a new cycle.
        _reconnecting = false;
        _setState(ConnectionState::error);
        return;
    }
    const std::chrono::seconds delay = reconnectDelay(_reconnectAttempts);
    qCInfo(lcChat).noquote()
        << QStringLiteral("Reconnecting in %1 s (attempt %2)").arg(delay.count()).arg(_reconnectAttempts + 1);
    _reconnectTimer = _timers.startSingleShot(delay, [this] { _reconnectAttempt(); });
}

void WebSocketManager::_reconnectAttempt()
{
    ++_reconnectAttempts;
    // The address is gone after the session has ended, and with it the reason to go on.
    if (!_currentUrl) {
        _reconnecting = false;
        return;
    }
    _open(*_currentUrl);
    // _open reports through the state, not through a return value; anything but connected means
    // that the attempt failed at once.
    if (_connectionState != ConnectionState::connected) {
        _scheduleReconnectAttempt();
        return;
    }
    _reconnecting = false;
    _reconnectAttempts = 0;
    // A new connection needs a new registration, so the old session token is dropped and the
    // stored user is registered again.
    clearSessionToken();
    _handleRegisterError();
}

void WebSocketManager::_stopReconnecting()
{
    _reconnectTimer.reset();
    _reconnecting = false;
}

QCoro::Task<> WebSocketManager::_handleRegisterError()
{
    const QPointer<WebSocketManager> self(this);
    // Remembers the connection this registration is for. If it is replaced or the session ends
    // while the stored user is being read, the number differs and the coroutine stops without
    // sending a Register on the wrong connection.
    const quint64 generation = _generation;
    const Json::Value authUser = co_await HiveService::readData(QStringLiteral("authUser"));
    if (!self || generation != _generation)
        co_return;
    const std::optional<ChatProtocol::ChatUser> user = ChatProtocol::ChatUser::fromAuthUser(authUser);
    // Without a stored user or credentials nothing is sent, and the connection stays open
    // unregistered.
    if (!user || !user->hasCredentials()) {
        qCDebug(lcChat) << "No chat credentials to register with";
        co_return;
    }
    clearSessionToken();
    Json::Object frame = ChatProtocol::registerFrame(user->username, user->token);
    const Status sent = co_await send(std::move(frame));
    if (!sent)
        qCWarning(lcChat).noquote() << QStringLiteral("Error during re-registration: ") + sent.error();
}

void WebSocketManager::_handleRawMessage(const QString &message)
{
    Result<Json::Object> frame = ChatProtocol::decodeFrame(QStringView(message));
    if (!frame) {
        qCDebug(lcChat).noquote() << "Frame dropped:" << frame.error();
        return;
    }
    _routeMessage(std::move(frame).value());
}

// Chooses the listeners by event name. Some events go to fixed keys, room events to the key of
// their room as well as the list, and an event not named here goes to every listener.
void WebSocketManager::_routeMessage(Json::Object frame)
{
    const QString event = ChatProtocol::eventOf(frame);
    const Json::Value *data = frame.if_contains("data");

    if (event == QLatin1String("notification")) {
        _takeNotification(frame);
    } else if (event == QLatin1String("register_success")) {
        // Success ends the series of refusals, so the next refusal is again answered without a
        // pause.
        _registerErrors = 0;
        _registerTimer.reset();
        if (data && data->is_string())
            setSessionToken(Json::toQString(data->get_string()));
        _dispatchTo(chatListKey, frame);
        _dispatchTo(chatCreateKey, frame);
    } else if (event == QLatin1String("get_rooms") || event == QLatin1String("room_created") ||
               event == QLatin1String("connection_lost")) {
        _dispatchTo(chatListKey, frame);
    } else if (event == QLatin1String("update_or_make_room")) {
        _dispatchTo(chatListUsersKey, frame);
        _dispatchTo(chatListKey, frame);
    } else if (event == QLatin1String("last_messages_in_room") || event == QLatin1String("prev_messages_in_room")) {
        // The room is read from the first message of the batch. An empty batch names no room, so
        // it goes to the first registered room listener, or to the list when no room is open; an
        // open room can thus learn that it has no messages.
        const Json::Array *items = data ? data->if_array() : nullptr;
        const Json::Object *first = items && !items->empty() ? items->front().if_object() : nullptr;
        const QString room = first ? ChatProtocol::valueText(first->if_contains("room_id")) : QString();
        if (!room.isEmpty()) {
            _dispatchTo(roomKeyPrefix + room, frame);
            _dispatchTo(chatListKey, frame);
        } else {
            const auto open = std::find_if(_listeners.cbegin(), _listeners.cend(),
                                           [](const Entry &entry) { return isRoomKey(entry.first); });
            _dispatchTo(open != _listeners.cend() ? open->first : chatListKey, frame);
        }
    } else if (event == QLatin1String("chat_message")) {
        const Json::Object *message = data ? data->if_object() : nullptr;
        QString room = message ? ChatProtocol::valueText(message->if_contains("room")) : QString();
        // The room may come under either of two names; "room_id" is tried when "room" is absent or
        // empty.
        if (room.isEmpty() && message)
            room = ChatProtocol::valueText(message->if_contains("room_id"));
        if (room.isEmpty()) {
            qCDebug(lcChat) << "chat_message without a room dropped";
            return;
        }
        // Counted before the dispatch, so listeners already find the new number when they handle
        // the message.
        incrementUnseenCount(room);
        _dispatchTo(roomKeyPrefix + room, frame);
        _dispatchTo(chatListKey, frame);
    } else if (event == QLatin1String("ping_response")) {
        // The answer settles the ping that waits and shows that the connection works, so the count
        // of attempts starts over.
        _pongTimer.reset();
        _reconnectAttempts = 0;
        if (_connectionState != ConnectionState::connected)
            _setState(ConnectionState::connected);
    } else if (event == QLatin1String("register_error")) {
        // A refused Register is repeated at once, then after growing pauses.
        clearSessionToken();
        // The count survives until a registration succeeds or the session ends: the first refusal
        // gives 0 s, the second 2 s, the third 4 s.
        ++_registerErrors;
        const std::chrono::seconds delay = registerDelay(_registerErrors);
        qCInfo(lcChat).noquote()
            << QStringLiteral("Registration refused; registering again in %1 s").arg(delay.count());
        if (delay == 0s)
            _handleRegisterError();
        else
            _registerTimer = _timers.startSingleShot(delay, [this] { _handleRegisterError(); });
    } else {
        _broadcast(frame);
    }
}

void WebSocketManager::_dispatchTo(const QString &key, const Json::Object &frame)
{
    const auto found =
        std::find_if(_listeners.cbegin(), _listeners.cend(), [&key](const Entry &entry) { return entry.first == key; });
    if (found == _listeners.cend())
        return;
    // Holds the callback alive while it runs, even if it removes or replaces its own entry.
    const std::shared_ptr<Listener> callback = found->second;
    qCDebug(lcChat).noquote() << "Dispatching" << ChatProtocol::eventOf(frame) << "to" << key;
    const Status handled = (*callback)(frame);
    if (handled)
        return;
    qCWarning(lcChat).noquote() << "Listener" << key << "failed and is removed:" << handled.error();
    // Both key and callback must match, so a listener that was registered under the same key
    // during the call is kept.
    std::erase_if(_listeners, [&](const Entry &entry) { return entry.first == key && entry.second == callback; });
}

void WebSocketManager::_broadcast(const Json::Object &frame)
{
    // Listeners added or removed meanwhile change only what later frames reach.
    const std::vector<Entry> snapshot = _listeners;
    std::vector<Entry> failed;
    for (const Entry &entry : snapshot) {
        const Status handled = (*entry.second)(frame);
        if (!handled) {
            qCWarning(lcChat).noquote() << "Listener" << entry.first << "failed and is removed:" << handled.error();
            // Failures are collected and removed after the loop. Entries compare by key and
            // callback, which spares a replacement made in the meantime.
            failed.push_back(entry);
        }
    }
    for (const Entry &gone : failed)
        std::erase(_listeners, gone);
}

// One listener per key: a second one takes the first one's place and position. Position matters to
// _routeMessage, which takes the first room listener it finds.
void WebSocketManager::addListener(const QString &key, Listener callback)
{
    auto shared = std::make_shared<Listener>(std::move(callback));
    for (Entry &entry : _listeners) {
        if (entry.first == key) {
            entry.second = std::move(shared);
            return;
        }
    }
    _listeners.emplace_back(key, std::move(shared));
}

void WebSocketManager::removeListener(const QString &key)
{
    std::erase_if(_listeners, [&key](const Entry &entry) { return entry.first == key; });
}

// Drops the listeners of the rooms and also those for creating a chat and for the user list, as
// their keys share the prefix; the chat list's own listener stays.
void WebSocketManager::removeAllChatListeners()
{
    std::erase_if(_listeners, [](const Entry &entry) {
        return entry.first.startsWith(roomKeyPrefix) && entry.first != chatListKey;
    });
}

// Asks for the chat list's listener only; listeners under other keys do not count.
bool WebSocketManager::hasListener() const
{
    return std::any_of(_listeners.cbegin(), _listeners.cend(),
                       [](const Entry &entry) { return entry.first == chatListKey; });
}

QStringList WebSocketManager::listenerKeys() const
{
    QStringList keys;
    for (const Entry &entry : _listeners)
        keys.append(entry.first);
    return keys;
}

void WebSocketManager::setActiveRoom(const std::optional<QString> &roomId)
{
    _activeRoomId = roomId;
    // Opening a room marks its messages as seen, and incrementUnseenCount skips the room as long
    // as it stays active. Passing no room leaves the counts alone and lets every room count again.
    if (roomId)
        clearUnseenCount(*roomId);
}

void WebSocketManager::incrementUnseenCount(const QString &roomId)
{
    if (_activeRoomId == roomId)
        return;
    _unseenCounts[roomId] += 1;
    _publishCounts();
}

void WebSocketManager::clearUnseenCount(const QString &roomId)
{
    // A room that was never counted gets no entry and causes no signal. A known one keeps its
    // entry with the value 0.
    const auto found = _unseenCounts.find(roomId);
    if (found == _unseenCounts.end())
        return;
    *found = 0;
    _publishCounts();
}

int WebSocketManager::getTotalUnseenCount() const
{
    return std::accumulate(_unseenCounts.cbegin(), _unseenCounts.cend(), 0);
}

void WebSocketManager::_publishCounts()
{
    emit unseenCountsChanged(_unseenCounts);
}

void WebSocketManager::setSessionToken(const QString &token)
{
    // Kept in memory for requests and in the cache; clearSessionToken removes both, so the two
    // stay in step.
    _sessionToken = token;
    CacheHelper::saveData(sessionTokenKey, Json::fromQString(token));
}

void WebSocketManager::clearSessionToken()
{
    _sessionToken.reset();
    CacheHelper::removeData(sessionTokenKey);
}

void WebSocketManager::getUserStatus(const QString &username)
{
    // Without a registration there is no token to ask with, so the request is dropped silently and
    // not queued.
    if (!_sessionToken)
        return;
    send(ChatProtocol::getUserStatus(username, *_sessionToken));
}

void WebSocketManager::_takeNotification(const Json::Object &frame)
{
    const Json::Value *data = frame.if_contains("data");
    std::optional<Json::Object> extracted = data ? ChatProtocol::extractNotification(*data) : std::nullopt;
    if (!extracted) {
        qCDebug(lcChat) << "Notification event without a notification dropped";
        return;
    }
    Json::Object notification =
        ChatProtocol::normalizeNotification(std::move(*extracted), QDateTime::currentDateTime());
    // Storing and announcing work on the notification first; it is moved away only in the last
    // step. The two coroutines are not waited for, so a slow store does not delay the frames that
    // follow.
    _storeNotification(notification);
    emit notificationReceived(Json::Object{{"event", "notification"}, {"data", notification}});
    _showLocalNotification(std::move(notification));
}

QCoro::Task<> WebSocketManager::_storeNotification(Json::Object notification)
{
    const Status stored = co_await StoredNotifications::insertFirst(std::move(notification));
    if (!stored)
        qCWarning(lcChat).noquote() << QStringLiteral("Failed to store notification: ") + stored.error();
}

QCoro::Task<> WebSocketManager::_showLocalNotification(Json::Object notification)
{
    co_await LocalNotificationService::showWebSocketNotification(std::move(notification));
}

void WebSocketManager::_endSession()
{
    qCInfo(lcChat) << "Session ended: the chat connection closes";
    // Raised explicitly because _cleanupExistingStreams does so only when there is a channel; a
    // registration still reading the stored user has to stop in either case.
    ++_generation;
    _stopReconnecting();
    _stopPingPong();
    _registerErrors = 0;
    _cleanupExistingStreams();
    // With the address gone, a later send cannot reopen the ended session's connection.
    _currentUrl.reset();
    _reconnectAttempts = 0;
    _listeners.clear();
    _activeRoomId.reset();
    // The signal goes out only if there was something to clear, and it then carries the empty map.
    if (!_unseenCounts.isEmpty()) {
        _unseenCounts.clear();
        _publishCounts();
    }
    clearSessionToken();
    _chatToken.clear();
    // Comes last, so receivers of the state signal find the listeners, counts and tokens already
    // cleared.
    _setState(ConnectionState::closed);
}

void WebSocketManager::_setState(ConnectionState state)
{
    // Setting the same state again is silent, so receivers hear of real changes only.
    if (_connectionState == state)
        return;
    _connectionState = state;
    qCDebug(lcChat).noquote() << connectionStateText(state);
    emit connectionStateChanged(state);
}

QString WebSocketManager::_redacted(QString text) const
{
    QStringList secrets{ChatProtocol::accessToken(), _chatToken};
    if (_sessionToken)
        secrets.append(*_sessionToken);
    if (_currentUrl) {
        const QUrlQuery query(QUrl(*_currentUrl).query());
        // The address may appear in a failure text with its token decoded or percent-encoded, so
        // both spellings are blanked.
        secrets.append(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded));
        secrets.append(query.queryItemValue(QStringLiteral("token"), QUrl::FullyEncoded));
    }
    for (const QString &secret : std::as_const(secrets)) {
        // An empty text matches between all characters, and replacing it would scatter stars
        // through the whole message.
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    }
    return text;
}
