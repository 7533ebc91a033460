/*
 * Draws the page of one chat room and carries out the changes made there. The constructor builds
 * the page and starts fetching the partner list; after that, a step that alters what is shown
 * emits changed(), which runs build() again to refresh the texts and rows. A member change is
 * checked, applied to _users, drawn and then sent through _sendChange, which undoes it and redraws
 * if sending fails. The coroutines may outlive the page, so a QPointer taken before a wait tells
 * afterwards whether the page still exists.
 */
#include "modules/chatV2/chat_profile_screen.h"

#include "Api/get_list_api.h"
#include "modules/chatV2/chat_add_members_sheet.h"
#include "modules/chatV2/chat_logging.h"
#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/web_socket_manager.h"
#include "platform/alert_dialog.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/queue_views.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/chat/initials_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Glyphs of the icon font that the shared list does not name.
constexpr auto exitToApp = MaterialIcon::Glyph(0xe879);
constexpr auto personRemove = MaterialIcon::Glyph(0xef66);

// fromRgba reads the top byte as opacity, so FF is fully opaque. This red also acts as a marker:
// _buildActionTile compares its colour with it to decide whether the label turns red too.
const QColor red = QColor::fromRgba(0xFFF44336);
const QColor green = QColor::fromRgba(0xFF4CAF50);
const QColor amber = QColor::fromRgba(0xFFFFC107);
const QColor grey = QColor::fromRgba(0xFF9E9E9E);
const QColor darkText = QColor::fromRgba(0xFF212121);
// The initials' dark blue on light blue.
const QColor avatarGround = QColor::fromRgba(0xFFBBDEFB);
const QColor avatarInk = QColor::fromRgba(0xFF0D47A1);
constexpr int contentWidth = 720;

// A value stored under the key with another type than string reads as empty, the same as an empty
// text, so callers test only for emptiness.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// A missing or null key gives an empty text, and a value that is not a string gives its JSON form.
// An id of 7 in one list therefore equals the id "7" in another.
QString field(const Json::Object &record, std::string_view key)
{
    return ChatProtocol::valueText(record.if_contains(key));
}

// Only the boolean true counts. A missing key, null, 1 or "true" all leave the member offline,
// which is also how members added on this page start out.
bool isOnline(const Json::Object &member)
{
    const Json::Value *online = member.if_contains("online");
    return online && online->is_bool() && online->get_bool();
}

// The name serves as the style sheet's selector, so the white ground and round corners stay on
// this box and do not spread to its children. It must therefore be unique enough not to match a
// nested widget.
QWidget *card(QWidget *parent, const QString &name)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 16px; }").arg(name));
    return box;
}

QLabel *badge(const QString &text, const QColor &ink, const QColor &ground, const QString &name, QWidget *parent)
{
    auto *label = QueueViews::textLabel(text, 11, QFont::Bold, ink, parent);
    label->setObjectName(name);
    // HexArgb keeps the opacity in the colour's name. The "You" badge passes a ground with alpha
    // 31, which the plain name() would turn into the full colour.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; }")
                             .arg(ink.name(QColor::HexArgb), ground.name(QColor::HexArgb)));
    return label;
}

// A dialog with a red icon over its title, the text, "Cancel" and a red confirm button.
QCoro::Task<bool> confirmChange(QObject *context, MaterialIcon::Glyph icon, QString title, QString text,
                                QString confirmText)
{
    // The buttons' handlers run later, when the navigator may be gone. The guarded pointer is
    // copied into each of them and tested before use.
    const QPointer<Navigator> navigator(Navigator::of(context));
    // Without a navigator nothing can be asked, and the answer counts as "no", so the caller
    // changes nothing.
    if (!navigator)
        co_return false;
    auto *heading = new QWidget;
    auto *column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(MaterialIcon::label(icon, 48, red, heading), 0, Qt::AlignHCenter);
    auto *titleLabel = QueueViews::textLabel(title, 20, QFont::Bold, darkText, heading);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    auto *body = QueueViews::textLabel(text, 14, QFont::Normal, QColor::fromRgba(0xFF616161));
    body->setObjectName(QStringLiteral("dialogText"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", "text");
    cancel->setCursor(Qt::PointingHandCursor);
    auto *confirm = new QPushButton(confirmText);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 8px; "
                                          "padding: 8px 20px; }")
                               .arg(red.name()));
    auto *dialog = new AlertDialog(heading, body, {cancel, confirm}, {QColor(Qt::white), 16, 8});
    dialog->setObjectName(QStringLiteral("changeDialog"));
    // Closing the route with a value is what ends the wait on push() below; false stands for
    // Cancel and true for the confirm button.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [navigator, dialog] {
        if (navigator)
            navigator->close(dialog, false);
    });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [navigator, dialog] {
        if (navigator)
            navigator->close(dialog, true);
    });
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    const QVariant answer = co_await navigator->push(dialog, options);
    // An empty QVariant converts to false, so a dialog that ends without an answer is treated like
    // Cancel.
    co_return answer.toBool();
}

} // namespace

// The order in the body matters: build() creates the widgets, then changed() is connected, and
// only then does getClients() start, because it emits changed() before its first wait. _isLoading
// starts as true, so the first build already shows the spinner and no rows.
ChatProfileScreen::ChatProfileScreen(QString roomId, QString roomName, QString sessionToken, QString description,
                                     Json::Array users, Json::Array owners, Json::Array clients, QWidget *parent)
    : TitledPage(QString(), parent), _webSocketManager(WebSocketManager::instance()), _roomId(std::move(roomId)),
      _roomName(std::move(roomName)), _sessionToken(std::move(sessionToken)), _description(std::move(description)),
      _users(std::move(users)), _owners(std::move(owners)), _clients(std::move(clients))
{
    setObjectName(QStringLiteral("ChatProfileScreen"));
    build();
    connect(this, &ChatProfileScreen::changed, this, &ChatProfileScreen::build);
    getClients();
}

// Runs up to the request at once and goes on when the list arrives; the constructor drops the
// returned task without stopping the work. The loading flag is set before the first redraw and
// cleared before the second, so the spinner and the rows swap places.
QCoro::Task<> ChatProfileScreen::getClients()
{
    const QPointer<ChatProfileScreen> self(this);
    _isLoading = true;
    emit changed();
    Json::Array clients = co_await GetListApi::getChatClients(nullptr);
    // The page may have been closed during the request. No member may be touched before this test.
    if (!self)
        co_return;
    _chatClients = std::move(clients);
    // Starts from the members known now; _addMembers replaces the list after a successful send.
    _selectedUsers = _memberNames();
    _isLoading = false;
    emit changed();
}

ChatAddMembersSheet *ChatProfileScreen::addMembersSheet() const
{
    return _sheet;
}

QString ChatProfileScreen::ownUsername() const
{
    return storedText(QStringLiteral("username"));
}

// Compares user names, since the stored data read here gives the user's own name and no id.
// Entries of _owners that are not maps are passed over.
bool ChatProfileScreen::isOwner() const
{
    const QString own = ownUsername();
    return std::any_of(_owners.begin(), _owners.end(), [&](const Json::Value &owner) {
        return owner.is_object() && field(owner.get_object(), "username") == own;
    });
}

// Compares ids, unlike isOwner(). It decides on the "Owner" badge and, with isOwner(), on the
// remove button of a row.
bool ChatProfileScreen::_isMemberOwner(const Json::Object &member) const
{
    const QString id = field(member, "id");
    // Without this test a member lacking an id would equal an owner lacking one, as both read as
    // empty. Members added on this page may have no id.
    if (id.isEmpty())
        return false;
    return std::any_of(_owners.begin(), _owners.end(), [&](const Json::Value &owner) {
        return owner.is_object() && field(owner.get_object(), "id") == id;
    });
}

int ChatProfileScreen::onlineCount() const
{
    return int(std::count_if(_users.begin(), _users.end(),
                             [](const Json::Value &user) { return user.is_object() && isOnline(user.get_object()); }));
}

// Keeps the order and any repeats of _users and passes over entries that are not maps. The result
// is a copy, so callers can edit it into the list they send without changing the page.
QStringList ChatProfileScreen::_memberNames() const
{
    QStringList names;
    for (const Json::Value &user : _users) {
        if (user.is_object())
            names.append(field(user.get_object(), "username"));
    }
    return names;
}

// The stored token goes first and the one given at construction is the fallback. It is looked up
// for each frame, so a token stored while the page is open is used from the next send on.
QString ChatProfileScreen::_tokenToSend() const
{
    const QString stored = storedText(QStringLiteral("chat_session_token"));
    return stored.isEmpty() ? _sessionToken : stored;
}

// The first match wins. A stranger still gets a map with "name", so callers can read that key
// without a test: "bob" without a record yields the name "bob".
Json::Object ChatProfileScreen::getUserByUsername(const QString &username) const
{
    for (const Json::Value &client : _clients) {
        const Json::Object *record = client.if_object();
        if (record && field(*record, "username") == username)
            return *record;
    }
    return Json::Object{{"name", Json::fromQString(username)}};
}

QWidget *ChatProfileScreen::_buildAvatar(const QString &username, int width, int height, int fontSize, QWidget *parent)
{
    // Points into _clients rather than copying the record. That holds because _clients is not
    // changed during this call.
    const Json::Object *partner = nullptr;
    for (const Json::Value &client : _clients) {
        const Json::Object *record = client.if_object();
        if (record && field(*record, "username") == username)
            partner = record;
    }
    const QString name = partner ? field(*partner, "name") : QString();
    const QString image = partner ? field(*partner, "image") : QString();
    InitialsAvatar::Look look;
    // The circle must fit both sides, so the smaller one sets it: 80 by 80 gives 80, and 44 by 60
    // would give 44.
    look.diameter = std::min(width, height);
    look.background = avatarGround;
    look.foreground = avatarInk;
    look.fontSize = fontSize;
    look.fontWeight = QFont::DemiBold;
    // An empty or unknown partner name falls back to the user name, so the avatar still has a text
    // to take its initials from.
    auto *avatar = new InitialsAvatar(name.isEmpty() ? username : name, image, look,
                                      QString::fromLatin1(InitialsAvatar::personFallback), parent);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setFixedSize(width, height);
    return avatar;
}

QWidget *ChatProfileScreen::_buildActionTile(MaterialIcon::Glyph icon, const QColor &color,
                                             std::function<void()> action, const QString &label)
{
    auto *tile = new QPushButton;
    tile->setCursor(Qt::PointingHandCursor);
    // With margins of 8 above and below, 64 leaves 48 for the row, enough for the circle of 40.
    tile->setFixedHeight(64);
    tile->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; text-align: left; }"
                                       "QPushButton:hover { background: #0A000000; border-radius: 12px; }"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    auto *circle = MaterialIcon::label(icon, 22, color, tile);
    circle->setFixedSize(40, 40);
    circle->setAlignment(Qt::AlignCenter);
    // The circle is filled with the icon's own colour at alpha 26 of 255, about a tenth. Its
    // corner radius of 20 is half of the 40 side, which makes it round.
    QColor tint = color;
    tint.setAlpha(26);
    circle->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 20px; }").arg(tint.name(QColor::HexArgb)));
    row->addWidget(circle);
    auto *text = QueueViews::textLabel(label, 16, QFont::DemiBold, color == red ? red : darkText, tile);
    text->setObjectName(QStringLiteral("tileLabel"));
    row->addWidget(text, 1);
    // The chevron points towards the end of the line, so a right-to-left layout needs the mirrored
    // glyph.
    const MaterialIcon::Glyph chevron =
        layoutDirection() == Qt::RightToLeft ? MaterialIcon::arrowBackIos : MaterialIcon::chevronRight;
    row->addWidget(MaterialIcon::label(chevron, 20, grey, tile));
    // The page is the receiver, so Qt drops the connection when the page is destroyed and the
    // action, which captures the page, can't run after that.
    connect(tile, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return tile;
}

// Does two jobs: the first call creates the widgets, and each call refreshes the counts, the
// spinner and the rows. Whatever is set only inside the first block, such as the title, the
// description and the tiles, does not follow later changes.
void ChatProfileScreen::build()
{
    // _memberCount doubles as the sign that the page exists. It is set inside this block, so the
    // block runs once; repeating it would add a second scroll area to the body.
    if (!_memberCount) {
        body()->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("profileScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *page = new QWidget(scroll);
        page->setObjectName(QStringLiteral("profilePage"));
        page->setStyleSheet(QStringLiteral("#profilePage { background: #F5F6FA; }"));
        auto *outer = new QHBoxLayout(page);
        outer->setContentsMargins(16, 16, 16, 24);
        auto *content = new QWidget(page);
        // The page margins are 16 on each side, so from a page width of 752 the content stays at
        // 720 and the rest is left free.
        content->setMaximumWidth(contentWidth);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        outer->addWidget(content, 1, Qt::AlignTop);

        // The header.
        QWidget *header = card(content, QStringLiteral("profileHeader"));
        auto *headerColumn = new QVBoxLayout(header);
        headerColumn->setContentsMargins(24, 24, 24, 24);
        headerColumn->setSpacing(8);
        // The room name is looked up as if it were a user name. When a client has that user name,
        // the header shows the client's name and picture; otherwise it shows the room name itself.
        headerColumn->addWidget(_buildAvatar(_roomName, 80, 80, 45, header), 0, Qt::AlignHCenter);
        auto *name =
            QueueViews::textLabel(field(getUserByUsername(_roomName), "name"), 22, QFont::Bold, darkText, header);
        name->setObjectName(QStringLiteral("roomTitle"));
        name->setAlignment(Qt::AlignCenter);
        name->setWordWrap(true);
        headerColumn->addWidget(name);
        auto *countLine = new QHBoxLayout;
        countLine->setSpacing(6);
        countLine->addStretch();
        countLine->addWidget(MaterialIcon::label(MaterialIcon::group, 18, grey, header));
        _memberCount = QueueViews::textLabel(QString(), 14, QFont::Normal, QColor::fromRgba(0xFF616161), header);
        _memberCount->setObjectName(QStringLiteral("memberCount"));
        countLine->addWidget(_memberCount);
        countLine->addStretch();
        headerColumn->addLayout(countLine);
        // No box is made for an empty description, so descriptionBox() stays null and callers have
        // to expect that.
        if (!_description.isEmpty()) {
            _descriptionBox = new QWidget(header);
            _descriptionBox->setObjectName(QStringLiteral("descriptionBox"));
            _descriptionBox->setAttribute(Qt::WA_StyledBackground);
            _descriptionBox->setStyleSheet(QStringLiteral(
                "#descriptionBox { background: #F8F9FC; border: 1px solid #E0E0E0; border-radius: 12px; }"));
            auto *line = new QHBoxLayout(_descriptionBox);
            line->setContentsMargins(12, 10, 12, 10);
            line->setSpacing(8);
            line->addWidget(MaterialIcon::label(MaterialIcon::info, 18, ColorManager::mainColor, _descriptionBox), 0,
                            Qt::AlignTop);
            auto *text =
                QueueViews::textLabel(_description, 14, QFont::Normal, QColor::fromRgba(0xFF424242), _descriptionBox);
            text->setObjectName(QStringLiteral("descriptionText"));
            text->setWordWrap(true);
            line->addWidget(text, 1);
            headerColumn->addSpacing(8);
            headerColumn->addWidget(_descriptionBox);
        }
        column->addWidget(header);

        // The actions.
        QWidget *actions = card(content, QStringLiteral("profileActions"));
        auto *actionColumn = new QVBoxLayout(actions);
        actionColumn->setContentsMargins(8, 8, 8, 8);
        actionColumn->setSpacing(0);
        // Ownership is decided here once, as _owners does not change after construction. For other
        // users addMembersTile() stays null.
        if (isOwner()) {
            _addTile = _buildActionTile(
                MaterialIcon::groupAdd, ColorManager::mainColor, [this] { _showAddMembersBottomSheet(); },
                QStringLiteral("Add Members"));
            _addTile->setObjectName(QStringLiteral("addMembersTile"));
            actionColumn->addWidget(_addTile);
        }
        // Offered without an ownership test; whether the user is in the room at all is checked
        // later, in _leaveRoom().
        _leaveTile = _buildActionTile(
            exitToApp, red, [this] { _showLeaveRoomDialog(); }, QStringLiteral("Leave Room"));
        _leaveTile->setObjectName(QStringLiteral("leaveRoomTile"));
        actionColumn->addWidget(_leaveTile);
        column->addWidget(actions);

        // The members.
        QWidget *members = card(content, QStringLiteral("membersPanel"));
        auto *membersColumn = new QVBoxLayout(members);
        membersColumn->setContentsMargins(16, 16, 16, 16);
        membersColumn->setSpacing(12);
        auto *headingLine = new QHBoxLayout;
        _membersHeading = QueueViews::textLabel(QString(), 18, QFont::Bold, darkText, members);
        _membersHeading->setObjectName(QStringLiteral("membersHeading"));
        headingLine->addWidget(_membersHeading, 1);
        _onlinePill = badge(QString(), QColor::fromRgba(0xFF2E7D32), QColor::fromRgba(0xFFE8F5E9),
                            QStringLiteral("onlinePill"), members);
        headingLine->addWidget(_onlinePill);
        membersColumn->addLayout(headingLine);
        _membersSpinner = new ProgressCircle(32, 3, ColorManager::mainColor, members);
        _membersSpinner->setObjectName(QStringLiteral("membersSpinner"));
        membersColumn->addWidget(_membersSpinner, 0, Qt::AlignHCenter);
        _rowsBox = new QWidget(members);
        _rowsColumn = new QVBoxLayout(_rowsBox);
        _rowsColumn->setContentsMargins(0, 0, 0, 0);
        _rowsColumn->setSpacing(8);
        membersColumn->addWidget(_rowsBox);
        column->addWidget(members);
        column->addStretch();

        // The page is handed over after its layout has been set, as QScrollArea requires; a layout
        // added later would leave the contents invisible.
        scroll->setWidget(page);
        body()->addWidget(scroll);
    }
    // From here on the code runs at each redraw. With three members of whom one is online the
    // texts are "3 members", "Members (3)" and "1 online".
    const int count = int(_users.size());
    _memberCount->setText(QString::number(count) + QStringLiteral(" members"));
    _membersHeading->setText(QStringLiteral("Members (") + QString::number(count) + QStringLiteral(")"));
    _onlinePill->setText(QString::number(onlineCount()) + QStringLiteral(" online"));
    // The spinner and the rows exclude each other: exactly one of them is switched on, depending
    // on _isLoading.
    _membersSpinner->setVisible(_isLoading);
    _rowsBox->setVisible(!_isLoading);
    _buildRows();
}

// Replaces all rows instead of comparing old and new ones, so pointers taken from memberRows()
// must not be kept across a redraw.
void ChatProfileScreen::_buildRows()
{
    // A row may hold the button whose press is being handled.
    for (QWidget *row : std::as_const(_rows)) {
        // deleteLater() waits for the event loop. Hiding the row now keeps it from being shown and
        // from taking space in the layout beside the new rows until then.
        row->hide();
        row->deleteLater();
    }
    _rows.clear();
    if (_isLoading)
        return;
    for (const Json::Value &user : std::as_const(_users)) {
        if (!user.is_object())
            continue;
        QWidget *row = _buildMemberRow(user.get_object());
        _rowsColumn->addWidget(row);
        _rows.append(row);
    }
}

// Builds one row from a map that lives inside _users. The reference is good only during this call,
// so anything needed later has to be copied.
QWidget *ChatProfileScreen::_buildMemberRow(const Json::Object &member)
{
    const QString own = ownUsername();
    const QString username = field(member, "username");
    const bool online = isOnline(member);
    const bool owner = _isMemberOwner(member);
    const bool mine = username == own;

    auto *row = new QWidget(_rowsBox);
    row->setObjectName(QStringLiteral("memberRow"));
    // The raw user name, not the shown name, goes into the property, so a row can be matched with
    // its member even when a partner's name is displayed.
    row->setProperty("username", username);
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#memberRow { background: #FAFAFC; border-radius: 12px; }"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(12);

    auto *avatarBox = new QWidget(row);
    avatarBox->setFixedSize(44, 44);
    // The avatar is placed by its parent without a layout, at the top left of the box and filling
    // it. The parent owns it, so the result can be ignored.
    _buildAvatar(username, 44, 44, 25, avatarBox);
    if (online) {
        auto *dot = new QWidget(avatarBox);
        dot->setObjectName(QStringLiteral("onlineDot"));
        dot->setAttribute(Qt::WA_StyledBackground);
        dot->setFixedSize(12, 12);
        // The box is 44 wide and high and the dot 12, so 32 puts it flush into the lower right
        // corner. In a right-to-left layout x is 0, the lower left corner.
        dot->move(layoutDirection() == Qt::RightToLeft ? 0 : 32, 32);
        dot->setStyleSheet(QStringLiteral("#onlineDot { background: %1; border: 2px solid white; border-radius: 6px; }")
                               .arg(green.name()));
    }
    line->addWidget(avatarBox);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    // An empty name becomes "Unknown" before the lookup, which then returns that same word unless
    // a client carries it as user name.
    const QString shown = username.isEmpty() ? QStringLiteral("Unknown") : username;
    auto *name = QueueViews::textLabel(field(getUserByUsername(shown), "name"), 15, QFont::DemiBold, darkText, row);
    name->setObjectName(QStringLiteral("memberName"));
    nameLine->addWidget(name);
    if (owner)
        nameLine->addWidget(badge(QStringLiteral("Owner"), Qt::white, amber, QStringLiteral("ownerBadge"), row));
    if (mine) {
        QColor tint = ColorManager::mainColor;
        tint.setAlpha(31);
        nameLine->addWidget(
            badge(QStringLiteral("You"), ColorManager::mainColor, tint, QStringLiteral("youBadge"), row));
    }
    nameLine->addStretch();
    texts->addLayout(nameLine);
    auto *status = QueueViews::textLabel(online ? QStringLiteral("Online") : QStringLiteral("Offline"), 13,
                                         QFont::Normal, online ? green : grey, row);
    status->setObjectName(QStringLiteral("memberStatus"));
    texts->addWidget(status);
    line->addLayout(texts, 1);

    // Owners can't be removed here, and the user's own row has no button because leaving goes
    // through its own tile and its own frame.
    if (isOwner() && !owner && !mine) {
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("removeMember"));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setIcon(MaterialIcon::icon(personRemove, 22, red));
        remove->setIconSize(QSize(22, 22));
        remove->setToolTip(QStringLiteral("Remove"));
        // The map is captured by value. The row's reference points into _users, which may have
        // been rearranged or cut by the time of the click.
        connect(remove, &QToolButton::clicked, this, [this, member] { _showRemoveMemberDialog(member); });
        line->addWidget(remove);
    }
    return row;
}

// The map is taken by value because a coroutine keeps its parameters but not what a reference
// points to, and the dialog may stay open long after the click handler has returned.
QCoro::Task<> ChatProfileScreen::_showRemoveMemberDialog(Json::Object member)
{
    const QPointer<ChatProfileScreen> self(this);
    const QString username = field(member, "username");
    const QString title = QStringLiteral("Remove Member?");
    const QString text = QStringLiteral("Remove ") + username + QStringLiteral(" from this room?");
    const QString confirm = QStringLiteral("Remove");
    const bool confirmed = co_await confirmChange(this, personRemove, title, text, confirm);
    // The page is tested before the answer, as _removeMember works on its members. That call runs
    // on by itself; nothing here waits for it.
    if (self && confirmed)
        _removeMember(username);
}

// Removes while walking: after an erase the next entry has moved to the same index, so i advances
// only when nothing was taken out. An empty result means that nobody had the name.
QList<QPair<qsizetype, Json::Value>> ChatProfileScreen::_takeMembers(const QString &username)
{
    QList<QPair<qsizetype, Json::Value>> removed;
    for (std::size_t i = 0; i < _users.size();) {
        const Json::Object *member = _users[i].if_object();
        if (member && field(*member, "username") == username) {
            // Adding the number already removed turns the current index back into the original
            // one. Taking "a" from a, b, a, c finds it at 0 and then, in b, a, c, at 1; the places
            // noted are 0 and 1 + 1 = 2.
            removed.append({qsizetype(i + removed.size()), _users[i]});
            _users.erase(_users.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    return removed;
}

void ChatProfileScreen::_putBack(const QList<QPair<qsizetype, Json::Value>> &removed)
{
    for (const auto &[place, member] : removed) {
        const QString username = member.is_object() ? field(member.get_object(), "username") : QString();
        // The member may have been added again while the frame was on its way; putting the old map
        // back as well would list the name twice.
        if (_memberNames().contains(username))
            continue;
        // The list may have become shorter in the meantime. A member from place 2 goes to place 1
        // when only one is left, which keeps the insert in range.
        const auto at = std::min<std::size_t>(std::size_t(place), _users.size());
        _users.insert(_users.begin() + std::ptrdiff_t(at), member);
    }
}

// The common end of the three member changes, called after the page already shows the new state.
// The result is true only if sending succeeded and the page still exists, so after true a caller
// may use its members, and after false it must leave them alone.
QCoro::Task<bool> ChatProfileScreen::_sendChange(Json::Object frame, QString failure, std::function<void()> undo)
{
    const QPointer<ChatProfileScreen> self(this);
    const Status sent = co_await _webSocketManager.send(std::move(frame));
    // The undo functions capture the bare page pointer, so none may run once the page is gone.
    if (!self)
        co_return false;
    if (sent)
        co_return true;
    qCWarning(lcChat).noquote() << QStringLiteral("❌ [ChatProfile] ") + failure + sent.error();
    // The undo comes before changed(), so that the redraw already shows the restored members.
    undo();
    emit changed();
    _showSuccessSnackBar(failure + sent.error());
    co_return false;
}

// Takes the name by value, because it is still needed for the message after the wait. The list may
// have changed while the dialog was open, so membership is checked again before anything is
// altered.
QCoro::Task<> ChatProfileScreen::_removeMember(QString username)
{
    QStringList names = _memberNames();
    if (!names.contains(username)) {
        _showSuccessSnackBar(QStringLiteral("The user '") + username + QStringLiteral("' is not in this room."));
        co_return;
    }
    // The frame carries the complete remaining list, not the difference: removing bob from ann,
    // bob, cy sends ann and cy.
    names.removeAll(username);
    const QList<QPair<qsizetype, Json::Value>> removed = _takeMembers(username);
    emit changed();
    Json::Object frame = ChatProtocol::updateRoomMembers(_roomId, _tokenToSend(), _roomName, _description, names);
    QString failure = QStringLiteral("Could not remove '") + username + QStringLiteral("': ");
    // The undo owns a copy of the removed maps, so ids and online marks come back as they were and
    // not just the names.
    std::function<void()> undo = [this, removed] { _putBack(removed); };
    const bool sent = co_await _sendChange(std::move(frame), std::move(failure), std::move(undo));
    if (sent)
        _showSuccessSnackBar(QStringLiteral("'") + username + QStringLiteral("' has been removed from the room."));
}

QCoro::Task<> ChatProfileScreen::_showLeaveRoomDialog()
{
    const QPointer<ChatProfileScreen> self(this);
    const QString title = QStringLiteral("Leave Room?");
    const QString text = QStringLiteral("You will no longer receive messages from this room.");
    const QString confirm = QStringLiteral("Leave");
    const bool confirmed = co_await confirmChange(this, exitToApp, title, text, confirm);
    if (self && confirmed)
        _leaveRoom();
}

// Follows the same path as _removeMember but sends a LeaveRoom frame, which names no users. Both
// checks come before the list is touched, so a refusal needs no undo.
QCoro::Task<> ChatProfileScreen::_leaveRoom()
{
    const QString own = ownUsername();
    // Must come first: an empty name would match members whose map has no user name.
    if (own.isEmpty()) {
        _showSuccessSnackBar(QStringLiteral("Username not found. Please try again."));
        co_return;
    }
    if (!_memberNames().contains(own)) {
        _showSuccessSnackBar(QStringLiteral("You can't leave a room you're not part of."));
        co_return;
    }
    const QList<QPair<qsizetype, Json::Value>> removed = _takeMembers(own);
    emit changed();
    Json::Object frame = ChatProtocol::leaveRoom(_roomId, _tokenToSend());
    QString failure = QStringLiteral("Could not leave the room: ");
    std::function<void()> undo = [this, removed] { _putBack(removed); };
    const bool sent = co_await _sendChange(std::move(frame), std::move(failure), std::move(undo));
    if (sent)
        _showSuccessSnackBar(QStringLiteral("You have successfully left the room."));
}

// Opens the sheet without waiting for a result. The sheet gets a reference to this page, so the
// page has to live at least as long as the sheet uses it.
void ChatProfileScreen::_showAddMembersBottomSheet()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto *sheet = new ChatAddMembersSheet(*this);
    // Held by a QPointer, so addMembersSheet() turns null by itself once the sheet is deleted.
    _sheet = sheet;
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    options.scrollControlled = true;
    options.sheet.height = 0.8;
    options.sheet.minHeight = 0.5;
    options.sheet.maxHeight = 0.95;
    options.sheet.handle = true;
    navigator->open(sheet, options);
}

// Appends the picks that are new and sends the whole list. With members ann and bob and the picks
// bob, dan, dan, only dan joins: bob is known already and the second dan is found in users by
// then. The frame lists ann, bob, dan.
QCoro::Task<> ChatProfileScreen::_addMembers(QStringList picks)
{
    QStringList users = _memberNames();
    QStringList joined;
    for (const QString &pick : std::as_const(picks)) {
        if (users.contains(pick))
            continue;
        users.append(pick);
        joined.append(pick);
    }
    if (joined.isEmpty())
        co_return;
    // The new members show offline until the profile is opened again.
    for (const QString &username : std::as_const(joined)) {
        Json::Object member;
        // The id is taken from the fetched partner list, so that _isMemberOwner can compare it. A
        // partner that is not found, or has no id, is added with the user name alone.
        for (const Json::Value &partner : std::as_const(_chatClients)) {
            const Json::Object *record = partner.if_object();
            if (record && field(*record, "username") == username) {
                if (const Json::Value *id = record->if_contains("id"))
                    member["id"] = *id;
                break;
            }
        }
        member["username"] = Json::fromQString(username);
        _users.push_back(std::move(member));
    }
    emit changed();
    Json::Object frame = ChatProtocol::updateRoomMembers(_roomId, _tokenToSend(), _roomName, _description, users);
    QString failure = QStringLiteral("Could not add members: ");
    // Removing by name can't hit earlier members, because joined holds only names that were not in
    // the room before.
    std::function<void()> undo = [this, joined] {
        for (const QString &username : joined)
            _takeMembers(username);
    };
    const bool sent = co_await _sendChange(std::move(frame), std::move(failure), std::move(undo));
    if (!sent)
        co_return;
    // Set only after a successful send, so after a failure the list still holds the former names.
    _selectedUsers = users;
    _showSuccessSnackBar(QStringLiteral("Members added successfully"));
}

// Shows refusals and failures as well as successes, all with the same colour and check icon; only
// the text tells them apart.
void ChatProfileScreen::_showSuccessSnackBar(const QString &text)
{
    SnackBar bar;
    bar.text = text;
    bar.background = ColorManager::mainColor;
    bar.checkIcon = true;
    Messenger::show(nullptr, bar);
}
