#pragma once

#include "platform/titled_page.h"
#include "shared/utilities/json.h"
#include "shared/utilities/timer_source.h"

#include <QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>

class OutlinedTextField;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;
class TextEditingController;
class WebSocketManager;

// The page that names a new group room and picks its members. It signs on
// under "chat_list_users", sends one request for the room and puts the new
// room's page in its own place when the server answers.
class ChatListUsers : public TitledPage {
    Q_OBJECT
public:
    explicit ChatListUsers(QString sessionToken, TimerSource &timers = TimerSource::system(),
                           QWidget *parent = nullptr);
    ~ChatListUsers() override;

    QString sessionToken() const { return _sessionToken.value_or(QString()); }
    bool loading() const { return _isLoading; }
    bool busy() const { return _isCreating; }
    bool connected() const { return _isConnected; }
    // The own user name first, then the picks in their order.
    const QStringList &selection() const { return _selectedUsers; }
    const Json::Array &shownUsers() const { return _filteredUsers; }
    QString headerCount() const;
    OutlinedTextField *nameField() const { return _nameField; }
    TextEditingController *nameController() const { return _nameController; }
    QLineEdit *searchField() const { return _searchField; }
    QToolButton *createButton() const { return _createButton; }
    // The user names of the chips, in order.
    QStringList chipNames() const;
    bool showsNoMatch() const;
    QVariantAnimation *entrance() const { return _entrance; }

    void toggleUserSelection(const QString &username);
    void _searchUsers(const QString &query);
    // The create button: the field's check, then the request.
    void _create();
    void createChatRoom();

private:
    QCoro::Task<> _fetchUsers();
    QCoro::Task<> _connect();
    void _handleWebSocketMessage(const Json::Object &frame);
    void _failCreate(const QString &message);
    void build();
    QWidget *_buildTopBar();
    QWidget *_buildHeader();
    void _buildChips();
    void _buildRows();
    QString _ownUsername() const;

    TimerSource &_timers;
    WebSocketManager &_webSocketManager;
    QString _argumentToken;
    std::optional<QString> _sessionToken;
    bool _isLoading = true;
    bool _isCreating = false;
    bool _isConnected = false;
    Json::Array _users;
    Json::Array _filteredUsers;
    QString _searchText;
    QStringList _selectedUsers;
    std::unique_ptr<SingleShotTimer> _roomCreationTimer;
    TextEditingController *_nameController;
    QVariantAnimation *_entrance = nullptr;
    bool _shownOnce = false;

    QToolButton *_createButton = nullptr;
    QLabel *_countLabel = nullptr;
    OutlinedTextField *_nameField = nullptr;
    QLineEdit *_searchField = nullptr;
    QWidget *_chips = nullptr;
    QStackedWidget *_area = nullptr;
    QWidget *_listPage = nullptr;
    QVBoxLayout *_listColumn = nullptr;
    QWidget *_noMatch = nullptr;
    QGraphicsOpacityEffect *_fade = nullptr;
    QWidget *_content = nullptr;
    QList<QWidget *> _drawn;

protected:
    void showEvent(QShowEvent *event) override;
};
