// The chat list's page: app bar, error banner, the "Chats" and "Contacts"
// tabs, the room tiles with the room-list chips, opening a room and the
// room lists' sheet and deletion.
#include "modules/chatV2/chat_back_button.h"
#include "modules/chatV2/chat_create_screen.h"
#include "modules/chatV2/chat_error_banner.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_list_users.h"
#include "modules/chatV2/chat_room_display.h"
#include "modules/chatV2/chat_room_list_chips.h"
#include "modules/chatV2/chat_room_lists.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/web_socket_manager.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/tinted_picture.h"
#include "shared/components/navigation.h"
#include "shared/components/queue_views.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "widgets/chat/initials_avatar.h"
#include "widgets/text/plain_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace std::chrono_literals;

namespace {

// Path of the picture that _buildAppBar() tints white for the title bar.
const QString chatIcon = QStringLiteral("assets/icons/duotone-icons/communication/chat-1.svg");
constexpr int floatingSize = 56;
constexpr int floatingMargin = 16;
constexpr int slideMs = 300;

// Style sheets read eight hex digits alpha first, the order HexArgb writes: opaque white becomes
// "#ffffffff", black at alpha 128 becomes "#80000000".
QString css(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

// Asks the shared manager anew on each call, so a lost connection counts at once. The floating
// button, the empty state's button, opening a room and creating one all depend on this answer.
bool ChatListScreen::_connected() const
{
    return _webSocketManager.connectionState() == ConnectionState::connected;
}

// _tabBar doubles as the mark that the widgets exist: it is null up to the first call, and
// _buildTabs() sets it. The lines after the block run on each call and copy state into the
// widgets, so a new piece of state has to be drawn there or in _buildRoomsList(), not in the
// creating block.
void ChatListScreen::build()
{
    if (!_tabBar) {
        body()->setContentsMargins(0, 0, 0, 0);
        body()->setSpacing(0);
        setAppBar(_buildAppBar());
        body()->addWidget(_buildErrorBanner());
        body()->addWidget(_buildTabs(), 1);
        _floatingButton = new QToolButton(this);
        _floatingButton->setObjectName(QStringLiteral("createRoom"));
        _floatingButton->setFixedSize(floatingSize, floatingSize);
        _floatingButton->setCursor(Qt::PointingHandCursor);
        _floatingButton->setIcon(MaterialIcon::icon(MaterialIcon::chat, 24, Qt::white));
        _floatingButton->setIconSize(QSize(24, 24));
        _floatingButton->setToolTip(QStringLiteral("Create Room"));
        _floatingButton->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: none; border-radius: "
                           "16px; } QToolButton:hover { background: %2; }")
                .arg(css(ColorManager::mainColor), css(ColorManager::mainColor.darker(110))));
        connect(_floatingButton, &QToolButton::clicked, this, &ChatListScreen::_createRoom);
        _placeFloatingButton();
    }
    _errorBanner->setText(_errorMessage);
    // Shown on both tabs, but gone while there is no connection, when _createRoom() would refuse
    // anyway.
    _floatingButton->setVisible(_connected());
    // The button is a direct child of the page and lies outside its layout; without this call the
    // body's widgets could cover it.
    _floatingButton->raise();
    _buildRoomsList();
}

QWidget *ChatListScreen::_buildAppBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("chatListBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The id selector confines the background to the bar. A declaration without a selector would
    // also apply to the child widgets.
    bar->setStyleSheet(QStringLiteral("#chatListBar { background: %1; }").arg(css(ColorManager::mainColorDark)));
    bar->setFixedHeight(64);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    auto *back = new ChatBackButton(this, bar);
    back->setObjectName(QStringLiteral("chatListBack"));
    row->addWidget(back);
    auto *icon = new PlainLabel(bar);
    icon->setPixmap(tintedPicture(chatIcon, QSize(28, 28), Qt::white));
    row->addWidget(icon);
    auto *title = QueueViews::textLabel(QStringLiteral("Chats"), 20, QFont::DemiBold, Qt::white, bar);
    title->setObjectName(QStringLiteral("chatListTitle"));
    row->addWidget(title);
    row->addStretch();
    return bar;
}

QWidget *ChatListScreen::_buildErrorBanner()
{
    _errorBanner = new ChatErrorBanner(this);
    // The message is state, so it is cleared here and the banner follows on the redraw, when
    // build() hands it the empty optional. Hiding just the widget would bring the old text back
    // with the next build().
    connect(_errorBanner, &ChatErrorBanner::closeRequested, this, [this] {
        _errorMessage.reset();
        emit changed();
    });
    return _errorBanner;
}

QWidget *ChatListScreen::_buildTabs()
{
    auto *tabs = new QWidget(this);
    auto *column = new QVBoxLayout(tabs);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _tabBar = new QTabBar(tabs);
    _tabBar->setObjectName(QStringLiteral("chatTabs"));
    _tabBar->setExpanding(true);
    _tabBar->setDocumentMode(true);
    _tabBar->setDrawBase(false);
    _tabBar->addTab(QStringLiteral("Chats"));
    _tabBar->addTab(QStringLiteral("Contacts"));
    _tabBar->setStyleSheet(
        QStringLiteral("QTabBar::tab { color: #9E9E9E; background: transparent; padding: 14px 8px; border: none; "
                       "border-bottom: 2px solid transparent; font-weight: 600; font-size: 15px; } "
                       "QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; }")
            .arg(css(ColorManager::mainColor)));
    column->addWidget(_tabBar);
    auto *line = new QWidget(tabs);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    column->addWidget(line);

    // The pages have to be added in the order of the tabs, as _showTab() passes the tab's index
    // straight to this stack: 0 is the rooms area, 1 the contacts page.
    _tabPages = new QStackedWidget(tabs);
    // A second stack inside the first page switches between spinner, empty state and list. It has
    // to exist before _buildEmptyState() and _buildRoomsPage(), which use it as parent.
    _roomsArea = new QStackedWidget(_tabPages);
    _spinner = new QWidget(_roomsArea);
    auto *spinnerColumn = new QVBoxLayout(_spinner);
    spinnerColumn->addWidget(new ProgressCircle(36, 4, ColorManager::mainColor, _spinner), 0, Qt::AlignCenter);
    _roomsArea->addWidget(_spinner);
    _roomsArea->addWidget(_buildEmptyState());
    _roomsArea->addWidget(_buildRoomsPage());
    _tabPages->addWidget(_roomsArea);
    _contactsPage = new QWidget(_tabPages);
    auto *contactsColumn = new QVBoxLayout(_contactsPage);
    contactsColumn->setContentsMargins(0, 0, 0, 0);
    _tabPages->addWidget(_contactsPage);
    column->addWidget(_tabPages, 1);
    // Adding the first tab already made the bar emit currentChanged(0). Connected any earlier,
    // that signal would run _showTab() and with it build(), which would find _tabBar set and use
    // the floating button before it is made.
    connect(_tabBar, &QTabBar::currentChanged, this, &ChatListScreen::_showTab);
    return tabs;
}

// The Contacts screen signs on when it starts: it lives only while its tab shows.
void ChatListScreen::_showTab(int index)
{
    if (index == 1 && !_contacts) {
        _contacts = new ChatCreateScreen(_timers, _contactsPage);
        _contactsPage->layout()->addWidget(_contacts);
    } else if (index != 1 && _contacts) {
        // Deleting clears the QPointer by itself, so contactsScreen() returns null from here on
        // and the next visit to the tab makes a new screen.
        delete _contacts;
    }
    _tabPages->setCurrentIndex(index);
    build();
}

// The button runs the same slot as the floating one but keeps its place without a connection:
// _buildRoomsList() disables it instead of hiding it.
QWidget *ChatListScreen::_buildEmptyState()
{
    _emptyState = new QWidget(_roomsArea);
    _emptyState->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(_emptyState);
    column->setSpacing(12);
    column->addStretch();
    column->addWidget(
        MaterialIcon::label(MaterialIcon::chatBubbleOutline, 80, QColor::fromRgba(0xFFBDBDBD), _emptyState), 0,
        Qt::AlignHCenter);
    auto *title = QueueViews::textLabel(QStringLiteral("No rooms yet"), 20, QFont::DemiBold,
                                        QColor::fromRgba(0xFF616161), _emptyState);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *text = QueueViews::textLabel(QStringLiteral("Create your first room to start\nchatting with others"), 15,
                                       QFont::Normal, QColor::fromRgba(0xFF9E9E9E), _emptyState);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    _emptyCreate = new QPushButton(QStringLiteral("Create Room"), _emptyState);
    _emptyCreate->setObjectName(QStringLiteral("emptyCreateRoom"));
    _emptyCreate->setCursor(Qt::PointingHandCursor);
    _emptyCreate->setIcon(MaterialIcon::icon(MaterialIcon::add, 20, Qt::white));
    _emptyCreate->setFixedHeight(44);
    _emptyCreate->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 22px; "
                       "padding: 0 24px; font-weight: 600; } QPushButton:disabled { background: #E0E0E0; "
                       "color: #9E9E9E; }")
            .arg(css(ColorManager::mainColor)));
    connect(_emptyCreate, &QPushButton::clicked, this, &ChatListScreen::_createRoom);
    column->addWidget(_emptyCreate, 0, Qt::AlignHCenter);
    column->addStretch();
    return _emptyState;
}

// Chips and refresh controls share a line above the tiles and are not part of the tile list, so
// they neither scroll nor fade with it.
QWidget *ChatListScreen::_buildRoomsPage()
{
    _roomsPage = new QWidget(_roomsArea);
    auto *column = new QVBoxLayout(_roomsPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 12, 0);
    _chips = new ChatRoomListChips(_roomsPage);
    connect(_chips, &ChatRoomListChips::listTapped, this, &ChatListScreen::_selectRoomList);
    // The coroutine takes the list by value: the signal's reference need not outlive the handler,
    // while the deletion waits for the user's answer. The returned task is dropped on purpose, and
    // the coroutine runs on without it.
    connect(_chips, &ChatRoomListChips::listLongPressed, this,
            [this](const Json::Object &list) { _deleteRoomList(list); });
    connect(_chips, &ChatRoomListChips::addListRequested, this, [this] { showCreateListBottomSheet(); });
    top->addWidget(_chips, 1);
    // Pull to refresh, as a button on the desktop.
    _refreshButton = new QToolButton(_roomsPage);
    _refreshButton->setObjectName(QStringLiteral("refreshRooms"));
    _refreshButton->setAutoRaise(true);
    _refreshButton->setCursor(Qt::PointingHandCursor);
    _refreshButton->setIcon(MaterialIcon::icon(MaterialIcon::refresh, 24, ColorManager::mainColor));
    _refreshButton->setIconSize(QSize(24, 24));
    _refreshButton->setToolTip(QStringLiteral("Refresh"));
    connect(_refreshButton, &QToolButton::clicked, this, &ChatListScreen::_refresh);
    top->addWidget(_refreshButton);
    _refreshIndicator = new ProgressCircle(24, 2.5, ColorManager::mainColor, _roomsPage);
    _refreshIndicator->setObjectName(QStringLiteral("refreshIndicator"));
    _refreshIndicator->hide();
    top->addWidget(_refreshIndicator);
    column->addLayout(top);

    // The tile list gets a function instead of finished tiles, so a tile is put together from the
    // messages, users and partners known at the time it is asked for.
    _tiles = new ChatRoomTileList([this](const Json::Object &room) { return _tileOf(room); }, _roomsPage);
    // Room and picture are passed by value, as _rooms may be replaced while the chat is open and
    // _navigateToChat() is suspended.
    connect(_tiles, &ChatRoomTileList::roomTapped, this,
            [this](int row) { _navigateToChat(_tiles->room(row), _tiles->tile(row).avatarImage); });
    // The effect sits on the tile list alone; _buildRoomsList() sets its strength from the fade-in
    // animation.
    _fade = new QGraphicsOpacityEffect(_tiles);
    _tiles->setGraphicsEffect(_fade);
    column->addWidget(_tiles, 1);
    return _roomsPage;
}

// _shownRooms holds pointers into _rooms, so this has to run after each change of _rooms before
// anything reads the shown rooms again. It filters, sorts and then hands the same pointers to the
// tiles.
void ChatListScreen::_buildRoomsList()
{
    _emptyCreate->setEnabled(_connected());
    // Without rooms the loading flag decides between spinner and empty state. With rooms the flag
    // plays no part, so a reload keeps the list on screen, and a filter that matches nothing gives
    // an empty list, not the "No rooms yet" page.
    if (_rooms.empty()) {
        _roomsArea->setCurrentWidget(_isLoading ? _spinner : _emptyState);
        // Pointers to the former rooms must not linger here or in the tile list.
        _shownRooms.clear();
        _tiles->setRooms({});
        return;
    }
    _roomsArea->setCurrentWidget(_roomsPage);
    // The filter keeps any order: filtered first, fewer rooms are sorted.
    _shownRooms = ChatRoomLists::filteredRooms(_rooms, _filterName, _selectedRoomIds);
    // Sorts the pointers, which leaves the order in _rooms as it was.
    ChatRoomDisplay::sortByLastMessage(_shownRooms, _lastMessageTimes);
    _chips->setLists(_storedRoomLists, _filterName);
    _tiles->setRooms(_shownRooms);
    // Invisible until the fade-in starts.
    const bool started = _fadeController->state() != QAbstractAnimation::Stopped || _fadeController->currentTime() > 0;
    // A finished animation is stopped as well, but its time is above 0, so its end value 1 is
    // used. One that was not started is stopped at time 0 and gives 0.
    const double opacity = started ? _fadeController->currentValue().toDouble() : 0.0;
    _fade->setOpacity(opacity);
    // At full opacity the effect is switched off, so the tiles are painted directly and not
    // through an off-screen picture on each repaint.
    _fade->setEnabled(opacity < 1.0);
    // Button and indicator take turns in the same corner.
    _refreshButton->setVisible(!_refreshing);
    _refreshIndicator->setVisible(_refreshing);
}

// Answers from the widget on display, not from the state, so a change of _rooms or _isLoading
// shows here after the next build(). It needs the widgets that build() makes.
ChatListScreen::RoomsView ChatListScreen::roomsView() const
{
    if (_roomsArea->currentWidget() == _roomsPage)
        return RoomsView::list;
    return _roomsArea->currentWidget() == _spinner ? RoomsView::spinner : RoomsView::emptyState;
}

ChatCreateScreen *ChatListScreen::contactsScreen() const
{
    return _contacts;
}

void ChatListScreen::resizeEvent(QResizeEvent *event)
{
    TitledPage::resizeEvent(event);
    _placeFloatingButton();
}

// The place also depends on the layout direction, which can change without a resize, so it is
// computed again on showing.
void ChatListScreen::showEvent(QShowEvent *event)
{
    TitledPage::showEvent(event);
    _placeFloatingButton();
}

// Puts the button in the bottom corner at the trailing edge. On a page of 400 by 800 that is x =
// 400 - 16 - 56 = 328 and y = 800 - 16 - 56 = 728; in a right-to-left layout x is 16.
void ChatListScreen::_placeFloatingButton()
{
    const int x = layoutDirection() == Qt::RightToLeft ? floatingMargin : width() - floatingMargin - floatingSize;
    _floatingButton->move(x, height() - floatingMargin - floatingSize);
}

// Starts from the display name and refines it with what is known so far: partner data for a direct
// room, then the newest message. Where something has not been loaded, the tile keeps its defaults,
// so it can be drawn at any stage of loading.
ChatRoomTile ChatListScreen::_tileOf(const Json::Object &room) const
{
    ChatRoomTile tile;
    const QString name = _getRoomDisplayName(room);
    const QString id = ChatRoomDisplay::roomId(room);
    tile.title = name;
    tile.avatarName = name;
    if (ChatRoomDisplay::isDirect(room)) {
        tile.direct = true;
        // The partner's own name replaces the title, while avatarName keeps the display name. A
        // partner without a name, or with null, changes just the picture.
        if (const Json::Object *partner = _partnerOf(room, name)) {
            tile.avatarImage = ChatRoomDisplay::fieldText(*partner, "image");
            const Json::Value *partnerName = partner->if_contains("name");
            if (partnerName && !partnerName->is_null())
                tile.title = ChatRoomDisplay::fieldText(*partner, "name");
        }
    }
    // A room without an id is treated as having no summary, so it can't pick up an entry stored
    // under an empty key.
    const auto summary = id.isEmpty() ? _lastMessages.cend() : _lastMessages.constFind(id);
    if (summary != _lastMessages.cend()) {
        tile.preview = _formatLastMessage(*summary);
        tile.time = _formatMessageTime(summary->createdAt);
        const Json::Value *lastAt = room.if_contains("last_message_at");
        // Unread needs both a "last_message_at" from the server and a newest message by someone
        // else; a room in which the user wrote last is not marked.
        tile.unread = lastAt && !lastAt->is_null() && summary->username != _currentUsername;
    }
    return tile;
}

// Passes null for the room's users while they have not been loaded, which leaves the chat partners
// to search. Both callers copy the texts they need at once and don't keep the pointer.
const Json::Object *ChatListScreen::_partnerOf(const Json::Object &room, const QString &displayName) const
{
    const auto users = _roomUsers.constFind(ChatRoomDisplay::roomId(room));
    return ChatRoomDisplay::partnerOf(displayName, users != _roomUsers.cend() ? &*users : nullptr, _clients);
}

QString ChatListScreen::_getRoomDisplayName(const Json::Object &room) const
{
    return ChatRoomDisplay::displayName(room, _currentUsername);
}

QString ChatListScreen::getNameWithNumber(const QString &text)
{
    return ChatRoomDisplay::nameWithNumber(text);
}

QString ChatListScreen::getRoomInitials(const QString &name)
{
    return InitialsAvatar::initials(name, QLatin1String(InitialsAvatar::roomFallback));
}

// The cached user name goes before _currentUsername, which serves when the cache holds no text
// under that key.
QString ChatListScreen::_formatLastMessage(const ChatMessageSummary &summary) const
{
    const Json::Value stored = CacheHelper::getData(QStringLiteral("username"));
    const QString own = stored.is_string() ? Json::toQString(stored.get_string()) : _currentUsername;
    return ChatRoomDisplay::lastMessageText(summary, own, _clients);
}

QString ChatListScreen::_formatMessageTime(qint64 milliseconds)
{
    return ChatRoomDisplay::messageTime(milliseconds, QDateTime::currentDateTime());
}

// Runs from the tap until the chat is closed again. The room is marked active on the manager
// before the chat is pushed and unmarked after it closes, whether or not this page still exists by
// then.
QCoro::Task<> ChatListScreen::_navigateToChat(Json::Object room, QString image)
{
    if (!_connected()) {
        _showSnackBar(QStringLiteral("Please wait, loading chats..."), true);
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Page and manager can both be destroyed during the wait below, so each is watched by a
    // pointer of its own and checked separately.
    const QPointer<ChatListScreen> self(this);
    const QPointer<WebSocketManager> manager(&_webSocketManager);
    const QString roomId = ChatRoomDisplay::roomId(room);
    if (!roomId.isEmpty())
        _webSocketManager.setActiveRoom(roomId);
    auto *screen = new ChatScreen(_timers, {}, roomId, _getRoomDisplayName(room), image, _currentUsername,
                                  _sessionToken.value_or(QString()), ChatRoomDisplay::fieldText(room, "description"));
    // The task is kept and awaited further down: the screen has to be pushed first to have its
    // final place, and the slide has to start before the wait.
    QCoro::Task<QVariant> closed = navigator->push(screen);
    // Slides in from the right edge.
    const QPoint place = screen->pos();
    auto *slide = new QPropertyAnimation(screen, "pos", screen);
    slide->setDuration(slideMs);
    // On a screen 400 wide the slide starts 400 to the right of its place. The lower bound of 1
    // keeps start and end apart when the width is still 0.
    slide->setStartValue(place + QPoint(std::max(1, screen->width()), 0));
    slide->setEndValue(place);
    slide->setEasingCurve(_fadeController->easingCurve());
    // The animation belongs to the screen too, so closing the chat during the slide ends it.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    co_await std::move(closed);
    // The room's messages count as unseen again, also when the list is gone.
    if (manager)
        manager->setActiveRoom(std::nullopt);
    // Beyond this point members are used, so the page must still exist.
    if (!self)
        co_return;
    _getRooms();
    _getClients();
}

// The token handed over is the second choice: ChatListUsers prefers the one in the cache.
void ChatListScreen::_createRoom()
{
    if (!_connected() || !_sessionToken) {
        _showSnackBar(QStringLiteral("Not connected to server"), true);
        return;
    }
    navigateTo(this, new ChatListUsers(_sessionToken.value_or(QString()), _timers));
}

void ChatListScreen::_refresh()
{
    // A second tap within the running second is ignored, so requests and timers don't pile up.
    if (_refreshing)
        return;
    _refreshing = true;
    _getRooms();
    _getClients();
    // The indicator runs for a fixed second and does not wait for the replies, so a lost reply
    // can't leave it turning.
    _later(1s, [this] {
        _refreshing = false;
        emit changed();
    });
    emit changed();
}

// Replaces the lists as a whole with what storage holds. It is the last step after the sheet
// closes and after a deletion, so the chips follow storage and not a copy changed by hand.
QCoro::Task<> ChatListScreen::_loadRoomLists()
{
    const QPointer<ChatListScreen> self(this);
    Json::Array lists = co_await ChatRoomLists::read();
    if (!self)
        co_return;
    _storedRoomLists = std::move(lists);
    emit changed();
}

void ChatListScreen::_selectRoomList(const Json::Object &list)
{
    const QString name = ChatRoomLists::nameOf(list);
    // Kept in lower case: a list named "Work" gives the filter "work", in the member and in the
    // cache alike.
    _filterName = name.toLower();
    // The three type lists keep the rooms chosen before.
    if (!ChatRoomLists::isTypeName(name))
        _selectedRoomIds = ChatRoomLists::roomIdsOf(list);
    CacheHelper::saveData(QStringLiteral("chatsFiltered"), Json::fromQString(_filterName));
    emit changed();
}

QCoro::Task<> ChatListScreen::_deleteRoomList(Json::Object list)
{
    const QPointer<ChatListScreen> self(this);
    const QString name = ChatRoomLists::nameOf(list);
    const QString title = QStringLiteral("Confirm Delete");
    const QString question = QStringLiteral("Are you sure you want to delete \"") + name + QStringLiteral("\"?");
    const QString cancel = QStringLiteral("Cancel");
    const QString confirm = QStringLiteral("Delete");
    // The texts above are named locals, so they live in the coroutine's frame for as long as the
    // question is open.
    const bool confirmed = co_await QueueViews::askToConfirm(this, title, question, cancel, confirm);
    if (!self || !confirmed)
        co_return;
    // Taken from _storedRoomLists after the answer, so lists reloaded while the question was open
    // are kept.
    Json::Array kept = ChatRoomLists::withoutName(_storedRoomLists, name);
    co_await ChatRoomLists::write(std::move(kept));
    if (!self)
        co_return;
    co_await _loadRoomLists();
    if (!self)
        co_return;
    _showSnackBar(QStringLiteral("\"") + name + QStringLiteral("\" has been deleted"));
}

// Gives the sheet copies of what it needs, so it holds no pointers into _rooms. Entries that are
// not objects are left out.
QList<CreateListSheet::Room> ChatListScreen::_sheetRooms() const
{
    QList<CreateListSheet::Room> rooms;
    for (const Json::Value &entry : _rooms) {
        const Json::Object *room = entry.if_object();
        if (!room)
            continue;
        CreateListSheet::Room row;
        row.id = ChatRoomLists::roomNumber(*room);
        row.displayName = _getRoomDisplayName(*room);
        // By the name alone: a group named with "&" gets a picture too.
        const QString name = ChatRoomDisplay::fieldText(*room, "name");
        row.picture = name.contains(u',') || name.contains(u'&');
        if (row.picture) {
            // "Anna,Ben" has a comma and gets its partner looked up; "Team" has neither sign and
            // keeps an empty image. An unknown partner also gives an empty image.
            const Json::Object *partner = _partnerOf(*room, row.displayName);
            row.image = partner ? ChatRoomDisplay::fieldText(*partner, "image") : QString();
        }
        rooms.append(row);
    }
    return rooms;
}

QCoro::Task<> ChatListScreen::showCreateListBottomSheet()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QPointer<ChatListScreen> self(this);
    // Made after the navigator has been found, since the sheet has no owner until it is pushed.
    auto *sheet = new CreateListSheet(_sheetRooms());
    connect(sheet, &CreateListSheet::refused, this, [this](const QString &text) { _showSnackBar(text, true); });
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    options.scrollControlled = true;
    // Resumes when the sheet closes, by whatever way, and the lists are then read again even if
    // nothing was saved.
    co_await navigator->push(sheet, options);
    if (!self)
        co_return;
    co_await _loadRoomLists();
}
