#pragma once

#include "modules/chatV2/chat_room_display.h"
#include "modules/chatV2/chat_room_tiles.h"
#include "modules/chatV2/chat_steps.h"
#include "modules/chatV2/create_list_sheet.h"
#include "platform/titled_page.h"
#include "shared/utilities/json.h"
#include "shared/utilities/timer_source.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ChatCreateScreen;
class ChatErrorBanner;
class ChatRoomListChips;
class ProgressCircle;
class QGraphicsOpacityEffect;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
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
// The page shows the rooms newest first, filtered by the chosen room list,
// opens a room on a tap, and holds the "Contacts" tab.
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
    // The chosen room list's rooms, and the stored room lists as last read.
    const QList<qint64> &selectedRoomIds() const { return _selectedRoomIds; }
    const Json::Array &storedRoomLists() const { return _storedRoomLists; }
    // The rooms the tiles show, in their order, as of the last redraw.
    const std::vector<const Json::Object *> &shownRooms() const { return _shownRooms; }

    // The page's parts.
    enum class RoomsView { spinner, emptyState, list };
    RoomsView roomsView() const;
    ChatErrorBanner *errorBanner() const { return _errorBanner; }
    QTabBar *tabBar() const { return _tabBar; }
    // The "Contacts" tab's screen while that tab is shown.
    ChatCreateScreen *contactsScreen() const;
    QToolButton *floatingButton() const { return _floatingButton; }
    QPushButton *emptyStateButton() const { return _emptyCreate; }
    ChatRoomListChips *chipBar() const { return _chips; }
    ChatRoomTileList *roomTiles() const { return _tiles; }
    QToolButton *refreshButton() const { return _refreshButton; }
    bool refreshing() const { return _refreshing; }

    QString _getRoomDisplayName(const Json::Object &room) const;
    static QString getNameWithNumber(const QString &text);
    static QString getRoomInitials(const QString &name);
    QString _formatLastMessage(const ChatMessageSummary &summary) const;
    static QString _formatMessageTime(qint64 milliseconds);
    // Opens the room's screen while connected; back on the list, asks for the rooms and partners again.
    QCoro::Task<> _navigateToChat(Json::Object room, QString image);
    // Opens the new-channel page while connected with a session token.
    void _createRoom();
    // Pull to refresh: the rooms and partners again, the indicator for 1 s.
    void _refresh();
    // A chip's tap and long press.
    void _selectRoomList(const Json::Object &list);
    QCoro::Task<> _deleteRoomList(Json::Object list);
    // The sheet "Create List Filter"; the chips are read again once it has closed.
    QCoro::Task<> showCreateListBottomSheet();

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
    // Keeps the summary and its time for the tile order.
    void _setLastMessage(const QString &roomId, const ChatMessageSummary &summary);
    // The preview text of a message body.
    static QString _decodeMessage(const Json::Value *raw);

signals:
    // The state changed: the page redraws.
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Makes the page on its first call, then brings it up to the state.
    void build();
    QWidget *_buildAppBar();
    QWidget *_buildErrorBanner();
    QWidget *_buildTabs();
    void _buildRoomsList();
    QWidget *_buildEmptyState();
    QWidget *_buildRoomsPage();
    void _showTab(int index);
    void _placeFloatingButton();
    QCoro::Task<> _loadRoomLists();
    ChatRoomTile _tileOf(const Json::Object &room) const;
    // A direct room's partner by its display name, among the room's users and then the chat partners.
    const Json::Object *_partnerOf(const Json::Object &room, const QString &displayName) const;
    QList<CreateListSheet::Room> _sheetRooms() const;
    bool _connected() const;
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
    ChatRoomDisplay::LastMessageTimes _lastMessageTimes;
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
    ChatSteps _steps;
    QVariantAnimation *_fadeController = nullptr;
    QString _filterName;
    QList<qint64> _selectedRoomIds;
    Json::Array _storedRoomLists;
    std::vector<const Json::Object *> _shownRooms;
    bool _refreshing = false;

    ChatErrorBanner *_errorBanner = nullptr;
    QTabBar *_tabBar = nullptr;
    QStackedWidget *_tabPages = nullptr;
    QWidget *_contactsPage = nullptr;
    QPointer<ChatCreateScreen> _contacts;
    QStackedWidget *_roomsArea = nullptr;
    QWidget *_spinner = nullptr;
    QWidget *_emptyState = nullptr;
    QPushButton *_emptyCreate = nullptr;
    QWidget *_roomsPage = nullptr;
    ChatRoomListChips *_chips = nullptr;
    QToolButton *_refreshButton = nullptr;
    ProgressCircle *_refreshIndicator = nullptr;
    ChatRoomTileList *_tiles = nullptr;
    QGraphicsOpacityEffect *_fade = nullptr;
    QToolButton *_floatingButton = nullptr;
};
