/*
 * Builds the chat pages for screenshots: the room list, contacts, new channel, rooms, composer,
 * profiles and image viewer. The builders start from dana's session, which fills the local stores
 * and puts a home screen at the bottom, and then open a page on its navigator. States that need
 * loaded data are reached by timers that fire after the builder has returned, so the event loop
 * must keep running before the picture is taken. Stored values, scripted server answers and the
 * replaced connection manager are shared state, and they are undone when the returned app is
 * destroyed.
 */
#include "chat_list_gallery.h"

#include "demo_chat_server.h"
#include "modules/chatV2/chat_add_members_sheet.h"
#include "modules/chatV2/chat_create_screen.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_list_users.h"
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_profile_screen.h"
#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/chat_room_lists.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/image_viewer_screen.h"
#include "modules/chatV2/web_socket_manager.h"
#include "modules/home/home_screen.h"
#include "platform/emoji_picker.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "stand_in_chat_server.h"
#include "stored_while_shown.h"
#include "support/picker_fakes.h"

#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

#include <functional>

namespace {

// Dana's record as her sign-in stores it, pointing at the demo chat server.
Json::Object danaRecord(const ScreenshotContext &context)
{
    // The token comes from the same DemoChatServer::chatToken call that signOnAsDana uses, so the
    // stored record and a direct sign-on present the same credentials. The chat_client entry is
    // the part chatListError removes.
    return Json::Object{{"id", 1},
                        {"name", "Dana Whitfield"},
                        {"username", "dana"},
                        {"chat_server", Json::fromQString(context.chat.chatServer())},
                        {"chat_server_ws", Json::fromQString(StandInChatServer::chatPath())},
                        {"chat_client", Json::Object{{"username", "dana"},
                                                     {"token", Json::fromQString(DemoChatServer::chatToken("dana"))}}}};
}

// Stores the key-value (none: removes it) until the owner goes, then puts back what was there.
void saveWhileShown(QObject *owner, const QString &key, std::optional<Json::Value> value)
{
    // Read before the write, as otherwise the demo value itself would be put back later. A null
    // counts as absent: if "username" was not stored, it holds "dana" while shown and is removed
    // afterwards.
    const Json::Value before = CacheHelper::getData(key);
    if (value)
        QCoro::waitFor(CacheHelper::saveData(key, std::move(*value)));
    else
        QCoro::waitFor(CacheHelper::removeData(key));
    // Key and old value are captured by copy because the handler runs long after this function has
    // returned. The owner's lifetime is thus the lifetime of the demo value.
    QObject::connect(owner, &QObject::destroyed, [key, before] {
        if (before.is_null())
            CacheHelper::removeData(key);
        else
            CacheHelper::saveData(key, before);
    });
}

// Dana's session with the home screen as its first page, mirrored for Arabic.
std::unique_ptr<MyApp> danaSession(ScreenshotContext &context, const Json::Object &record)
{
    auto app = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    // A token that is already stored is kept; the demo one only fills the gap, and is removed
    // again with the app.
    if (!CacheHelper::getData(QStringLiteral("token")).is_string())
        saveWhileShown(app.get(), QStringLiteral("token"), Json::Value("demo-gallery-token"));
    // These two must agree with the id and username in danaRecord, since pages can take dana's
    // identity from either place.
    saveWhileShown(app.get(), QStringLiteral("id"), Json::Value(1));
    saveWhileShown(app.get(), QStringLiteral("username"), Json::Value("dana"));
    writeWhileShown(app.get(), QStringLiteral("authUser"), record);
    return app;
}

// The chat list pushed over the home screen of dana's session, with her own
// list "Field Team" beside the three default ones.
std::unique_ptr<MyApp> shown(ScreenshotContext &context, const Json::Object &record, ChatListScreen **screen = nullptr)
{
    std::unique_ptr<MyApp> app = danaSession(context, record);
    // The custom list is added to the defaults and stored before ChatListScreen is constructed, so
    // the page can find it from the start. Its room ids 101 and 103 are the direct room and
    // "Dispatch" used further down.
    Json::Array lists = ChatRoomLists::defaults();
    lists.push_back(Json::Object{{"name", "Field Team"}, {"room_ids", Json::Array{101, 103}}});
    writeWhileShown(app.get(), ChatRoomLists::storageKey(), std::move(lists));
    auto *list = new ChatListScreen;
    app->navigator()->open(list);
    // The caller gets a borrowed pointer for its timers; the page stays with the navigator.
    if (screen)
        *screen = list;
    return app;
}

} // namespace

std::unique_ptr<QWidget> chatList(ScreenshotContext &context)
{
    return shown(context, danaRecord(context));
}

std::unique_ptr<QWidget> chatListEmpty(ScreenshotContext &context)
{
    const QString rooms = QStringLiteral("GetRooms");
    // Scripted before the list is opened, so that its first request for rooms already gets the
    // empty answer. The script is keyed by the request name "GetRooms", while the answer carries
    // the event name "get_rooms".
    context.chat.script(rooms, ChatAnswer::json(Json::Object{{"event", "get_rooms"}, {"data", Json::Array()}}));
    std::unique_ptr<MyApp> app = shown(context, danaRecord(context));
    // The server belongs to the context and serves other screenshots too, so the script must go
    // with this app. The server is captured by reference and therefore has to outlive the app.
    QObject::connect(app.get(), &QObject::destroyed, [&chat = context.chat, rooms] { chat.removeScript(rooms); });
    return app;
}

std::unique_ptr<QWidget> chatListError(ScreenshotContext &context)
{
    // A record without its chat user: the list cannot sign on.
    Json::Object record = danaRecord(context);
    record.erase("chat_client");
    // The cached session token has to be gone before the list opens, or the list could use it in
    // place of the missing chat user. The app does not exist yet at that point, so a temporary
    // owner holds the restore and is handed to the app afterwards.
    auto *holder = new QObject;
    saveWhileShown(holder, QStringLiteral("chat_session_token"), std::nullopt);
    std::unique_ptr<MyApp> app = shown(context, record);
    holder->setParent(app.get());
    return app;
}

std::unique_ptr<QWidget> chatListCreateSheet(ScreenshotContext &context)
{
    ChatListScreen *screen = nullptr;
    std::unique_ptr<MyApp> app = shown(context, danaRecord(context), &screen);
    // Opened once the rooms are in, with a name typed and two rooms ticked.
    QTimer::singleShot(1800, screen, [screen] {
        screen->showCreateListBottomSheet();
        // The sheet is fetched as the navigator's top page right after it was opened. The cast
        // gives null if something else is on top, and the picture then shows the page without the
        // typed name and ticks.
        auto *sheet = qobject_cast<CreateListSheet *>(Navigator::of(screen)->top());
        if (!sheet)
            return;
        sheet->nameController()->setText(QStringLiteral("Front office"));
        for (const CreateListRow *row : sheet->rows()) {
            // Room ids are optional, so a row without one is skipped before the id is
            // dereferenced. Leaving out 103 keeps an unticked row beside the ticked ones.
            if (row->room().id && *row->room().id != 103)
                sheet->toggleRoomSelection(*row->room().id);
        }
    });
    return app;
}

namespace {

// The chat list with its Contacts tab chosen once the list has signed on.
std::unique_ptr<MyApp> contacts(ScreenshotContext &context, std::function<void(ChatCreateScreen *)> then)
{
    ChatListScreen *screen = nullptr;
    std::unique_ptr<MyApp> app = shown(context, danaRecord(context), &screen);
    // Two delays follow each other: the tab changes after 1200 ms, and the callback runs 900 ms
    // later, about 2100 ms after the start, when the contacts have had time to load. An empty
    // callback leaves the plain tab.
    QTimer::singleShot(1200, screen, [screen, then = std::move(then)] {
        screen->tabBar()->setCurrentIndex(1);
        // The callback is copied into the inner timer because the outer closure is gone by the
        // time that timer fires.
        if (then)
            QTimer::singleShot(900, screen, [screen, then] { then(screen->contactsScreen()); });
    });
    return app;
}

// The new-channel page over the chat list, once the list has signed on.
std::unique_ptr<MyApp> newChannel(ScreenshotContext &context, std::function<void(ChatListUsers *)> then)
{
    ChatListScreen *screen = nullptr;
    std::unique_ptr<MyApp> app = shown(context, danaRecord(context), &screen);
    QTimer::singleShot(1200, screen, [screen, then = std::move(then)] {
        // The session token is read when the timer fires, not when the builder runs, because it is
        // only there after the list has signed on. Without one the page gets an empty string.
        auto *page = new ChatListUsers(screen->sessionToken().value_or(QString()));
        Navigator::of(screen)->open(page);
        // The page is the context here, so closing it cancels the callback. With the first delay
        // this comes to about 1900 ms after the start.
        if (then)
            QTimer::singleShot(700, page, [page, then] { then(page); });
    });
    return app;
}

} // namespace

std::unique_ptr<QWidget> chatContacts(ScreenshotContext &context)
{
    return contacts(context, {});
}

std::unique_ptr<QWidget> chatContactsSearch(ScreenshotContext &context)
{
    return contacts(context, [](ChatCreateScreen *screen) {
        // The search has to be switched on before its field is filled.
        screen->_toggleSearch();
        screen->searchField()->setText(QStringLiteral("ke"));
    });
}

std::unique_ptr<QWidget> chatContactsBusy(ScreenshotContext &context)
{
    // The request stays unanswered while shown.
    const QString request = QStringLiteral("UpdateOrMakeRoom");
    // In place before the contacts callback sends the request, which happens about two seconds
    // later. With no answer the page stays in its waiting state for as long as the picture needs.
    context.chat.script(request, ChatAnswer::none());
    std::unique_ptr<MyApp> app =
        contacts(context, [](ChatCreateScreen *screen) { screen->_createDirectMessage(QStringLiteral("akeller")); });
    QObject::connect(app.get(), &QObject::destroyed, [&chat = context.chat, request] { chat.removeScript(request); });
    return app;
}

std::unique_ptr<QWidget> chatNewChannel(ScreenshotContext &context)
{
    return newChannel(context, {});
}

std::unique_ptr<QWidget> chatNewChannelPicked(ScreenshotContext &context)
{
    return newChannel(context, [](ChatListUsers *page) {
        page->toggleUserSelection(QStringLiteral("omar"));
        page->toggleUserSelection(QStringLiteral("akeller"));
        // Creating is attempted with members chosen but no name entered, which is what brings up
        // the field's error.
        page->_create();
    });
}

namespace {

// The demo's chat partners as the chat list stores them.
Json::Array demoClients()
{
    Json::Array clients;
    // Built from the server's own user table, so names and pictures agree with what the demo
    // server knows about its users.
    for (const DemoChatUser &user : DemoChatServer::users())
        clients.push_back(Json::Object{{"id", user.id},
                                       {"name", Json::fromQString(user.name)},
                                       {"username", Json::fromQString(user.username)},
                                       {"image", Json::fromQString(user.image)}});
    return clients;
}

// The shared chat connection signed on as dana, as the chat list leaves it.
void signOnAsDana(const ScreenshotContext &context)
{
    WebSocketManager &manager = WebSocketManager::instance();
    // The manager is shared, so a connection left by an earlier screenshot is used again. Both
    // conditions are needed: an open socket without a session token has not finished signing on.
    if (manager.connectionState() == ConnectionState::connected && manager.sessionToken())
        return;
    // Connecting is awaited before the register frame is sent, as the frame needs an open socket.
    QCoro::waitFor(
        manager.connect(ChatProtocol::endpointAddress(context.chat.chatServer(), StandInChatServer::chatPath())));
    QCoro::waitFor(
        manager.send(ChatProtocol::registerFrame(QStringLiteral("dana"), DemoChatServer::chatToken("dana"))));
    // Sending the frame does not yet yield a token; that arrives later through the event loop, so
    // a nested loop runs here. It is checked every 20 ms, so a token arriving after 130 ms ends
    // the wait at about 140 ms.
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        if (manager.sessionToken())
            wait.quit();
    });
    poll.start(20);
    // Gives up after three seconds so that a silent server cannot block the gallery. The function
    // then returns without a token, and callers must cope with that.
    QTimer::singleShot(3000, &wait, &QEventLoop::quit);
    wait.exec();
}

// A demo room pushed over the home screen of dana's session.
std::unique_ptr<MyApp> room(ScreenshotContext &context, const QString &id, const QString &name, const QString &image,
                            const QString &description)
{
    std::unique_ptr<MyApp> app = danaSession(context, danaRecord(context));
    writeWhileShown(app.get(), QStringLiteral("clients"), demoClients());
    // Order matters: the client list is stored and the sign-on finished before the token is read
    // and ChatScreen is constructed with it. After a failed sign-on the room still opens, with an
    // empty token.
    signOnAsDana(context);
    const std::optional<QString> token = WebSocketManager::instance().sessionToken();
    app->navigator()->open(
        new ChatScreen(id, name, image, QStringLiteral("dana"), token.value_or(QString()), description));
    return app;
}

} // namespace

std::unique_ptr<QWidget> chatRoomDirect(ScreenshotContext &context)
{
    // A direct room is given the partner's username as its name and his picture; the group rooms
    // pass an empty image.
    return room(context, QStringLiteral("101"), QStringLiteral("omar"), QStringLiteral("avatars/omar.png"),
                QStringLiteral("Direct message"));
}

std::unique_ptr<QWidget> chatRoomDirectEarlier(ScreenshotContext &context)
{
    std::unique_ptr<QWidget> app = chatRoomDirect(context);
    // The cast to MyApp holds because chatRoomDirect returns the app made by room(), whose top
    // page is the ChatScreen just opened.
    auto *screen = qobject_cast<ChatScreen *>(static_cast<MyApp *>(app.get())->navigator()->top());
    // Once the messages are in and the list has run to its end: back up to the quote's document.
    QTimer::singleShot(1800, screen, [screen] {
        ChatMessageListView *list = screen->messageList();
        const ChatRoomMessageList &messages = screen->messages();
        for (std::size_t i = 0; i < messages.size(); ++i) {
            if (messages[i].message.contains("document")) {
                // The row's position is relative to the visible area, so the current scroll value
                // is added to it. With the bar at 900 and the row's top at -350, the new value is
                // 900 - 350 - 8 = 542, which leaves the row 8 pixels below the upper edge. The
                // scroll bar limits the result to its range.
                list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + list->rowRect(i).top() - 8);
                // Only the first match from the oldest end counts; later messages with the same
                // word would scroll the view away again.
                break;
            }
        }
    });
    return app;
}

std::unique_ptr<QWidget> chatRoomGroup(ScreenshotContext &context)
{
    return room(context, QStringLiteral("102"), QStringLiteral("Front Desk"), QString(),
                QStringLiteral("Reception and walk-ins"));
}

std::unique_ptr<QWidget> chatRoomEmpty(ScreenshotContext &context)
{
    const QString event = QStringLiteral("GetLastMessagesInRoom");
    // Must be set before the room opens and asks for its messages. It replaces the answer for that
    // request whatever the room, so it is removed with the app.
    context.chat.script(event,
                        ChatAnswer::json(Json::Object{{"event", "last_messages_in_room"}, {"data", Json::Array()}}));
    std::unique_ptr<MyApp> app = room(context, QStringLiteral("103"), QStringLiteral("Dispatch"), QString(),
                                      QStringLiteral("Vans, parcels and pick-ups"));
    QObject::connect(app.get(), &QObject::destroyed, [&chat = context.chat, event] { chat.removeScript(event); });
    return app;
}

std::unique_ptr<QWidget> chatRoomDisconnected(ScreenshotContext &context)
{
    // A connection manager that never connected stands in for the application's while the room shows.
    auto *offline = new WebSocketManager;
    // Installed before ChatScreen is constructed, so the room picks up the unconnected manager.
    // The room() helper is not used here because it would sign dana on.
    WebSocketManager::setInstanceForTesting(offline);
    std::unique_ptr<MyApp> app = danaSession(context, danaRecord(context));
    writeWhileShown(app.get(), QStringLiteral("clients"), demoClients());
    app->navigator()->open(new ChatScreen(QStringLiteral("102"), QStringLiteral("Front Desk"), QString(),
                                          QStringLiteral("dana"), QString(), QStringLiteral("Reception and walk-ins")));
    // The app takes ownership, so the manager lasts as long as the room that uses it.
    offline->setParent(app.get());
    QObject::connect(app.get(), &QObject::destroyed, [] { WebSocketManager::setInstanceForTesting(nullptr); });
    return app;
}

namespace {

ChatScreen *shownRoom(QWidget *app)
{
    // The static cast is valid only for the apps built in this gallery, which are MyApp objects
    // held as QWidget. The result is null if another page lies on top, so it has to be called
    // before a sheet or dialog is opened.
    return qobject_cast<ChatScreen *>(static_cast<MyApp *>(app)->navigator()->top());
}

// A picture file of the given colours in the temporary folder, for the selection panel.
QString pictureFile(const QString &name, QColor top, QColor bottom)
{
    const QString path = QDir::temp().filePath(QStringLiteral("orvane-screens-") + name);
    // A new QImage has undefined pixels, so the gradient below must cover the whole rectangle. It
    // runs diagonally, from the first colour in the upper left corner to the second in the lower
    // right.
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 240);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 180));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(220, 80), 36, 36);
    // Painting has to end before the image is saved, so that nothing is still pending on it.
    painter.end();
    // The name is fixed per picture, so a later run overwrites the file instead of adding another.
    image.save(path, "PNG");
    return path;
}

// Dana's message of a minute ago as the server sends it to the room, once the room has loaded.
void receiveOwnRecentMessage(ScreenshotContext &context, ChatScreen *screen, std::function<void(ChatScreen *)> then)
{
    // The room gets 1200 ms to load first, so that the pushed message lands after the loaded
    // history and becomes the last one. The callbacks rely on this when they take the last message
    // of the list.
    QTimer::singleShot(1200, screen, [&chat = context.chat, screen, then = std::move(then)] {
        const Json::Object content = ChatProtocol::messageContent(QStringLiteral("I'll send the signed copy today."));
        chat.pushJson(Json::Object{
            {"event", "chat_message"},
            {"data", Json::Object{{"id", 9001},
                                  {"room", 101},
                                  {"username", "dana"},
                                  {"message", Json::fromQString(ChatProtocol::encode(content))},
                                  {"message_information",
                                   Json::fromQString(ChatProtocol::encode(ChatProtocol::messageInformation()))},
                                  {"created_at", QDateTime::currentMSecsSinceEpoch() - 60000}}}});
        // The pushed message needs a moment to travel through the connection. The callback runs
        // only if id 9001 is found; otherwise the room is shown as it is, and no action is opened
        // on a wrong message.
        QTimer::singleShot(500, screen, [screen, then] {
            const ChatRoomMessageList &messages = screen->messages();
            // Counts down from the newest message. The test comes before the decrement, so a size
            // of 3 visits 2, 1 and 0, and an empty list visits nothing although the index is
            // unsigned.
            for (std::size_t i = messages.size(); i-- > 0;) {
                if (messages[i].idText() == QLatin1String("9001"))
                    return then(screen);
            }
        });
    });
}

} // namespace

std::unique_ptr<QWidget> chatComposerReplyAndFiles(ScreenshotContext &context)
{
    std::unique_ptr<QWidget> app = chatRoomDirect(context);
    ChatScreen *screen = shownRoom(app.get());
    QTimer::singleShot(1500, screen, [screen] {
        const ChatRoomMessageList &messages = screen->messages();
        // The search runs from the end, so the reply quotes omar's latest message. Without a
        // message of his no reply banner is set, but the files and text still follow.
        for (std::size_t i = messages.size(); i-- > 0;) {
            if (messages[i].username == QLatin1String("omar")) {
                screen->_setReplyMessage(messages[i]);
                break;
            }
        }
        // The recording picker answers at once: each pick is done when it returns.
        RecordingFilePicker picker;
        // The picker holds one answer at a time: the two images are for the first pick, and the
        // answer is replaced before the second. The document is only a path in the temporary
        // folder; this code writes no file for it.
        picker.answer =
            QStringList{pictureFile(QStringLiteral("van.png"), QColor(0x42, 0xA5, 0xF5), QColor(0x0D, 0x47, 0xA1)),
                        pictureFile(QStringLiteral("desk.png"), QColor(0xFF, 0xB7, 0x4D), QColor(0xE6, 0x51, 0x00))};
        screen->_pickImages();
        picker.answer = QStringList{QDir::temp().filePath(QStringLiteral("Maple Leaf parts list.pdf"))};
        screen->_pickFiles();
        screen->messageController()->setText(QStringLiteral("Here are the photos and the list"));
    });
    return app;
}

std::unique_ptr<QWidget> chatComposerEmojiSheet(ScreenshotContext &context)
{
    std::unique_ptr<QWidget> app = chatRoomDirect(context);
    ChatScreen *screen = shownRoom(app.get());
    // The text is set before the picker opens, because the picker then becomes the top page. That
    // is also how it is found in order to switch its tab.
    QTimer::singleShot(1500, screen, [screen] {
        screen->messageController()->setText(QStringLiteral("Great news "));
        screen->_showEmojiPicker();
        if (auto *picker = qobject_cast<EmojiPicker *>(Navigator::of(screen)->top()))
            picker->selectTab(1);
    });
    return app;
}

std::unique_ptr<QWidget> chatMessageActions(ScreenshotContext &context)
{
    std::unique_ptr<QWidget> app = chatRoomDirect(context);
    // Opens the actions on the last message, which is dana's own, sent one minute earlier. The
    // helper calls back only after it has found that message, so the list is not empty when back()
    // is taken.
    receiveOwnRecentMessage(context, shownRoom(app.get()),
                            [](ChatScreen *screen) { screen->_showMessageActions(screen->messages().all().back()); });
    return app;
}

std::unique_ptr<QWidget> chatDeleteDialog(ScreenshotContext &context)
{
    std::unique_ptr<QWidget> app = chatRoomDirect(context);
    // Uses the same fresh message as the actions picture, but goes straight to the dialog without
    // passing through the actions.
    receiveOwnRecentMessage(context, shownRoom(app.get()),
                            [](ChatScreen *screen) { screen->_showDeleteDialog(screen->messages().all().back()); });
    return app;
}

namespace {

// Members of "Front Desk" as the server lists them to the room screen.
const char *frontDeskMembers = R"([{"id":1,"username":"dana","online":true},{"id":2,"username":"omar","online":true},
    {"id":12,"username":"akeller","online":false},{"id":14,"username":"btremblay"}])";

// A room's profile pushed over the home screen of dana's session.
std::unique_ptr<MyApp> profile(ScreenshotContext &context, const QString &room, const QString &name,
                               const QString &description, const char *members, const char *owners,
                               std::function<void(ChatProfileScreen *)> then = {})
{
    std::unique_ptr<MyApp> app = danaSession(context, danaRecord(context));
    // The stored token and the one given to the page are the same text and must be changed
    // together. No sign-on takes place here, as members and owners are handed over directly.
    saveWhileShown(app.get(), QStringLiteral("chat_session_token"), Json::Value("demo-session"));
    // Both texts must be valid JSON arrays, since the parse results are dereferenced at once. Text
    // that does not parse, or is not an array, has no fallback.
    auto *page = new ChatProfileScreen(room, name, QStringLiteral("demo-session"), description,
                                       Json::parse(std::string_view(members))->get_array(),
                                       Json::parse(std::string_view(owners))->get_array(), demoClients());
    app->navigator()->open(page);
    // Waits 700 ms so that the page is laid out before a sheet or dialog is opened over it.
    if (then)
        QTimer::singleShot(700, page, [page, then] { then(page); });
    return app;
}

} // namespace

std::unique_ptr<QWidget> chatProfileOwner(ScreenshotContext &context)
{
    // Dana is in the owner list here, which makes this the owner's view; the member's view passes
    // the same members and changes only the owner to omar.
    return profile(context, QStringLiteral("102"), QStringLiteral("Front Desk"),
                   QStringLiteral("Reception and walk-ins"), frontDeskMembers, R"([{"id":1,"username":"dana"}])");
}

std::unique_ptr<QWidget> chatProfileMember(ScreenshotContext &context)
{
    return profile(context, QStringLiteral("102"), QStringLiteral("Front Desk"),
                   QStringLiteral("Reception and walk-ins"), frontDeskMembers, R"([{"id":2,"username":"omar"}])");
}

std::unique_ptr<QWidget> chatProfileAddSheet(ScreenshotContext &context)
{
    // Omar is left out of the members on purpose: only someone who is not yet in the room can be
    // picked in the add sheet.
    return profile(context, QStringLiteral("103"), QStringLiteral("Dispatch"),
                   QStringLiteral("Vans, parcels and pick-ups"),
                   R"([{"id":1,"username":"dana","online":true},{"id":12,"username":"akeller","online":true}])",
                   R"([{"id":1,"username":"dana"}])", [](ChatProfileScreen *page) {
                       page->_showAddMembersBottomSheet();
                       // The sheet can be reached only after it has been opened, and the pointer
                       // is checked in case it did not open.
                       if (ChatAddMembersSheet *sheet = page->addMembersSheet())
                           sheet->toggle(QStringLiteral("omar"));
                   });
}

std::unique_ptr<QWidget> chatProfileRemoveDialog(ScreenshotContext &context)
{
    return profile(context, QStringLiteral("102"), QStringLiteral("Front Desk"),
                   QStringLiteral("Reception and walk-ins"), frontDeskMembers, R"([{"id":1,"username":"dana"}])",
                   [](ChatProfileScreen *page) {
                       // The id and username match omar's entry in frontDeskMembers, so the
                       // question is about a member who is listed behind the dialog.
                       page->_showRemoveMemberDialog(Json::Object{{"id", 2}, {"username", "omar"}});
                   });
}

std::unique_ptr<QWidget> chatProfileLeaveDialog(ScreenshotContext &context)
{
    // Omar owns the room here, so dana is asked about leaving as an ordinary member.
    return profile(context, QStringLiteral("102"), QStringLiteral("Front Desk"),
                   QStringLiteral("Reception and walk-ins"), frontDeskMembers, R"([{"id":2,"username":"omar"}])",
                   [](ChatProfileScreen *page) { page->_showLeaveRoomDialog(); });
}

std::unique_ptr<QWidget> chatImageGallery(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = danaSession(context, danaRecord(context));
    const QStringList photos = DemoChatServer::photoPaths();
    Json::Array images;
    // Needs at least six photo paths, as index 5 is read. The missing file is placed third,
    // between pictures that exist, to show how a failed load looks among good ones.
    for (const QString &photo : {photos[2], photos[3], QStringLiteral("chat/photos/lobby-missing.png"), photos[5]})
        images.push_back(Json::fromQString(photo));
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    // The link is joined without a separator, so it has to end in a slash. If none is stored, the
    // base is just "storage/".
    const QString storage =
        (link.is_string() ? Json::toQString(link.get_string()) : QString()) + QStringLiteral("storage/");
    // The start index counts from zero within the new array, so 1 stands for photos[3], not
    // photos[1].
    app->navigator()->open(new ImageViewerScreen(images, 1, storage));
    return app;
}
