// The Contacts tab and the new-channel page against the stand-in chat server
// and backend on fake timers: the partner list and its search, the room
// requests with their checks, and which screen opens the new room.
#include "modules/chatV2/chat_create_screen.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_list_users.h"
#include "modules/chatV2/chat_screen.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "support/chat_fixture.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// The token that the scripted Register answer hands out; it must match the "12345" written into
// the expected frames below.
const QString sessionToken = QStringLiteral("12345");

// The entries are chosen for the searches. "ann" meets carol and jo through their display names,
// but ann.smith only through the username, as the display name is Zed. bob matches neither way,
// and id 1 is the user who is logged in.
const char *partners = R"([
  {"id":1,"username":"alice","employee":{"user":{"name":"Alice","username":"alice","image":""}}},
  {"id":7,"username":"bob","employee":{"user":{"name":"Bob","username":"bob","image":""}}},
  {"id":8,"username":"carol","employee":{"user":{"name":"Carol Ann","username":"carol","image":""}}},
  {"id":9,"username":"ann.smith","employee":{"user":{"name":"Zed","username":"ann.smith","image":""}}},
  {"id":10,"username":"jo","employee":{"user":{"name":"Joanne","username":"jo","image":""}}}])";

// Keeps the order of the list, so comparisons with the result check the sorting as well as the
// members.
QStringList usernames(const Json::Array &users)
{
    QStringList names;
    for (const Json::Value &user : users)
        names.append(Json::text(user.get_object(), "username"));
    return names;
}

} // namespace

// Two clocks run here. The screens' timers follow the fake clock, which moves only through at(),
// while sockets and the event loop need real time, which waitFor() and qWait() give them. Most
// tests alternate between the two: wait for a frame to arrive, then advance the timers.
class TestRoomCreation : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(_api.setUp());
        QVERIFY(_chat.setUp());
        // One object serves all the tests, so the time left over from the previous one has to be
        // set back to zero.
        _now = 0ms;
        _api.server->script("GET", QStringLiteral("/api/getClients"),
                            ScriptedAnswer::text(200, QByteArray(partners), "application/json"));
        // The id is stored as a string, although the partner list carries it as a number; the own
        // entry must still be recognised and left out.
        run(CacheHelper::saveData(QStringLiteral("id"), Json::fromQString(QStringLiteral("1"))));
        run(CacheHelper::saveData(QStringLiteral("username"), Json::fromQString(QStringLiteral("alice"))));
        run(HiveService::writeData(QStringLiteral("authUser"),
                                   _chat.server->authUser(QStringLiteral("alice"), QStringLiteral("alice-token"))));
        // Every registration gets this answer until a test scripts another one for Register.
        _chat.server->script(
            QStringLiteral("Register"),
            ChatAnswer::json(Json::Object{{"event", "register_success"}, {"data", Json::fromQString(sessionToken)}}));
        _navigator = std::make_unique<Navigator>();
        _navigator->resize(1000, 700);
        _navigator->open(new QWidget);
        _navigator->show();
    }
    void cleanup()
    {
        // The screens go first, then the chat server, then the backend, in the reverse order of
        // init.
        _navigator.reset();
        _chat.tearDown();
        _api.tearDown();
    }

    void contactsListAndSearch();
    void contactsDirectRoomOpensOnce();
    void contactsTimeoutWithoutAnswer();
    void contactsWithoutTokenFailsThenSucceeds();
    void contactsReconnectsThreeTimes();
    void memberChangeOpensNothing();
    void channelChecksInOrder_data();
    void channelChecksInOrder();
    void channelRequestAndReplacement();
    void channelEvents();

private:
    // Takes an absolute time, so callers write _now plus a step. Steps add up: at(_now + 299ms)
    // followed by at(_now + 1ms) stands 300 ms after the start.
    void at(std::chrono::milliseconds time)
    {
        _now = time;
        _chat.advanceTo(time);
    }
    bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 5000); }
    int framesOf(const char *event) const { return int(_chat.server->framesOf(QLatin1String(event)).size()); }

    // Brings up the Contacts tab the way a user reaches it: the chat list connects, gets its
    // session token after 500 ms of fake time, and only then is the tab switched. Returns null if
    // a stage does not come about in time, so callers check the pointer before using it.
    ChatCreateScreen *openContacts()
    {
        _list = new ChatListScreen(*_chat.timers);
        _navigator->open(_list);
        if (!waitFor([&] { return _chat.server->connectionCount() >= 1; }))
            return nullptr;
        at(_now + 500ms);
        if (!waitFor([&] { return _list->sessionToken() == sessionToken; }))
            return nullptr;
        _list->tabBar()->setCurrentIndex(1);
        ChatCreateScreen *contacts = _list->contactsScreen();
        if (!contacts || !waitFor([&] { return !contacts->loading() && contacts->sessionToken(); }))
            return nullptr;
        return contacts;
    }
    // Connects the manager itself and hands the page its token, so the page can be opened without
    // the chat list below it. Returns null when the page does not finish loading or does not
    // connect.
    ChatListUsers *openChannel()
    {
        run(_chat.manager->connect(_chat.address()));
        auto *page = new ChatListUsers(sessionToken, *_chat.timers);
        _navigator->open(page);
        if (!waitFor([&] { return !page->loading() && page->connected(); }))
            return nullptr;
        return page;
    }
    QString lastBar() const { return _api.messenger->bars.isEmpty() ? QString() : _api.messenger->bars.last().text; }
    // Needs at least one recorded frame of the event with a data object, so wait for the frame
    // first. The result is a copy, as the parsed frame ends with this function.
    Json::Object lastData(const char *event) const
    {
        const QList<ChatFrameRecord> frames = _chat.server->framesOf(QLatin1String(event));
        const Json::Object json = frames.last().json();
        return *Json::object(json, "data");
    }

    ApiFixture _api;
    ChatFixture _chat;
    std::unique_ptr<Navigator> _navigator;
    QPointer<ChatListScreen> _list;
    std::chrono::milliseconds _now{0};
};

void TestRoomCreation::contactsListAndSearch()
{
    ChatCreateScreen *contacts = openContacts();
    QVERIFY(contacts);
    // The own id 1 arrives as a number and is stored as text.
    QCOMPARE(usernames(contacts->shownUsers()), QStringList({"bob", "carol", "ann.smith", "jo"}));
    contacts->searchToggle()->click();
    QVERIFY(contacts->searchMode());
    QCOMPARE(contacts->searchField()->placeholderText(), QStringLiteral("Search users..."));
    // The search waits for 300 ms of quiet. The "n" typed after 200 ms starts the wait again, so
    // at 299 ms after it all four users are still shown, although 499 ms have passed since "an".
    QTest::keyClicks(contacts->searchField(), QStringLiteral("an"));
    at(_now + 200ms);
    QTest::keyClicks(contacts->searchField(), QStringLiteral("n"));
    at(_now + 299ms);
    QCOMPARE(contacts->shownUsers().size(), std::size_t(4));
    at(_now + 1ms);
    QCOMPARE(usernames(contacts->shownUsers()), QStringList({"carol", "ann.smith", "jo"}));
    contacts->searchField()->clear();
    // Capitals find the same three users, so the case of the letters does not matter.
    QTest::keyClicks(contacts->searchField(), QStringLiteral("ANN"));
    at(_now + 300ms);
    QCOMPARE(usernames(contacts->shownUsers()), QStringList({"carol", "ann.smith", "jo"}));
    // Typed after the "ANN" that is still in the field, so the search is for "ANNxyz".
    QTest::keyClicks(contacts->searchField(), QStringLiteral("xyz"));
    at(_now + 300ms);
    QCOMPARE(contacts->listView(), ChatCreateScreen::ListView::empty);
    QCOMPARE(contacts->emptyText(), QStringLiteral("No users found"));
    // Leaving the search drops its text. After the same wait the full list is back, and the text
    // for an empty list is again the one without a search.
    contacts->searchToggle()->click();
    at(_now + 300ms);
    QCOMPARE(contacts->shownUsers().size(), std::size_t(4));
    QCOMPARE(contacts->emptyText(), QStringLiteral("No users available"));
}

void TestRoomCreation::contactsDirectRoomOpensOnce()
{
    ChatCreateScreen *contacts = openContacts();
    QVERIFY(contacts);
    // The server stays silent, which holds the screen in its busy state until the test pushes the
    // answer by hand.
    _chat.server->script(QStringLiteral("UpdateOrMakeRoom"), ChatAnswer::none());
    const QList<QWidget *> rows = contacts->rows();
    QCOMPARE(rows.first()->property("username").toString(), QStringLiteral("bob"));
    static_cast<QPushButton *>(rows.first())->click();
    QVERIFY(waitFor([&] { return framesOf("UpdateOrMakeRoom") == 1; }));
    // Compares the whole frame as text, so the order of the keys counts too. The own username
    // comes first both in the room name and in the list of users.
    QCOMPARE(
        QString::fromStdString(Json::write(_chat.server->framesOf(QStringLiteral("UpdateOrMakeRoom")).last().json())),
        QStringLiteral(R"({"event":"UpdateOrMakeRoom","data":{"session_token":"12345","name":"alice, bob",)"
                       R"("room_type":"direct","users":["alice","bob"],"description":"Direct message"}})"));
    QVERIFY(contacts->busy());
    for (QWidget *row : contacts->rows())
        QVERIFY(ChatCreateScreen::rowSpins(row));
    // Taps another row while the first request is open. The short real wait gives a wrongly sent
    // frame time to reach the server, since a count taken at once could miss it.
    static_cast<QPushButton *>(contacts->rows().at(1))->click();
    QTest::qWait(50);
    QCOMPARE(framesOf("UpdateOrMakeRoom"), 1);

    _chat.server->pushJson(
        parsed(R"({"event":"update_or_make_room","data":{"room":44,"name":"alice, bob"}})").get_object());
    QVERIFY(waitFor([&] { return qobject_cast<ChatScreen *>(_navigator->top()); }));
    QCOMPARE(qobject_cast<ChatScreen *>(_navigator->top())->roomId(), QStringLiteral("44"));
    // The empty bottom route, the chat list and one chat. The list and its Contacts tab are both
    // alive when the answer comes, so a depth of 4 would mean that the room was opened twice.
    QCOMPARE(_navigator->depth(), 3);
    QVERIFY(waitFor([&] { return lastBar() == QStringLiteral("Chat created! Opening..."); }));
    QVERIFY(_list->contactsScreen());
    QVERIFY(!_list->contactsScreen()->busy());
    // The answer must also stop the ten-second timeout. Only bars added from here on are searched,
    // after eleven more seconds, and other messages among them are allowed.
    const qsizetype bars = _api.messenger->bars.size();
    at(_now + 11s);
    QTest::qWait(50);
    for (qsizetype i = bars; i < _api.messenger->bars.size(); ++i)
        QVERIFY(_api.messenger->bars.at(i).text != QStringLiteral("Room creation timeout. Please try again."));
}

void TestRoomCreation::contactsTimeoutWithoutAnswer()
{
    ChatCreateScreen *contacts = openContacts();
    QVERIFY(contacts);
    _chat.server->script(QStringLiteral("UpdateOrMakeRoom"), ChatAnswer::none());
    contacts->_createDirectMessage(QStringLiteral("bob"));
    QVERIFY(waitFor([&] { return framesOf("UpdateOrMakeRoom") == 1; }));
    // Brackets the timeout: still busy after 9999 ms, given up at exactly 10 seconds.
    at(_now + 9999ms);
    QVERIFY(contacts->busy());
    at(_now + 1ms);
    QVERIFY(!contacts->busy());
    QVERIFY(waitFor([&] { return lastBar() == QStringLiteral("Room creation timeout. Please try again."); }));
}

void TestRoomCreation::contactsWithoutTokenFailsThenSucceeds()
{
    ChatCreateScreen *contacts = openContacts();
    QVERIFY(contacts);
    // A screen that starts without a token, while the next registration is under way.
    run(CacheHelper::removeData(QStringLiteral("chat_session_token")));
    _list->tabBar()->setCurrentIndex(0);
    // With no answer to Register the new registration stays open, so the screen has no token until
    // one is pushed further down.
    _chat.server->script(QStringLiteral("Register"), ChatAnswer::none());
    _chat.server->script(QStringLiteral("UpdateOrMakeRoom"), ChatAnswer::none());
    _list->tabBar()->setCurrentIndex(1);
    // The tab was left and entered again, so the pointer is fetched anew instead of using the one
    // from before.
    contacts = _list->contactsScreen();
    QVERIFY(waitFor([&] { return !contacts->loading(); }));
    QVERIFY(!contacts->sessionToken());
    contacts->_createDirectMessage(QStringLiteral("bob"));
    QVERIFY(waitFor([&] { return lastBar() == QStringLiteral("Error: Exception: Failed to establish connection"); }));
    // The same exception appears twice with different beginnings: "Error: " in the bar and "Failed
    // to create chat: " in the text on the screen.
    QCOMPARE(contacts->errorText().value_or(QString()),
             QStringLiteral("Failed to create chat: Exception: Failed to establish connection"));
    QCOMPARE(framesOf("UpdateOrMakeRoom"), 0);
    // The late answer carries 777 instead of the usual 12345, so the token seen next can only come
    // from this push. The same call that failed before now sends its request.
    _chat.server->pushJson(Json::Object{{"event", "register_success"}, {"data", "777"}});
    QVERIFY(waitFor([&] { return contacts->sessionToken() == QStringLiteral("777"); }));
    contacts->_createDirectMessage(QStringLiteral("bob"));
    QVERIFY(waitFor([&] { return framesOf("UpdateOrMakeRoom") == 1; }));
}

void TestRoomCreation::contactsReconnectsThreeTimes()
{
    ChatCreateScreen *contacts = openContacts();
    QVERIFY(contacts);
    // Replaces the stored account with one that lacks the login data, so each attempt fails before
    // anything is sent to the server.
    run(HiveService::writeData(QStringLiteral("authUser"), Json::Object{{"chat_server", "x"}}));
    _list->tabBar()->setCurrentIndex(0);
    const int registers = framesOf("Register");
    _list->tabBar()->setCurrentIndex(1);
    contacts = _list->contactsScreen();
    QVERIFY(waitFor([&] {
        return contacts->errorText() == QStringLiteral("Connection failed: Exception: Authentication data not found");
    }));
    // The waits grow by two seconds, so the attempts fall at 2, 6 and 12 seconds in all. Each is
    // bracketed to the millisecond: no change just before, one more attempt on time. The real 20
    // ms let the failed attempt finish and set the next timer before the clock moves again.
    for (const auto delay : {2s, 4s, 6s}) {
        const int attempts = contacts->reconnectAttempts();
        at(_now + delay - 1ms);
        QCOMPARE(contacts->reconnectAttempts(), attempts);
        at(_now + 1ms);
        QCOMPARE(contacts->reconnectAttempts(), attempts + 1);
        QTest::qWait(20);
    }
    // A whole minute more brings no fourth attempt, and the unchanged Register count shows that
    // none of the three reached the server.
    at(_now + 1min);
    QCOMPARE(contacts->reconnectAttempts(), 3);
    QCOMPARE(framesOf("Register"), registers);
}

void TestRoomCreation::memberChangeOpensNothing()
{
    ChatCreateScreen *contacts = openContacts();
    QVERIFY(contacts);
    const qsizetype bars = _api.messenger->bars.size();
    // The same event that answers a room request, but nobody here has asked for a room. It must
    // neither open a chat nor show a bar.
    _chat.server->pushJson(parsed(R"({"event":"update_or_make_room","data":{"room":12,"name":"Team"}})").get_object());
    QTest::qWait(100);
    QCOMPARE(_navigator->depth(), 2);
    QCOMPARE(_api.messenger->bars.size(), bars);
}

void TestRoomCreation::channelChecksInOrder_data()
{
    // The rows follow the checks. The empty name also has nobody picked, yet only the field
    // complains, so that check comes first. Three blanks get past the field and are refused later,
    // in a bar. The last row meets every rule for the form and fails only at the connection.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pick");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("fieldError");
    QTest::addColumn<QString>("bar");
    QTest::newRow("empty name") << "" << false << true << "Channel name is required"
                                << "";
    QTest::newRow("only own") << "Team A" << false << true << ""
                              << "Please select at least one other user";
    QTest::newRow("blanks") << "   " << true << true << ""
                            << "Please enter a channel name";
    QTest::newRow("not connected") << "Team A" << true << false << ""
                                   << "Failed to create room: Exception: Not connected to server";
}

void TestRoomCreation::channelChecksInOrder()
{
    QFETCH(QString, name);
    QFETCH(bool, pick);
    QFETCH(bool, connected);
    QFETCH(QString, fieldError);
    QFETCH(QString, bar);
    // Without account data the page stays unconnected, even though the manager itself is connected
    // on the next line. That is why the wait for connected() is skipped for this row.
    if (!connected)
        run(HiveService::writeData(QStringLiteral("authUser"), Json::Object{}));
    run(_chat.manager->connect(_chat.address()));
    auto *page = new ChatListUsers(sessionToken, *_chat.timers);
    _navigator->open(page);
    QVERIFY(waitFor([&] { return !page->loading(); }));
    if (connected)
        QVERIFY(waitFor([&] { return page->connected(); }));
    QCOMPARE(page->headerCount(), QStringLiteral("0 other members selected"));
    page->nameController()->setText(name);
    if (pick)
        page->toggleUserSelection(QStringLiteral("bob"));
    const qsizetype bars = _api.messenger->bars.size();
    page->createButton()->click();
    QCOMPARE(page->nameField()->errorText(), fieldError);
    if (!bar.isEmpty())
        QVERIFY(waitFor([&] { return lastBar() == bar; }));
    else
        QTest::qWait(30);
    // Exactly one new bar, or none when the field shows the error, so a single tap never reports
    // two failures.
    QCOMPARE(_api.messenger->bars.size(), bars + (bar.isEmpty() ? 0 : 1));
    QCOMPARE(framesOf("UpdateOrMakeRoom"), 0);
    QVERIFY(!page->busy());
}

void TestRoomCreation::channelRequestAndReplacement()
{
    // Over the chat list, which hears the same answer.
    _list = new ChatListScreen(*_chat.timers);
    _navigator->open(_list);
    QVERIFY(waitFor([&] { return _chat.server->connectionCount() >= 1; }));
    at(_now + 500ms);
    QVERIFY(waitFor([&] { return _list->sessionToken() == sessionToken; }));
    ChatListUsers *page = openChannel();
    QVERIFY(page);
    QCOMPARE(usernames(page->shownUsers()), QStringList({"bob", "carol", "ann.smith", "jo"}));
    // Called directly, so there is no typing delay to wait for. This search looks at display names
    // only: "an" finds Carol Ann and Joanne, but not ann.smith, who is shown as Zed.
    page->_searchUsers(QStringLiteral("an"));
    QCOMPARE(usernames(page->shownUsers()), QStringList({"carol", "jo"}));
    page->_searchUsers(QString());
    page->nameController()->setText(QStringLiteral("  Team A  "));
    page->toggleUserSelection(QStringLiteral("bob"));
    QCOMPARE(page->headerCount(), QStringLiteral("1 other member selected"));
    page->toggleUserSelection(QStringLiteral("carol"));
    QCOMPARE(page->headerCount(), QStringLiteral("2 other members selected"));
    // Removes bob and adds him again, which moves him behind carol. The selection keeps the order
    // of picking, and the request below lists the users in that order after the own name.
    page->toggleUserSelection(QStringLiteral("bob"));
    page->toggleUserSelection(QStringLiteral("bob"));
    QCOMPARE(page->chipNames(), QStringList({"carol", "bob"}));
    _chat.server->script(
        QStringLiteral("UpdateOrMakeRoom"),
        ChatAnswer::json(parsed(R"({"event":"update_or_make_room","data":{"room":44,"name":"Team A"}})").get_object()));
    // Turns null once the page is destroyed, which shows that the chat replaced the page and did
    // not merely cover it.
    const QPointer<ChatListUsers> alive(page);
    page->createButton()->click();
    QVERIFY(waitFor([&] { return framesOf("UpdateOrMakeRoom") == 1; }));
    QCOMPARE(QString::fromStdString(Json::write(lastData("UpdateOrMakeRoom"))),
             QStringLiteral(R"({"session_token":"12345","name":"Team A","room_type":"group",)"
                            R"("users":["alice","carol","bob"],"description":"Group chat"})"));
    QVERIFY(waitFor([&] { return !alive; }));
    auto *room = qobject_cast<ChatScreen *>(_navigator->top());
    QVERIFY(room);
    QCOMPARE(room->roomId(), QStringLiteral("44"));
    QCOMPARE(room->roomName(), QStringLiteral("Team A"));
    // The empty bottom route, the chat list and the chat. With the page still below the chat this
    // would be 4.
    QCOMPARE(_navigator->depth(), 3);
    // Looks through all the routes, not just the top one, because the chat list hears the same
    // answer and could have opened a second chat underneath.
    int rooms = 0;
    for (const QWidget *route : _navigator->routes())
        rooms += qobject_cast<const ChatScreen *>(route) ? 1 : 0;
    QCOMPARE(rooms, 1);
    at(_now + 500ms);
    QVERIFY(waitFor([&] { return framesOf("GetLastMessagesInRoom") >= 1; }));
    // Five more seconds must bring no second request for the messages, neither a repeat from this
    // chat nor one from a duplicate.
    at(_now + 5s);
    QTest::qWait(100);
    QCOMPARE(framesOf("GetLastMessagesInRoom"), 1);
}

void TestRoomCreation::channelEvents()
{
    ChatListUsers *page = openChannel();
    QVERIFY(page);
    // The room has a name but no id, so there is nothing to open: the page reports the data as
    // invalid and stays on top.
    _chat.server->pushJson(parsed(R"({"event":"update_or_make_room","data":{"name":"Team A"}})").get_object());
    QVERIFY(waitFor(
        [&] { return lastBar() == QStringLiteral("Message handling error: Exception: Invalid room data received"); }));
    QCOMPARE(_navigator->top(), page);
    _chat.server->pushJson(parsed(R"({"event":"error","data":"Room refused"})").get_object());
    QVERIFY(waitFor([&] { return lastBar() == QStringLiteral("Error: Room refused"); }));
}

QTEST_MAIN(TestRoomCreation)
#include "test_room_creation.moc"
