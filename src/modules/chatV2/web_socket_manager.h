#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"
#include "shared/utilities/timer_source.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWebSocket;

enum class ConnectionState { closed, connecting, connected, error };

// "ConnectionState." followed by the state's name, as console lines show it.
QString connectionStateText(ConnectionState state);

// The one owner of the chat connection for the whole run: it opens the
// WebSocket a chat screen asks for, writes request frames, keeps the
// connection alive, reconnects and registers again, routes every incoming
// event to the listeners of the chat screens, counts unseen messages per room
// and turns "notification" events into stored and published notifications.
// The end of a signed-in session closes the connection and forgets the
// user's listeners, counts and session token.
class WebSocketManager : public QObject {
    Q_OBJECT
public:
    using UnseenCounts = QHash<QString, int>;
    // A listener reports a failure as a value; it is then removed.
    using Listener = std::function<Status(const Json::Object &frame)>;

    explicit WebSocketManager(TimerSource &timers = TimerSource::system(), QObject *parent = nullptr);
    ~WebSocketManager() override;

    // The manager of the application (created on first use), or the one a test installed.
    static WebSocketManager &instance();
    // Tests: the manager instance() answers with; null goes back to the application's.
    static void setInstanceForTesting(WebSocketManager *manager);

    ConnectionState connectionState() const { return _connectionState; }

    // Opens the connection to the address; failures are handled here (the
    // state and the reconnect sequence show them), never reported to the caller.
    QCoro::Task<> connect(QString url);
    // Writes one request frame, reconnecting once when needed. Virtual so
    // that tests can make a write fail while the connection stands.
    virtual QCoro::Task<Status> send(Json::Object frame);

    void addListener(const QString &key, Listener callback);
    void removeListener(const QString &key);
    // Drops every "chat_" key but "chat_list".
    void removeAllChatListeners();
    // Whether "chat_list" has a listener.
    bool hasListener() const;
    // Every listener key, in registration order.
    QStringList listenerKeys() const;

    void setActiveRoom(const std::optional<QString> &roomId);
    std::optional<QString> activeRoom() const { return _activeRoomId; }
    void incrementUnseenCount(const QString &roomId);
    void clearUnseenCount(const QString &roomId);
    int getTotalUnseenCount() const;
    UnseenCounts unseenCounts() const { return _unseenCounts; }

    std::optional<QString> sessionToken() const { return _sessionToken; }
    void setSessionToken(const QString &token);
    void clearSessionToken();
    // GetUserStatus of a chat user, with the session token; nothing without one.
    void getUserStatus(const QString &username);

    int reconnectAttempts() const { return _reconnectAttempts; }

    // One text frame as the channel delivers it: decoded, then routed.
    void _handleRawMessage(const QString &message);

signals:
    // The connection's state became another.
    void connectionStateChanged(ConnectionState state);
    // The unseen-counts stream: a copy of every room's count after each change.
    void unseenCountsChanged(const WebSocketManager::UnseenCounts &counts);
    // The notification stream: {"event": "notification", "data": notification}.
    void notificationReceived(const Json::Object &event);

private:
    using Entry = std::pair<QString, std::shared_ptr<Listener>>;

    void _open(const QString &url);
    void _routeMessage(Json::Object frame);
    void _dispatchTo(const QString &key, const Json::Object &frame);
    void _broadcast(const Json::Object &frame);
    Status _sendInternal(const Json::Object &frame);
    void _flushHeldFrames();
    void _startPingPong();
    void _stopPingPong();
    void _sendPing();
    void _handlePongTimeout();
    void _handleConnectionError(const QString &failure);
    void _handleConnectionClosed();
    void _cleanupAndReconnect();
    void _cleanupExistingStreams();
    void _reconnect();
    void _scheduleReconnectAttempt();
    void _reconnectAttempt();
    void _stopReconnecting();
    QCoro::Task<> _handleRegisterError();
    void _takeNotification(const Json::Object &frame);
    QCoro::Task<> _storeNotification(Json::Object notification);
    QCoro::Task<> _showLocalNotification(Json::Object notification);
    void _endSession();
    void _publishCounts();
    void _setState(ConnectionState state);
    QString _redacted(QString text) const;

    TimerSource &_timers;
    ConnectionState _connectionState = ConnectionState::closed;
    QPointer<QWebSocket> _channel;
    // Frames written before the channel's opening handshake completed, in order.
    QList<QString> _heldFrames;
    std::optional<QString> _currentUrl;
    std::optional<QString> _sessionToken;
    int _reconnectAttempts = 0;
    bool _reconnecting = false;
    std::vector<Entry> _listeners;
    UnseenCounts _unseenCounts;
    std::optional<QString> _activeRoomId;
    std::unique_ptr<PeriodicTimer> _pingTimer;
    std::unique_ptr<SingleShotTimer> _pongTimer;
    std::unique_ptr<SingleShotTimer> _reconnectTimer;
    // register_error in a row since the last register_success, and the pause before the next Register.
    int _registerErrors = 0;
    std::unique_ptr<SingleShotTimer> _registerTimer;
    // Grows at every new channel and at the session's end: work begun for an
    // earlier one stops when it resumes.
    quint64 _generation = 0;
    // The Register token last written, kept out of diagnostics.
    QString _chatToken;
};
