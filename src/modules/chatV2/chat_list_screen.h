#pragma once

#include "platform/titled_page.h"
#include "shared/utilities/json.h"
#include "shared/utilities/timer_source.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVariantAnimation;
class WebSocketManager;

// The newest known message of a room, as its tile shows it.
struct ChatMessageSummary {
    QString username;
    QString message;     // the preview text
    qint64 createdAt{0}; // milliseconds since the epoch
    std::optional<Json::Object> messageInformation;
    std::optional<Json::Value> replyTo;

    bool operator==(const ChatMessageSummary &) const = default;
};

// The entry page of the internal chat: it brings the shared chat connection
// up and registers on it, loads the rooms and the chat partners, collects the
// newest message of each room one room at a time and follows every event
// that reaches the key "chat_list". Closing it leaves the connection open.
class ChatListScreen : public TitledPage {
    Q_OBJECT
public:
    explicit ChatListScreen(QWidget *parent = nullptr);
    explicit ChatListScreen(TimerSource &timers, QWidget *parent = nullptr);
    ~ChatListScreen() override;

    // The state the page is drawn from.
    bool loading() const { return _isLoading; }
    const std::optional<QString> &errorText() const { return _errorMessage; }
    const Json::Array &rooms() const { return _rooms; }
    const QHash<QString, ChatMessageSummary> &lastMessages() const { return _lastMessages; }
    const Json::Array &chatPartners() const { return _clients; }
    const QHash<QString, Json::Array> &roomUsers() const { return _roomUsers; }
    QString currentUsername() const { return _currentUsername; }
    const std::optional<QString> &sessionToken() const { return _sessionToken; }
    QString filterName() const { return _filterName; }
    QStringList lastMessageQueue() const { return _lastMessageQueue; }
    bool waitingForLastMessages() const { return _isWaitingForResponse; }
    int processedRooms() const { return _processedRooms; }
    int reconnectAttempts() const { return _reconnectAttempts; }
    // The room list's fade-in: 0 until started, 1 when done.
    QVariantAnimation *fadeAnimation() const { return _fadeController; }

    // Asks for the room list again.
    void _getRooms();
    // Loads the chat partners again; nobody waits for it.
    QCoro::Task<> _getClients();
    // Starts a new last-message run over the current rooms.
    void _getLastMessagesForRooms();
    // After the current frame, while the page lives: red for 4 s on errors, else green for 2 s.
    void _showSnackBar(const QString &text, bool isError = false);

    // A message as the server sends it, as its room's tile shows it.
    static ChatMessageSummary _parseMessage(const Json::Object &message);
    // Its "created_at" in milliseconds since the epoch; now when it does not read.
    static qint64 _getMessageTimestamp(const Json::Object &message);
    // The preview text of a message body.
    static QString _decodeMessage(const Json::Value *raw);

signals:
    // The state changed: the page redraws.
    void changed();

private:
    void _initializeAnimations();
    void _startFadeIn();
    void _addChatListListener();
    QCoro::Task<> _loadCurrentUsername();
    void _checkConnectionAndConnect();
    QCoro::Task<> _connect();
    QCoro::Task<> _registerAfterConnect();
    void _connectFailed(const QString &description);
    void _scheduleReconnect();
    void _sendRegister();
    void _handleRegistrationSuccess(const Json::Object &frame);
    void _handleWebSocketMessage(const Json::Object &frame);
    void _handleRegisterError(const Json::Value *data);
    void _openCreatedRoom(const Json::Value *data);
    void _getUserStatus(const QString &username);
    void _askPartnerStatuses(QStringList usernames);
    void _processNextRoomInQueue();
    void _handleLastMessagesForRoom(const Json::Value &data, const QString &roomId);
    void _checkLoadingComplete();
    void _getRoomUsers(const QString &roomId);
    void _handleRoomUsers(const Json::Object &frame);
    int _roomsWithId() const;
    void _send(Json::Object frame);
    // A one-shot step owned by the page: it never runs once the page is gone.
    void _later(std::chrono::milliseconds delay, std::function<void()> step);

    TimerSource &_timers;
    WebSocketManager &_webSocketManager;
    bool _isLoading = true;
    std::optional<QString> _errorMessage;
    Json::Array _rooms;
    QHash<QString, ChatMessageSummary> _lastMessages;
    Json::Array _clients;
    QHash<QString, Json::Array> _roomUsers;
    QString _currentUsername;
    QString _chatToken;
    std::optional<QString> _sessionToken;
    QStringList _lastMessageQueue;
    bool _isWaitingForResponse = false;
    std::optional<QString> _waitingRoomId;
    int _processedRooms = 0;
    int _reconnectAttempts = 0;
    std::unique_ptr<SingleShotTimer> _reconnectTimer;
    std::unique_ptr<SingleShotTimer> _registerTimer;
    std::unique_ptr<SingleShotTimer> _registrationTimeout;
    // The 3 s wait for the room being waited for.
    std::unique_ptr<SingleShotTimer> _roomTimeout;
    std::vector<std::pair<std::shared_ptr<bool>, std::unique_ptr<SingleShotTimer>>> _steps;
    QVariantAnimation *_fadeController = nullptr;
    QString _filterName;
};
