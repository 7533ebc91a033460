/*
 * Lets the user choose members and a name for a group chat, asks the server over the shared socket
 * to make the room, and replaces itself with the chat once the room is announced. The constructor
 * starts two independent tasks, loading the chat partners and signing on with a listener.
 * Selection, search and loading change plain members and then call build(), which draws chips,
 * rows and button anew from them. A creation sets _isCreating and starts a 10 s timer; the room's
 * event or the timer ends it. The user's own name counts as a selected member throughout.
 */
#include "modules/chatV2/chat_list_users.h"

#include "Api/get_list_api.h"
#include "modules/chatV2/chat_feedback.h"
#include "modules/chatV2/chat_logging.h"
#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/chat_sign_on.h"
#include "modules/chatV2/web_socket_manager.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/start_edge.h"
#include "platform/text_editing_controller.h"
#include "shared/components/queue_views.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/chat/initials_avatar.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QCheckBox>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace std::chrono_literals;

namespace {

// The manager knows this page's listener by this key; signing on and the destructor have to use
// the same one.
const QString listenerKey = QStringLiteral("chat_list_users");
// Read when the page opens and again for each creation, and written when the server confirms a
// registration.
const QString sessionTokenKey = QStringLiteral("chat_session_token");
const QColor accent = ColorManagerDetail::argb(0xFF6366F1);

// A floating bar in the standard colour for 4 s.
void showPlainSnackBar(QObject *context, const QString &text)
{
    SnackBar bar;
    bar.text = text;
    bar.cornerRadius = 8;
    // Queued, so the bar appears after the current handler has returned, and the call is dropped
    // if the context is destroyed first.
    QMetaObject::invokeMethod(
        context, [bar] { Messenger::show(nullptr, bar); }, Qt::QueuedConnection);
}

// "Anna Maria Berg" gives "Anna"; a name without a space comes back whole.
QString firstWord(const QString &name)
{
    return name.section(QLatin1Char(' '), 0, 0);
}

} // namespace

// Both coroutines run up to their first wait before the widgets exist, so what follows a wait has
// to cope with any order of arrival. The entrance animation is prepared here but started by
// showEvent().
ChatListUsers::ChatListUsers(QString sessionToken, TimerSource &timers, QWidget *parent)
    : TitledPage(QStringLiteral("New Channel"), parent), _timers(timers),
      _webSocketManager(WebSocketManager::instance()), _argumentToken(std::move(sessionToken)),
      _nameController(new TextEditingController(QString(), this))
{
    setObjectName(QStringLiteral("ChatListUsers"));
    _entrance = new QVariantAnimation(this);
    _entrance->setDuration(600);
    _entrance->setStartValue(0.0);
    _entrance->setEndValue(1.0);
    const QString stored = ChatSignOn::storedText(sessionTokenKey);
    // The cached token goes before the one passed in, which may be older than the latest
    // registration.
    _sessionToken = stored.isEmpty() ? _argumentToken : stored;
    _fetchUsers();
    _connect();
    // The user belongs to the new room. headerCount(), chipNames() and the minimum of two in
    // createChatRoom() all count on this entry being in the list.
    _selectedUsers.append(_ownUsername());
    build();
    // Connected after build(), because the handler uses _fade and _content.
    connect(_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        _fade->setOpacity(QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t));
        // Moves the content up from 30 pixels below its place. OutBack overshoots its end value:
        // at half time it gives about 1.09, so rise is about -0.09 and the margin -2, slightly
        // above the final place, before it settles at 0.
        const double rise = 1.0 - QEasingCurve(QEasingCurve::OutBack).valueForProgress(t);
        _content->setContentsMargins(0, int(30 * rise), 0, 0);
    });
}

// The listener and the timer's step both hold this page's pointer, so neither may outlast it.
ChatListUsers::~ChatListUsers()
{
    _roomCreationTimer.reset();
    _webSocketManager.removeListener(listenerKey);
}

void ChatListUsers::showEvent(QShowEvent *event)
{
    TitledPage::showEvent(event);
    // The entrance plays once. When the page is uncovered again, the content stays as it is and
    // does not fade in anew.
    if (_shownOnce)
        return;
    _shownOnce = true;
    _entrance->start();
}

// Read from the cache on each call instead of being kept in a member.
QString ChatListUsers::_ownUsername() const
{
    return ChatSignOn::storedText(QStringLiteral("username"));
}

// Loads the partners once, without the user's own entry. Entries that are not objects are dropped
// here, and _searchUsers(), _buildChips() and _buildRows() rely on that when they call
// get_object() without checking.
QCoro::Task<> ChatListUsers::_fetchUsers()
{
    const QPointer<ChatListUsers> self(this);
    _isLoading = true;
    const Json::Array clients = co_await GetListApi::getChatClients(nullptr);
    // The page may have been closed during the request; from here on members are used.
    if (!self)
        co_return;
    const QString own = _ownUsername();
    _users.clear();
    for (const Json::Value &client : clients) {
        const Json::Object *partner = client.if_object();
        if (partner && ChatProtocol::valueText(partner->if_contains("username")) != own)
            _users.push_back(client);
    }
    _filteredUsers = _users;
    // Cleared before build(), which otherwise would go on showing the loading page.
    _isLoading = false;
    build();
}

// Signs on in the background. On failure a message is shown and the page stays usable for choosing
// members, but createChatRoom() refuses as long as _isConnected is false.
QCoro::Task<> ChatListUsers::_connect()
{
    const QPointer<ChatListUsers> self(this);
    // Named, not a temporary of the awaited call.
    WebSocketManager::Listener listener =
        ChatSignOn::guarded(this, [this](const Json::Object &frame) { _handleWebSocketMessage(frame); });
    const Status signedOn = co_await ChatSignOn::signOn(_webSocketManager, listenerKey, std::move(listener));
    if (!self)
        co_return;
    if (!signedOn) {
        qCWarning(lcChat).noquote() << QStringLiteral("❌ [ChatListUsers] Connection error: ") + signedOn.error();
        ChatFeedback::showSnackBar(
            this, QStringLiteral("Connection failed: ") + ChatSignOn::ownFailure(signedOn.error()), true);
        co_return;
    }
    // The listener may have stored a new token during the wait, and that one is kept. The argument
    // fills in just where there is none.
    if (!_sessionToken || _sessionToken->isEmpty())
        _sessionToken = _argumentToken;
    // Needs no redraw, as the create button does not depend on the connection: createChatRoom()
    // checks it on the tap.
    _isConnected = true;
}

// Compares names, not user names, without regard to case: "AN" finds both "Anna" and "Jan". The
// selection is left alone, so members hidden by the search stay chosen.
void ChatListUsers::_searchUsers(const QString &query)
{
    _searchText = query;
    if (query.isEmpty()) {
        _filteredUsers = _users;
    } else {
        const QString needle = query.toLower();
        // Filters from the full list each time, not from the last result, so deleting a letter
        // brings rows back.
        _filteredUsers.clear();
        for (const Json::Value &user : std::as_const(_users)) {
            if (ChatProtocol::valueText(user.get_object().if_contains("name")).toLower().contains(needle))
                _filteredUsers.push_back(user);
        }
    }
    build();
}

// Rows, check boxes and chips all end here. removeOne() reports whether the name was there, so one
// call both tests and removes, and a name can't be added twice. The build() that follows replaces
// the widget that was clicked.
void ChatListUsers::toggleUserSelection(const QString &username)
{
    if (!_selectedUsers.removeOne(username))
        _selectedUsers.append(username);
    build();
}

// A running creation blocks the next one. validate() makes the field show its own message when it
// is empty, so no bar is needed for that case.
void ChatListUsers::_create()
{
    if (_isCreating || !_nameField->validate())
        return;
    createChatRoom();
}

// Checks the members, then the name, then the connection, and reports the first that fails. The
// request is sent without waiting; the answer comes as an event to _handleWebSocketMessage().
void ChatListUsers::createChatRoom()
{
    // The user's own name is one of the entries, so two means the user and one other member.
    if (_selectedUsers.size() < 2) {
        showPlainSnackBar(this, QStringLiteral("Please select at least one other user"));
        return;
    }
    // The field's validator tests the untrimmed text, so a name of three spaces passes there and
    // is caught here.
    const QString name = _nameController->text().trimmed();
    if (name.isEmpty()) {
        showPlainSnackBar(this, QStringLiteral("Please enter a channel name"));
        return;
    }
    if (!_isConnected || !_sessionToken || _sessionToken->isEmpty()) {
        _failCreate(QStringLiteral("Not connected to server"));
        return;
    }
    // Flag and timer are set before sending, so an answer finds both in place to clear.
    _isCreating = true;
    _roomCreationTimer = _timers.startSingleShot(10s, [this] {
        // The step does nothing if the creation has ended in the meantime.
        if (!_isCreating)
            return;
        _isCreating = false;
        build();
        ChatFeedback::showSnackBar(this, QStringLiteral("Room creation timeout. Please try again."), true);
    });
    // The token is read from the cache once more, as it may have been renewed since the page
    // opened. The member serves when the cache has none, and the check above made sure that it is
    // not empty.
    const QString stored = ChatSignOn::storedText(sessionTokenKey);
    _webSocketManager.send(ChatProtocol::makeRoom(stored.isEmpty() ? *_sessionToken : stored, name,
                                                  QStringLiteral("group"), _selectedUsers));
    build();
}

// Ends the creating state before the message is shown, so the button can be used again at once.
void ChatListUsers::_failCreate(const QString &message)
{
    qCWarning(lcChat).noquote() << QStringLiteral("❌ [ChatListUsers] Error creating chat room: ") + message;
    _isCreating = false;
    build();
    ChatFeedback::showSnackBar(this, QStringLiteral("Failed to create room: ") + ChatSignOn::ownFailure(message), true);
}

// Receives the frames from the shared connection, so events meant for other parts of the chat
// arrive too and are merely logged. Event names are compared in lower case, and "data" that is
// null counts as absent.
void ChatListUsers::_handleWebSocketMessage(const Json::Object &frame)
{
    const QString event = ChatProtocol::eventOf(frame).toLower();
    const Json::Value *data = frame.if_contains("data");
    if (data && data->is_null())
        data = nullptr;
    if (event == QLatin1String("register_success")) {
        // A confirmation without data still counts as connected but leaves the former token in
        // place.
        if (data) {
            _sessionToken = ChatProtocol::valueText(data);
            CacheHelper::saveData(sessionTokenKey, Json::fromQString(*_sessionToken));
            qCDebug(lcChat).noquote() << QStringLiteral("💾 [ChatListUsers] Session token saved to cache");
        }
        _isConnected = true;
    } else if (event == QLatin1String("update_or_make_room")) {
        // The timer goes first, so its message about a timeout can't follow a room that has
        // arrived.
        _roomCreationTimer.reset();
        _isCreating = false;
        build();
        const Json::Object *room = data ? data->if_object() : nullptr;
        // Data that is not an object leaves the id empty and so ends in the error below.
        const QString roomId = room ? ChatProtocol::valueText(room->if_contains("room")) : QString();
        const Json::Value *name = room ? room->if_contains("name") : nullptr;
        // A room without a name, or with null, opens under the title "Chat".
        const QString roomName = name && !name->is_null() ? ChatProtocol::valueText(name) : QStringLiteral("Chat");
        if (roomId.isEmpty() || !_sessionToken || _sessionToken->isEmpty()) {
            const QString failure = ChatSignOn::ownFailure(QStringLiteral("Invalid room data received"));
            qCWarning(lcChat).noquote() << QStringLiteral("❌ [ChatListUsers] Error handling WebSocket message: ") +
                                               failure;
            ChatFeedback::showSnackBar(this, QStringLiteral("Message handling error: ") + failure, true);
            return;
        }
        Navigator *navigator = Navigator::of(this);
        if (!navigator)
            return;
        // The id is not empty here, which means that room is not null and its description can be
        // read.
        auto *page = new ChatScreen(_timers, {}, roomId, roomName, QString(), _ownUsername(), *_sessionToken,
                                    ChatProtocol::valueText(room->if_contains("description")));
        // Transparent before it is pushed, so the chat doesn't flash up at full strength before
        // the fade starts.
        auto *fade = new QGraphicsOpacityEffect(page);
        fade->setOpacity(0.0);
        page->setGraphicsEffect(fade);
        auto *animation = new QPropertyAnimation(fade, "opacity", page);
        animation->setDuration(300);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        // Removing the effect deletes it, and the chat is then painted directly again.
        connect(animation, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
        // This page is the one being replaced, so from here on just locals are used, no members.
        navigator->pushReplacement(page);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else if (event == QLatin1String("error")) {
        // An error without data is shown as "Unknown error".
        const QString message = data ? ChatProtocol::valueText(data) : QStringLiteral("Unknown error");
        qCWarning(lcChat).noquote() << QStringLiteral("❌ [ChatListUsers] WebSocket error: ") + message;
        ChatFeedback::showSnackBar(this, QStringLiteral("Error: ") + message, true);
    } else {
        qCDebug(lcChat).noquote() << QStringLiteral("🔍 [ChatListUsers] Unhandled event: ") +
                                         ChatProtocol::eventOf(frame);
    }
}

// Leaves the user out of the count: one entry gives "0 other members selected", two give "1 other
// member selected", three give "2 other members selected".
QString ChatListUsers::headerCount() const
{
    const qsizetype n = _selectedUsers.size() - 1;
    return QString::number(n) + QStringLiteral(" other member") + (n == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" selected");
}

// The chosen members in the order of choosing, without the user. A list with just one entry holds
// nobody else and gives no chips.
QStringList ChatListUsers::chipNames() const
{
    QStringList names;
    if (_selectedUsers.size() <= 1)
        return names;
    const QString own = _ownUsername();
    for (const QString &name : _selectedUsers) {
        if (name != own)
            names.append(name);
    }
    return names;
}

// An empty list counts as a failed search when loading is over and something was typed. Without a
// search text an empty partner list shows the plain, empty list instead.
bool ChatListUsers::showsNoMatch() const
{
    return !_isLoading && _filteredUsers.empty() && !_searchText.isEmpty();
}

// _content marks whether the widgets exist. The first call makes them, and each call then sets
// button, count, chips, rows and visible page from the state, so callers change the members first
// and call this last.
void ChatListUsers::build()
{
    if (!_content) {
        // Makes _createButton, which the lines after this block use on each call.
        setAppBar(_buildTopBar());
        _content = new QWidget(this);
        _fade = new QGraphicsOpacityEffect(_content);
        // The content stays invisible until the entrance animation raises the opacity.
        _fade->setOpacity(0.0);
        _content->setGraphicsEffect(_fade);
        auto *column = new QVBoxLayout(_content);
        column->setSpacing(12);
        column->addWidget(_buildHeader());
        OutlinedFieldLook look;
        look.enabledBorder = QColor::fromRgba(0xFF9E9E9E);
        look.focusedBorder = accent;
        look.disabledBorder = QColor::fromRgba(0xFFBDBDBD);
        look.labelColor = QColor::fromRgba(0xFF757575);
        _nameField = new OutlinedTextField(
            _nameController, QStringLiteral("Enter channel name..."),
            [](const QString &text) -> std::optional<QString> {
                return text.isEmpty() ? std::optional<QString>(QStringLiteral("Channel name is required"))
                                      : std::nullopt;
            },
            true, look, false, 1, 0, _content);
        _nameField->setObjectName(QStringLiteral("channelName"));
        column->addWidget(_nameField);
        _searchField = new QLineEdit(_content);
        _searchField->setObjectName(QStringLiteral("searchMembers"));
        _searchField->setPlaceholderText(QStringLiteral("Search members..."));
        _searchField->setClearButtonEnabled(true);
        // Each keystroke filters. The clear button empties the text and so brings the full list
        // back by the same way.
        connect(_searchField, &QLineEdit::textChanged, this, &ChatListUsers::_searchUsers);
        column->addWidget(_searchField);
        _chips = new QWidget(_content);
        _chips->setLayout(new QHBoxLayout);
        _chips->layout()->setContentsMargins(0, 0, 0, 0);
        column->addWidget(_chips);
        // The order of adding fixes the numbers used at the end of build(): 0 loading, 1 the list,
        // 2 no match.
        _area = new QStackedWidget(_content);
        auto *loading = new QWidget(_area);
        auto *loadingColumn = new QVBoxLayout(loading);
        loadingColumn->addStretch();
        loadingColumn->addWidget(new ProgressCircle(36, 4, accent, loading), 0, Qt::AlignHCenter);
        loadingColumn->addWidget(QueueViews::textLabel(QStringLiteral("Loading members..."), 14, QFont::Normal,
                                                       QColor::fromRgba(0xFF757575), loading),
                                 0, Qt::AlignHCenter);
        loadingColumn->addStretch();
        _area->addWidget(loading);
        auto *scroll = new QScrollArea(_area);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        _listPage = new QWidget(scroll);
        _listPage->setObjectName(QStringLiteral("membersCard"));
        _listPage->setStyleSheet(QStringLiteral("#membersCard { background: white; }"));
        _listColumn = new QVBoxLayout(_listPage);
        _listColumn->setContentsMargins(0, 0, 0, 0);
        _listColumn->setSpacing(0);
        // This stretch stays the last item and keeps a short list at the top; _buildRows() inserts
        // the rows before it.
        _listColumn->addStretch();
        scroll->setWidget(_listPage);
        _area->addWidget(scroll);
        _noMatch = new QWidget(_area);
        auto *noMatchColumn = new QVBoxLayout(_noMatch);
        noMatchColumn->addStretch();
        noMatchColumn->addWidget(
            MaterialIcon::label(MaterialIcon::searchOff, 64, QColor::fromRgba(0xFFBDBDBD), _noMatch), 0,
            Qt::AlignHCenter);
        noMatchColumn->addWidget(QueueViews::textLabel(QStringLiteral("No members found"), 18, QFont::DemiBold,
                                                       QColor::fromRgba(0xFF616161), _noMatch),
                                 0, Qt::AlignHCenter);
        noMatchColumn->addWidget(QueueViews::textLabel(QStringLiteral("Try a different search term"), 14, QFont::Normal,
                                                       QColor::fromRgba(0xFF9E9E9E), _noMatch),
                                 0, Qt::AlignHCenter);
        noMatchColumn->addStretch();
        _area->addWidget(_noMatch);
        column->addWidget(_area, 1);
        body()->addWidget(_content, 1);
    }
    _createButton->setEnabled(!_isCreating);
    // The tick gives way to the spinner, which lies on the same spot.
    _createButton->setIcon(_isCreating ? QIcon() : MaterialIcon::icon(MaterialIcon::check, 24, Qt::white));
    // Finds the spinner as the button's child; _buildTopBar() makes it there and keeps no member
    // for it.
    _createButton->findChild<ProgressCircle *>()->setVisible(_isCreating);
    _countLabel->setText(headerCount());
    _buildChips();
    _buildRows();
    _area->setCurrentIndex(_isLoading ? 0 : showsNoMatch() ? 2 : 1);
}

QWidget *ChatListUsers::_buildTopBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("channelBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#channelBar { background: %1; }").arg(accent.name()));
    bar->setFixedHeight(64);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 8, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("back"));
    back->setAutoRaise(true);
    keepBackArrow(back, MaterialIcon::pixmap(MaterialIcon::arrowBack, 24, Qt::white));
    back->setIconSize(QSize(24, 24));
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
    });
    row->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(QueueViews::textLabel(QStringLiteral("New Channel"), 18, QFont::DemiBold, Qt::white, bar));
    titles->addWidget(QueueViews::textLabel(QStringLiteral("Select members for your channel"), 12, QFont::Normal,
                                            QColor(255, 255, 255, 200), bar));
    row->addLayout(titles, 1);
    _createButton = new QToolButton(bar);
    _createButton->setObjectName(QStringLiteral("createChannel"));
    _createButton->setAutoRaise(true);
    _createButton->setIconSize(QSize(24, 24));
    _createButton->setFixedSize(40, 40);
    auto *spinner = new ProgressCircle(20, 2, Qt::white, _createButton);
    // Centred by hand, as the button has no layout: (40 - 20) / 2 = 10 on both axes.
    spinner->move(10, 10);
    spinner->hide();
    connect(_createButton, &QToolButton::clicked, this, &ChatListUsers::_create);
    row->addWidget(_createButton);
    return bar;
}

QWidget *ChatListUsers::_buildHeader()
{
    auto *card = new QWidget(_content);
    card->setObjectName(QStringLiteral("channelHeader"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#channelHeader { background: #EEF2FF; border-radius: 12px; }"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(MaterialIcon::label(MaterialIcon::group, 32, accent, card));
    auto *texts = new QVBoxLayout;
    texts->addWidget(
        QueueViews::textLabel(QStringLiteral("Create New Channel"), 16, QFont::DemiBold, QColor(Qt::black), card));
    // Created empty; build() writes the count into it.
    _countLabel = QueueViews::textLabel(QString(), 13, QFont::Normal, QColor::fromRgba(0xFF616161), card);
    _countLabel->setObjectName(QStringLiteral("memberCount"));
    texts->addWidget(_countLabel);
    row->addLayout(texts, 1);
    return card;
}

// Throws away the whole line and makes it anew from chipNames(), so no chip has to be matched with
// its former self.
void ChatListUsers::_buildChips()
{
    QLayout *line = _chips->layout();
    while (QLayoutItem *item = line->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A chip's own remove button may have led here through toggleUserSelection(). Deleting
            // it now would destroy the sender inside its signal, so it is hidden at once and
            // deleted by the event loop later.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller. The stretch at the end is such an item too,
        // without a widget.
        delete item;
    }
    const QStringList names = chipNames();
    _chips->setVisible(!names.isEmpty());
    for (const QString &username : names) {
        const Json::Object *partner = nullptr;
        for (const Json::Value &user : std::as_const(_users)) {
            if (ChatProtocol::valueText(user.get_object().if_contains("username")) == username)
                partner = &user.get_object();
        }
        // A user name that is not among the loaded partners still gets a chip, with the user name
        // in place of the name and no picture.
        const QString name = partner ? ChatProtocol::valueText(partner->if_contains("name")) : QString();
        const QString image = partner ? ChatProtocol::valueText(partner->if_contains("image")) : QString();
        auto *chip = new QWidget(_chips);
        chip->setObjectName(QStringLiteral("memberChip"));
        chip->setProperty("username", username);
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(QStringLiteral("#memberChip { background: #EEF2FF; border-radius: 14px; }"));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(4);
        InitialsAvatar::Look look;
        look.diameter = 20;
        look.fontSize = 9;
        look.background = InitialsAvatar::chipBackground;
        look.foreground = InitialsAvatar::chipForeground;
        row->addWidget(new InitialsAvatar(name.isEmpty() ? username : name, image, look,
                                          QString::fromLatin1(InitialsAvatar::personFallback), chip));
        row->addWidget(QueueViews::textLabel(firstWord(name.isEmpty() ? username : name), 13, QFont::Medium,
                                             QColor(Qt::black), chip));
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("removeChip"));
        remove->setAutoRaise(true);
        remove->setIcon(MaterialIcon::icon(MaterialIcon::close, 14, QColor::fromRgba(0xFF616161)));
        remove->setIconSize(QSize(14, 14));
        // Captures the user name by value, as the loop's variable is gone by the time of the
        // click.
        connect(remove, &QToolButton::clicked, this, [this, username] { toggleUserSelection(username); });
        row->addWidget(remove);
        line->addWidget(chip);
    }
    // The cast holds because build() gives _chips a QHBoxLayout. The stretch keeps the chips
    // together at the leading edge.
    static_cast<QHBoxLayout *>(line)->addStretch();
}

// Draws all filtered partners anew, so selection marks and search results need no separate update.
// _drawn remembers the rows for removal on the next call.
void ChatListUsers::_buildRows()
{
    for (QWidget *row : std::as_const(_drawn)) {
        // Deferred for the same reason as with the chips: the click that led here may come from
        // one of these rows. Hidden rows take up no space while they wait.
        row->hide();
        row->deleteLater();
    }
    _drawn.clear();
    for (const Json::Value &user : std::as_const(_filteredUsers)) {
        const Json::Object &partner = user.get_object();
        const QString username = ChatProtocol::valueText(partner.if_contains("username"));
        const QString name = ChatProtocol::valueText(partner.if_contains("name"));
        // Looked up by user name on each redraw, so a chosen member is marked again when a search
        // brings the row back.
        const bool selected = _selectedUsers.contains(username);
        auto *row = new QPushButton(_listPage);
        row->setObjectName(QStringLiteral("memberRow"));
        row->setProperty("username", username);
        row->setProperty("selected", selected);
        row->setCursor(Qt::PointingHandCursor);
        row->setFixedHeight(72);
        row->setStyleSheet(
            selected ? QStringLiteral("QPushButton { background: #EEF2FF; border: none; border-left: 4px solid %1; "
                                      "border-bottom: 1px solid #EEEEEE; }")
                           .arg(accent.name())
                     : QStringLiteral("QPushButton { background: white; border: none; "
                                      "border-bottom: 1px solid #EEEEEE; }"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 12, 16, 12);
        line->setSpacing(12);
        InitialsAvatar::Look look;
        look.diameter = 48;
        if (selected)
            look.foreground = accent;
        auto *avatar =
            new InitialsAvatar(name.isEmpty() ? username : name, ChatProtocol::valueText(partner.if_contains("image")),
                               look, QString::fromLatin1(InitialsAvatar::personFallback), row);
        if (selected) {
            avatar->setStyleSheet(QStringLiteral("border: 2px solid %1; border-radius: 24px;").arg(accent.name()));
            auto *badge = MaterialIcon::label(MaterialIcon::checkCircle, 16, accent, avatar);
            // The badge of 16 sits in the lower right corner of the avatar: 48 - 16 = 32 on both
            // axes.
            badge->move(32, 32);
        }
        line->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            QueueViews::textLabel(name.isEmpty() ? username : name, 16, QFont::Medium, QColor(Qt::black), row));
        auto *handle = QueueViews::textLabel(QStringLiteral("@") + username, 13, QFont::Normal,
                                             selected ? accent : QColor::fromRgba(0xFF757575), row);
        handle->setObjectName(QStringLiteral("userHandle"));
        texts->addWidget(handle);
        line->addLayout(texts, 1);
        auto *box = new QCheckBox(row);
        box->setChecked(selected);
        // A click on the box is handled by the box and doesn't reach the row, so it needs its own
        // connection. Without it the tick would change while the selection stayed as it was.
        connect(box, &QCheckBox::clicked, this, [this, username] { toggleUserSelection(username); });
        line->addWidget(box);
        connect(row, &QPushButton::clicked, this, [this, username] { toggleUserSelection(username); });
        // Inserts before the stretch: with two rows and the stretch the count is 3, so the new row
        // goes to index 2. Former rows still waiting for deletion are counted as well, which keeps
        // the index right.
        _listColumn->insertWidget(_listColumn->count() - 1, row);
        _drawn.append(row);
    }
}
