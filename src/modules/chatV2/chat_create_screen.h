#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/timer_source.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class ProgressCircle;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TextEditingController;
class WebSocketManager;

// The chat list's "Contacts" tab: the people the user can chat with, found
// by name or user name, and a tap that asks the server for the direct room
// with one of them. It signs on under "chat_create" when it starts and tries
// again at most three times; the chat list opens the room that answers it.
class ChatCreateScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChatCreateScreen(TimerSource &timers = TimerSource::system(), QWidget *parent = nullptr);
    ~ChatCreateScreen() override;

    enum class ListView { spinner, error, list, empty };

    bool loading() const { return _isLoading; }
    bool busy() const { return _isCreating; }
    bool searchMode() const { return _isSearching; }
    const std::optional<QString> &errorText() const { return _errorMessage; }
    const std::optional<QString> &sessionToken() const { return _sessionToken; }
    int reconnectAttempts() const { return _reconnectAttempts; }
    const Json::Array &users() const { return _users; }
    const Json::Array &shownUsers() const { return _filteredUsers; }
    ListView listView() const;
    QString emptyText() const;
    QToolButton *searchToggle() const { return _searchToggle; }
    QLineEdit *searchField() const { return _searchField; }
    QWidget *retryButton() const { return _retry; }
    // The rows as last drawn, in order.
    QList<QWidget *> rows() const { return _rows; }
    // Whether a row shows its spinner.
    static bool rowSpins(const QWidget *row);

    QCoro::Task<> _fetchUsers();
    QCoro::Task<> _connect();
    void _searchUsers(const QString &query);
    void _toggleSearch();
    QCoro::Task<> _createDirectMessage(QString otherUsername);
    // The room asked for has arrived and is being opened: the wait ends.
    void endRoomWait();

signals:
    void changed();

private:
    void _initializeData();
    void _scheduleReconnect();
    void _applySearch(const QString &query);
    void _handleWebSocketMessage(const Json::Object &frame);
    void _roomTimedOut();
    void _failCreate(const QString &message);
    void build();
    QWidget *_buildAppBar();
    QWidget *_buildErrorPanel();
    QWidget *_buildEmptyPanel();
    void _buildRows();

    TimerSource &_timers;
    WebSocketManager &_webSocketManager;
    QString _myId;
    std::optional<QString> _sessionToken;
    Json::Array _users;
    Json::Array _filteredUsers;
    bool _isLoading = true;
    bool _isSearching = false;
    bool _isCreating = false;
    std::optional<QString> _errorMessage;
    std::unique_ptr<SingleShotTimer> _searchDebounce;
    std::unique_ptr<SingleShotTimer> _reconnectTimer;
    std::unique_ptr<SingleShotTimer> _roomCreationTimer;
    int _reconnectAttempts = 0;
    TextEditingController *_searchController = nullptr;

    QToolButton *_searchToggle = nullptr;
    QLineEdit *_searchField = nullptr;
    QStackedWidget *_area = nullptr;
    QWidget *_spinner = nullptr;
    QWidget *_errorPanel = nullptr;
    QLabel *_errorLabel = nullptr;
    QWidget *_retry = nullptr;
    QWidget *_listPage = nullptr;
    QVBoxLayout *_listColumn = nullptr;
    QWidget *_emptyPanel = nullptr;
    QLabel *_emptyLabel = nullptr;
    QList<QWidget *> _rows;
};
