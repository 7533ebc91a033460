/*
 * Lists the user's chat partners, filters them by a search and asks the server for a direct room
 * when one is tapped. Construction starts the user fetch and the web socket sign-on side by side.
 * Both, like the frame handler, change fields and then emit changed(), which runs build() to bring
 * the widgets in line. The room request needs a session token, taken from the cache or from a
 * "register_success" frame. The wait that follows ends through endRoomWait, a failure or a timer.
 * The coroutines hold a guarded pointer, since the screen may be gone when they resume.
 */
#include "modules/chatV2/chat_create_screen.h"

#include "Api/get_list_api.h"
#include "modules/chatV2/chat_feedback.h"
#include "modules/chatV2/chat_logging.h"
#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/chat_sign_on.h"
#include "modules/chatV2/web_socket_manager.h"
#include "platform/material_icon.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/queue_views.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/readable_text.h"
#include "widgets/chat/initials_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// The same key is used to add the listener, to sign on and to remove the listener in the
// destructor, so the three must stay equal.
const QString listenerKey = QStringLiteral("chat_create");
const QString sessionTokenKey = QStringLiteral("chat_session_token");
constexpr int maxReconnectAttempts = 3;

} // namespace

ChatCreateScreen::ChatCreateScreen(TimerSource &timers, QWidget *parent)
    : QWidget(parent), _timers(timers), _webSocketManager(WebSocketManager::instance()),
      _searchController(new TextEditingController(QString(), this))
{
    setObjectName(QStringLiteral("ChatCreateScreen"));
    // The widgets have to exist before the calls below: _fetchUsers runs up to its first wait
    // right here and emits changed() on the way.
    build();
    connect(this, &ChatCreateScreen::changed, this, &ChatCreateScreen::build);
    connect(_searchController, &TextEditingController::textChanged, this, &ChatCreateScreen::_searchUsers);
    // This must come before _fetchUsers, which compares each partner's id with _myId to leave the
    // user out.
    _initializeData();
    _fetchUsers();
    _webSocketManager.addListener(
        listenerKey, ChatSignOn::guarded(this, [this](const Json::Object &frame) { _handleWebSocketMessage(frame); }));
    _connect();
}

ChatCreateScreen::~ChatCreateScreen()
{
    // Taking the screen apart must not rebuild its rows. The timer callbacks below capture this,
    // so their handles are let go before the members are destroyed.
    disconnect(this, &ChatCreateScreen::changed, this, &ChatCreateScreen::build);
    _searchDebounce.reset();
    _reconnectTimer.reset();
    _roomCreationTimer.reset();
    _webSocketManager.removeListener(listenerKey);
}

void ChatCreateScreen::_initializeData()
{
    _myId = ChatSignOn::storedText(QStringLiteral("id"));
    const Json::Value token = CacheHelper::getData(sessionTokenKey);
    // A missing token is kept as nullopt and not as empty text, because _createDirectMessage goes
    // by the presence of a value to decide whether it must sign on first.
    _sessionToken = token.is_null() ? std::nullopt : std::optional<QString>(ChatProtocol::valueText(&token));
}

QCoro::Task<> ChatCreateScreen::_fetchUsers()
{
    const QPointer<ChatCreateScreen> self(this);
    // Loading is raised and the old error cleared before the wait, so the spinner replaces the
    // list or the error panel while the request runs.
    _isLoading = true;
    _errorMessage.reset();
    emit changed();
    const Json::Array clients = co_await GetListApi::getChatClients(nullptr);
    if (!self)
        co_return;
    // The list is emptied only after the answer is in, so the new partners replace the old ones
    // instead of joining them.
    _users.clear();
    for (const Json::Value &client : clients) {
        const Json::Object *partner = client.if_object();
        // Entries that are not objects are dropped here. _applySearch and _buildRows rely on it,
        // as they call get_object() without a check.
        if (partner && ChatProtocol::valueText(partner->if_contains("id")) != _myId)
            _users.push_back(client);
    }
    _filteredUsers = _users;
    _isLoading = false;
    emit changed();
}

// Signs on with the listener under the screen's key. A failure shows its text and plans another
// try; a success clears the error and the count of tries.
QCoro::Task<> ChatCreateScreen::_connect()
{
    const QPointer<ChatCreateScreen> self(this);
    // Named, not a temporary of the awaited call.
    WebSocketManager::Listener listener =
        ChatSignOn::guarded(this, [this](const Json::Object &frame) { _handleWebSocketMessage(frame); });
    const Status signedOn = co_await ChatSignOn::signOn(_webSocketManager, listenerKey, std::move(listener));
    if (!self)
        co_return;
    if (!signedOn) {
        qCWarning(lcChat).noquote() << QStringLiteral("❌ [ChatCreate] Connection error: ") + signedOn.error();
        _errorMessage = QStringLiteral("Connection failed: ") + ChatSignOn::ownFailure(signedOn.error());
        emit changed();
        _scheduleReconnect();
        co_return;
    }
    // Starting again from 0 gives a later loss of the connection its full number of retries.
    _reconnectAttempts = 0;
    _errorMessage.reset();
    emit changed();
}

void ChatCreateScreen::_scheduleReconnect()
{
    if (_reconnectAttempts >= maxReconnectAttempts)
        return;
    // The delay grows with the tries already made: 2 s, 4 s, then 6 s. The count goes up when the
    // timer fires, so after the third retry it stands at 3 and the check above stops the chain.
    _reconnectTimer = _timers.startSingleShot(std::chrono::seconds((_reconnectAttempts + 1) * 2), [this] {
        ++_reconnectAttempts;
        _connect();
    });
}

void ChatCreateScreen::_searchUsers(const QString &query)
{
    // Assigning a new timer replaces the pending one, so a filter run waits for a pause of 300 ms.
    // Typing "a" and then "an" within that time filters once, with "an".
    _searchDebounce = _timers.startSingleShot(300ms, [this, query] { _applySearch(query); });
}

void ChatCreateScreen::_applySearch(const QString &query)
{
    if (query.isEmpty()) {
        _filteredUsers = _users;
    } else {
        // Both sides are lower-cased, so "AN" finds "Hanna". A match in either the name or the
        // user name is enough.
        const QString needle = query.toLower();
        _filteredUsers.clear();
        for (const Json::Value &user : std::as_const(_users)) {
            const Json::Object &partner = user.get_object();
            if (ChatProtocol::valueText(partner.if_contains("name")).toLower().contains(needle) ||
                ChatProtocol::valueText(partner.if_contains("username")).toLower().contains(needle))
                _filteredUsers.push_back(user);
        }
    }
    emit changed();
}

void ChatCreateScreen::_toggleSearch()
{
    if (_isSearching) {
        // Leaving the search empties the text, but the full list returns through the usual 300 ms
        // delay, shortly after the field has gone.
        _searchController->setText(QString());
        _searchUsers(QString());
    }
    _isSearching = !_isSearching;
    emit changed();
    // build() has just made the field visible in answer to changed(), so it can take the focus
    // now.
    if (_isSearching)
        _searchField->setFocus();
}

// Makes sure there is a connection and a token, marks the wait, starts its timer and sends the
// request. It does not wait for the room itself: that wait ends in endRoomWait, _failCreate or
// _roomTimedOut.
QCoro::Task<> ChatCreateScreen::_createDirectMessage(QString otherUsername)
{
    if (_isCreating)
        co_return;
    const QPointer<ChatCreateScreen> self(this);
    if (_webSocketManager.connectionState() != ConnectionState::connected || !_sessionToken) {
        co_await _connect();
        if (!self)
            co_return;
        // The token is looked at again because a "register_success" frame may have set it through
        // _handleWebSocketMessage during the sign-on.
        if (!_sessionToken) {
            _failCreate(QStringLiteral("Failed to establish connection"));
            co_return;
        }
    }
    _isCreating = true;
    _errorMessage.reset();
    emit changed();
    // The timer starts before the user name is checked, and _failCreate drops it again if that
    // check fails.
    _roomCreationTimer = _timers.startSingleShot(10s, [this] { _roomTimedOut(); });
    const QString own = ChatSignOn::storedText(QStringLiteral("username"));
    if (own.isEmpty()) {
        _failCreate(QStringLiteral("Current user not found"));
        co_return;
    }
    const QString stored = ChatSignOn::storedText(sessionTokenKey);
    // The cached token goes first, and the one held in memory is used when the cache gives empty
    // text.
    const QString token = stored.isEmpty() ? _sessionToken.value_or(QString()) : stored;
    _webSocketManager.send(ChatProtocol::makeRoom(token, ChatProtocol::directRoomName(own, otherUsername),
                                                  QStringLiteral("direct"), {own, otherUsername}));
}

// The full message goes to the log, while the panel and the snack bar show what ownFailure makes
// of it. _isCreating is cleared before changed(), so the rows are rebuilt without their progress
// circles.
void ChatCreateScreen::_failCreate(const QString &message)
{
    qCWarning(lcChat).noquote() << QStringLiteral("❌ [ChatCreate] Error creating direct message: ") + message;
    _isCreating = false;
    _roomCreationTimer.reset();
    _errorMessage = QStringLiteral("Failed to create chat: ") + ChatSignOn::ownFailure(message);
    emit changed();
    ChatFeedback::showSnackBar(this, QStringLiteral("Error: ") + ChatSignOn::ownFailure(message), true);
}

void ChatCreateScreen::_roomTimedOut()
{
    if (!_isCreating)
        return;
    // No error text is set here, so unlike after _failCreate the list stays in view and the user
    // can tap again at once.
    _isCreating = false;
    emit changed();
    ChatFeedback::showSnackBar(this, QStringLiteral("Room creation timeout. Please try again."), true);
}

// Ends the wait without a message. Dropping the timer keeps the timeout notice from following, and
// changed() puts the arrows back in the rows.
void ChatCreateScreen::endRoomWait()
{
    _roomCreationTimer.reset();
    _isCreating = false;
    emit changed();
}

void ChatCreateScreen::_handleWebSocketMessage(const Json::Object &frame)
{
    const QString event = ChatProtocol::eventOf(frame);
    const Json::Value *data = frame.if_contains("data");
    // A null "data" counts as a missing one: an "error" frame with it shows "Unknown error", and a
    // "register_success" frame with it leaves no token in memory.
    if (data && data->is_null())
        data = nullptr;
    if (event == QLatin1String("register_success")) {
        _sessionToken = data ? std::optional<QString>(ChatProtocol::valueText(data)) : std::nullopt;
        // The cached copy lets a later screen start with this token through _initializeData. The
        // cache is written only when the frame brought one.
        if (_sessionToken)
            CacheHelper::saveData(sessionTokenKey, Json::fromQString(*_sessionToken));
        _errorMessage.reset();
        emit changed();
    } else if (event == QLatin1String("error")) {
        _errorMessage = data ? ChatProtocol::valueText(data) : QStringLiteral("Unknown error");
        emit changed();
    }
}

// Loading outranks an error, and an error outranks the list, so partners already fetched stay
// hidden while an error text is set.
ChatCreateScreen::ListView ChatCreateScreen::listView() const
{
    if (_isLoading)
        return ListView::spinner;
    if (_errorMessage)
        return ListView::error;
    return _filteredUsers.empty() ? ListView::empty : ListView::list;
}

QString ChatCreateScreen::emptyText() const
{
    return _isSearching ? QStringLiteral("No users found") : QStringLiteral("No users available");
}

// Reads the mark that _buildRows put on the row when it made it.
bool ChatCreateScreen::rowSpins(const QWidget *row)
{
    return row->property("spins").toBool();
}

void ChatCreateScreen::build()
{
    // The first call makes the widgets and sets _area, which marks them as made. Later calls only
    // bring texts, icon, rows and page up to date.
    if (!_area) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(_buildAppBar());
        _area = new QStackedWidget(this);
        _spinner = new QWidget(_area);
        auto *spinnerColumn = new QVBoxLayout(_spinner);
        spinnerColumn->addWidget(new ProgressCircle(36, 4, ColorManager::mainColor, _spinner), 0, Qt::AlignCenter);
        _area->addWidget(_spinner);
        _area->addWidget(_buildErrorPanel());
        auto *scroll = new QScrollArea(_area);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        _listPage = new QWidget(scroll);
        _listPage->setObjectName(QStringLiteral("usersCard"));
        _listPage->setStyleSheet(QStringLiteral("#usersCard { background: white; }"));
        _listColumn = new QVBoxLayout(_listPage);
        _listColumn->setContentsMargins(0, 0, 0, 0);
        _listColumn->setSpacing(0);
        _listColumn->addStretch();
        scroll->setWidget(_listPage);
        _area->addWidget(scroll);
        _area->addWidget(_buildEmptyPanel());
        column->addWidget(_area, 1);
    }
    _searchField->setVisible(_isSearching);
    _searchToggle->setIcon(
        MaterialIcon::icon(_isSearching ? MaterialIcon::close : MaterialIcon::search, 24, QColor(Qt::black)));
    _errorLabel->setText(ReadableText::cut(_errorMessage.value_or(QString())));
    _emptyLabel->setText(emptyText());
    _buildRows();
    // The enumerator's value is used as the page index, so ListView has to follow the order in
    // which the pages were added above: spinner 0, error 1, list 2, empty 3.
    _area->setCurrentIndex(int(listView()));
}

QWidget *ChatCreateScreen::_buildAppBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("contactsBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#contactsBar { background: white; }"));
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 8, 0);
    _searchField = new QLineEdit(bar);
    _searchField->setObjectName(QStringLiteral("searchUsers"));
    _searchField->setPlaceholderText(QStringLiteral("Search users..."));
    _searchField->setFrame(false);
    connect(_searchField, &QLineEdit::textChanged, _searchController, &TextEditingController::setText);
    connect(_searchController, &TextEditingController::textChanged, _searchField, [this](const QString &text) {
        // Field and controller feed each other, and this comparison ends the round. Setting the
        // same text again would also move the cursor to the end while someone types in the middle.
        if (_searchField->text() != text)
            _searchField->setText(text);
    });
    row->addWidget(_searchField, 1);
    // With the field hidden, this stretch keeps the toggle at the far end of the bar.
    row->addStretch();
    _searchToggle = new QToolButton(bar);
    _searchToggle->setObjectName(QStringLiteral("searchToggle"));
    _searchToggle->setAutoRaise(true);
    _searchToggle->setIconSize(QSize(24, 24));
    connect(_searchToggle, &QToolButton::clicked, this, &ChatCreateScreen::_toggleSearch);
    row->addWidget(_searchToggle);
    return bar;
}

QWidget *ChatCreateScreen::_buildErrorPanel()
{
    _errorPanel = new QWidget(_area);
    auto *column = new QVBoxLayout(_errorPanel);
    column->addStretch();
    column->addWidget(MaterialIcon::label(MaterialIcon::errorOutline, 64, QColor::fromRgba(0xFFE53935), _errorPanel), 0,
                      Qt::AlignHCenter);
    _errorLabel = QueueViews::textLabel(QString(), 15, QFont::Normal, QColor::fromRgba(0xFF616161), _errorPanel);
    _errorLabel->setObjectName(QStringLiteral("errorText"));
    _errorLabel->setAlignment(Qt::AlignCenter);
    _errorLabel->setWordWrap(true);
    column->addWidget(_errorLabel);
    auto *retry = new QPushButton(QStringLiteral("Retry"), _errorPanel);
    retry->setObjectName(QStringLiteral("retry"));
    retry->setCursor(Qt::PointingHandCursor);
    // The fetch clears the error text as it starts, which also takes this panel out of view.
    connect(retry, &QPushButton::clicked, this, [this] { _fetchUsers(); });
    _retry = retry;
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch();
    return _errorPanel;
}

QWidget *ChatCreateScreen::_buildEmptyPanel()
{
    _emptyPanel = new QWidget(_area);
    auto *column = new QVBoxLayout(_emptyPanel);
    column->addStretch();
    column->addWidget(MaterialIcon::label(MaterialIcon::people, 64, QColor::fromRgba(0xFFBDBDBD), _emptyPanel), 0,
                      Qt::AlignHCenter);
    // The label starts empty, as build() fills it on each pass with a text that depends on whether
    // the search is open.
    _emptyLabel = QueueViews::textLabel(QString(), 16, QFont::Normal, QColor::fromRgba(0xFF9E9E9E), _emptyPanel);
    _emptyLabel->setObjectName(QStringLiteral("emptyText"));
    column->addWidget(_emptyLabel, 0, Qt::AlignHCenter);
    column->addStretch();
    return _emptyPanel;
}

void ChatCreateScreen::_buildRows()
{
    // A row may be the sender of the tap being handled.
    for (QWidget *row : std::as_const(_rows)) {
        // Deletion waits for the event loop, so the row is hidden at once to keep it from standing
        // beside the new ones.
        row->hide();
        row->deleteLater();
    }
    _rows.clear();
    const QString own = ChatSignOn::storedText(QStringLiteral("username"));
    for (const Json::Value &user : std::as_const(_filteredUsers)) {
        const Json::Object &partner = user.get_object();
        const QString username = ChatProtocol::valueText(partner.if_contains("username"));
        // _fetchUsers leaves the user out by id; this second test goes by user name, the key that
        // the room request is built from.
        if (username == own)
            continue;
        auto *row = new QPushButton(_listPage);
        row->setObjectName(QStringLiteral("userRow"));
        row->setProperty("username", username);
        // The flag belongs to the whole screen, so while a room is being made every row shows a
        // progress circle, not just the tapped one.
        row->setProperty("spins", _isCreating);
        row->setCursor(Qt::PointingHandCursor);
        row->setFixedHeight(72);
        row->setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; "
                                          "border-bottom: 1px solid #EEEEEE; text-align: left; }"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 8, 16, 8);
        line->setSpacing(16);
        InitialsAvatar::Look look;
        look.diameter = 48;
        line->addWidget(new InitialsAvatar(username, ChatProtocol::valueText(partner.if_contains("image")), look,
                                           QString::fromLatin1(InitialsAvatar::personFallback), row));
        auto *name = QueueViews::textLabel(ChatProtocol::valueText(partner.if_contains("name")), 16, QFont::Medium,
                                           QColor(Qt::black), row);
        name->setObjectName(QStringLiteral("userName"));
        line->addWidget(name, 1);
        if (_isCreating)
            line->addWidget(new ProgressCircle(20, 2, ColorManager::mainColor, row));
        else
            line->addWidget(MaterialIcon::label(MaterialIcon::arrowForwardIos, 16, QColor::fromRgba(0xFF9E9E9E), row));
        connect(row, &QPushButton::clicked, this, [this, username] { _createDirectMessage(username); });
        // The column's last item is the stretch, so the row goes in just before it, which keeps
        // the rows in list order and at the top.
        _listColumn->insertWidget(_listColumn->count() - 1, row);
        _rows.append(row);
    }
}
