// The chat list's state against the stand-in chat server and backend on fake
// timers: connecting and registering with their timers and back-off, rooms
// and partners, the last-message run, the events it follows, the message
// summaries and closing.
#include "modules/chatV2/chat_create_screen.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_screen.h"
#include "platform/navigator.h"
#include "support/chat_fixture.h"

#include <QTabBar>

#include <QVariantAnimation>

using namespace std::chrono_literals;

namespace {

// The same text goes into the stored authUser record and is expected back as the token of the
// Register frames, so both sides of a comparison change together.
const QString chatToken = QStringLiteral("dana-chat-token");
// The three records differ in what they carry: the first nests its name and image under
// employee.user, the second has no username and so gets no status request, the third has a
// username but no employee. Three partners therefore lead to two GetUserStatus frames.
const QString partners = QStringLiteral(R"([
  {"id":12,"username":"akeller","employee":{"user":{"name":"Ann Keller","username":"akeller","image":"a.png"}}},
  {"id":90},
  {"id":14,"username":"btremblay"}])");

// The text must be a JSON object, since get_object is called without looking at the kind of value
// first.
Json::Object frameOf(const QString &text)
{
    return parsed(text).get_object();
}

// A missing key and a value that is not text both read as an empty string, so a non-empty result
// shows that a text was stored, while an empty one does not tell the two cases apart.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// A message of room `room` at `at` ms with the Base64 text.
Json::Object message(qint64 id, const QString &room, qint64 at, const QString &text, const char *author = "omar")
{
    // The room goes out as text under room_id here. The chat_message test removes that field and
    // puts a numeric room in its place to cover the other form.
    return Json::Object{{"id", id},
                        {"room_id", Json::fromQString(room)},
                        {"username", author},
                        {"message", Json::fromQString(ChatProtocol::encode(ChatProtocol::messageContent(text)))},
                        {"created_at", at}};
}

// The frame itself names no room: the only place to learn it is the room_id of the messages inside
// data.
Json::Object lastMessages(const Json::Array &messages)
{
    return Json::Object{{"event", "last_messages_in_room"}, {"data", messages}};
}

} // namespace

// Two clocks run side by side in these tests. The list's timers follow the fake clock, which moves
// only through at(), while sockets and HTTP answers need real time and are awaited with waitFor().
// The usual pattern is to wait for the traffic first, then move the clock to one millisecond
// before a deadline, check that nothing happened, and move it onto the deadline.
class TestChatListScreen : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again for each data row, so every case
    // starts with fresh servers, a fake clock at zero and a usable user record.
    void init()
    {
        QVERIFY(_api.setUp());
        QVERIFY(_chat.setUp());
        // The partner list has to be in place before a list opens, because a successful
        // registration requests it straight away.
        _api.server->script("GET", QStringLiteral("/api/getClients"),
                            ScriptedAnswer::text(200, partners.toUtf8(), "application/json"));
        // The record comes from the chat server's fixture, so it can only be written after
        // _chat.setUp() has run.
        storeUser(_chat.server->authUser(QStringLiteral("dana"), chatToken));
    }
    void cleanup()
    {
        // The list was built with a reference to the fixture's timers and listens at its manager,
        // so it has to go before either fixture is torn down. The rest is undone in the reverse
        // order of init().
        _screen.reset();
        _chat.tearDown();
        _api.tearDown();
    }

    void registerNeverAnsweredIsSentAgainThenReconnects();
    void refusedHandshakeBacksOffFiveTimes();
    void unusableUserRecord_data();
    void unusableUserRecord();
    void registrationLoadsRoomsAndPartners();
    void openingOverLiveConnectionAsksRoomsOnly();
    void registrationWithoutTokenCannotAskRooms();
    void lastMessagesOneRoomAtATime();
    void broadcastDuringRunWaitsForOutstandingAnswer();
    void summaries_data();
    void summaries();
    void summaryTimesReadAlike();
    void chatMessageReplacesOlderSummary();
    void roomCreatedAsksRoomsAgain();
    void registerErrorOfOtherCapitalsRegistersAgain();
    void errorEvents_data();
    void errorEvents();
    void connectionLostSchedulesReconnect();
    void roomUsersOfFormA();
    void createdRoomOpensItsScreen();
    void closingRemovesListenersAndStopsTimers();

private:
    // A null JSON value is also accepted; the "no record" case uses it to stand for a user who is
    // not stored.
    void storeUser(const Json::Value &record) { run(HiveService::writeData(QStringLiteral("authUser"), record)); }

    // The returned pointer does not own the screen. It stays valid until _screen is reset, which
    // the closing test does itself and cleanup() does for the others.
    ChatListScreen *open()
    {
        _screen = std::make_unique<ChatListScreen>(*_chat.timers);
        return _screen.get();
    }
    // The time is absolute on the fake clock, not a step: at(500ms) followed by at(600ms) moves on
    // by 100 ms.
    void at(std::chrono::milliseconds time) { _chat.advanceTo(time); }
    // The limit of 5 s is real time and the event loop keeps running meanwhile, so socket traffic
    // is delivered. The fake clock stands still during the wait, so no list timer can come due in
    // it.
    bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 5000); }
    bool waitForConnections(int count)
    {
        // At least this many is enough, so a surplus connection would not fail here. Tests that
        // care about the exact number compare connectionCount() afterwards.
        return waitFor([&] { return _chat.server->connectionCount() >= count; });
    }
    // Counts from the start of the test or from the last clearFrames(), which lets a test look
    // only at what was sent after a certain point.
    int framesOf(const char *event) const { return int(_chat.server->framesOf(QLatin1String(event)).size()); }
    bool waitForFrames(const char *event, int count)
    {
        return waitFor([&] { return framesOf(event) >= count; });
    }
    // Opens the list, lets it Register at +500 ms with the server's session
    // token "12345" and waits for the token.
    bool openRegistered()
    {
        // On success the fake clock stands at 500 ms, so deadlines in the tests that use this
        // start from there: a timer of 100 ms set on registration is due at 600 ms.
        return registered([this] { return open(); });
    }
    // The opening is passed in so that a test can place the list somewhere other than _screen.
    // Failure is reported as false because QVERIFY returns without a value and cannot be used in a
    // function returning bool; callers wrap the call in QVERIFY instead.
    bool registered(const std::function<ChatListScreen *()> &opening)
    {
        // Scripted before the list opens, so the answer is ready when Register arrives. It also
        // serves later Register frames, on which the test of the register error relies.
        _chat.server->script(QStringLiteral("Register"),
                             ChatAnswer::json(frameOf(R"({"event":"register_success","data":"12345"})")));
        ChatListScreen *screen = opening();
        // The socket opens in real time. If the clock moved to 500 ms before that, the Register
        // timer would run out without an open connection to send on.
        if (!waitForConnections(1))
            return false;
        at(500ms);
        return waitFor([&] { return screen->sessionToken() == QStringLiteral("12345"); });
    }
    void scriptRooms(const char *rooms)
    {
        _chat.server->script(QStringLiteral("GetRooms"),
                             ChatAnswer::json(Json::Object{{"event", "get_rooms"}, {"data", parsed(rooms)}}));
    }
    // Rooms appear in the order they were asked, repeats included, so one comparison covers order
    // and number. Reading with as_int64 also requires that the room was sent as a JSON integer.
    QList<qint64> roomsAsked() const
    {
        QList<qint64> rooms;
        for (const ChatFrameRecord &frame : _chat.server->framesOf(QStringLiteral("GetLastMessagesInRoom")))
            rooms.append(frame.field("room").as_int64());
        return rooms;
    }
    // Only the listeners kept for a room's outstanding answer are returned; an empty list means
    // that no room is being waited for.
    QStringList lastMessageKeys() const
    {
        QStringList keys = _chat.manager->listenerKeys();
        keys.removeIf([](const QString &key) { return !key.startsWith(QLatin1String("last_msg_")); });
        return keys;
    }

    ApiFixture _api;
    ChatFixture _chat;
    // Declared after the fixtures, so it is destroyed before them even if cleanup() has not
    // emptied it. It stays empty in the test that hands its list to a navigator.
    std::unique_ptr<ChatListScreen> _screen;
};

void TestChatListScreen::registerNeverAnsweredIsSentAgainThenReconnects()
{
    // The server takes Register and stays silent, which leaves both the resend and the time-out to
    // run.
    _chat.server->script(QStringLiteral("Register"), ChatAnswer::none());
    ChatListScreen *screen = open();
    QVERIFY(screen->loading());
    QVERIFY(waitForConnections(1));
    QCOMPARE(_chat.server->handshakeUrls().first().path(), QStringLiteral("/chat/"));
    at(499ms);
    QCOMPARE(framesOf("Register"), 0);
    at(500ms);
    QVERIFY(waitForFrames("Register", 1));
    QCOMPARE(written(_chat.server->framesOf(QStringLiteral("Register")).first().json()),
             QStringLiteral(R"({"event":"Register","username":"dana","token":"dana-chat-token"})"));
    // The resend is due 5 s after the first Register: 500 + 5000 = 5500 ms.
    at(5499ms);
    QCOMPARE(framesOf("Register"), 1);
    at(5500ms);
    QVERIFY(waitForFrames("Register", 2));
    // Connections are numbered from 1, so this shows that the resend used the open connection and
    // did not make a new one.
    QCOMPARE(_chat.server->framesOf(QStringLiteral("Register")).last().connection, 1);

    // No token 15 s after Register: a new connect 2 s later, and after 2 s again each time.
    for (const std::chrono::milliseconds start : {0ms, 17500ms, 35000ms}) {
        // A round begins at a connect and lasts 500 ms until Register, 15000 ms without a token
        // and 2000 ms of delay, 17500 ms together. The next rounds thus start at 17500 and 35000
        // ms.
        const int connection = _chat.server->connectionCount();
        // The count is back at 0 at the start of each round because the connection before it
        // succeeded. That is why the delay stays at 2 s here and does not grow as it does with
        // refused handshakes.
        QCOMPARE(screen->reconnectAttempts(), 0);
        at(start + 17499ms);
        QCOMPARE(_chat.server->connectionCount(), connection);
        QCOMPARE(screen->reconnectAttempts(), 0);
        at(start + 17500ms);
        QCOMPARE(screen->reconnectAttempts(), 1);
        QVERIFY(screen->loading());
        QVERIFY(waitForConnections(connection + 1));
        at(start + 18000ms);
        // Waiting until Register arrives on the new connection keeps the rounds apart; the next
        // one reads the connection count and the attempts as its starting point.
        QVERIFY(waitFor([&] {
            const QList<ChatFrameRecord> registers = _chat.server->framesOf(QStringLiteral("Register"));
            return registers.last().connection == connection + 1;
        }));
    }
    QCOMPARE(screen->reconnectAttempts(), 0);
    QVERIFY(!screen->errorText());
}

void TestChatListScreen::refusedHandshakeBacksOffFiveTimes()
{
    _chat.server->setRefuseHandshakes(true);
    ChatListScreen *screen = open();
    QList<int> connectsAt; // seconds * 10 of every reconnect the list made
    std::optional<int> gaveUpAt;
    int attempts = 0;
    // Steps of 500 ms up to 70 s. All expected moments are multiples of half a second, so none
    // falls between two steps, and the range runs past the last failure at 63 s.
    for (int tenth = 0; tenth <= 700; tenth += 5) {
        at(std::chrono::milliseconds(tenth * 100));
        // Every channel opened so far has been refused.
        QVERIFY(waitFor([&] { return _chat.manager->connectionState() == ConnectionState::error; }));
        if (screen->reconnectAttempts() != attempts) {
            attempts = screen->reconnectAttempts();
            connectsAt.append(tenth);
        }
        // Half a second after the first connect the list looks at the connection and reports it
        // lost. This first message is later replaced by the final one.
        if (tenth == 5)
            QCOMPARE(screen->errorText(), QStringLiteral("Connection failed: WebSocket connection lost after connect"));
        if (!gaveUpAt && screen->errorText() == QStringLiteral("Connection failed after multiple attempts"))
            gaveUpAt = tenth;
    }
    // 2, 4, 8, 16 and 30 s after each failure 500 ms after connecting.
    QCOMPARE(connectsAt, (QList<int>{25, 70, 155, 320, 625}));
    // The fifth reconnect at 62.5 s fails 500 ms later, and only then does the list give up.
    QCOMPARE(gaveUpAt, 630);
    QVERIFY(!screen->loading());
    QCOMPARE(screen->reconnectAttempts(), 5);
    // Refused handshakes do not count as connections, so the attempts have to be read from the
    // list and not from the server.
    QCOMPARE(_chat.server->connectionCount(), 0);
}

void TestChatListScreen::unusableUserRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("error");
    // An empty record column stands for no record at all; summary rows further down use an empty
    // replyTo in a similar way.
    QTest::newRow("no record") << QString() << "Connection failed: User authentication data not found";
    // Without chat_client the record counts as missing altogether, whereas a chat_client with an
    // empty or absent field is reported as invalid credentials.
    QTest::newRow("no chat_client") << R"({"chat_server":"ws://127.0.0.1:1","chat_server_ws":"chat"})"
                                    << "Connection failed: User authentication data not found";
    QTest::newRow("empty token") << R"({"chat_server":"ws://127.0.0.1:1","chat_server_ws":"chat",
                                        "chat_client":{"username":"dana","token":""}})"
                                 << "Connection failed: Invalid user credentials";
    QTest::newRow("no user name") << R"({"chat_server":"ws://127.0.0.1:1","chat_server_ws":"chat",
                                         "chat_client":{"token":"t"}})"
                                  << "Connection failed: Invalid user credentials";
}

void TestChatListScreen::unusableUserRecord()
{
    QFETCH(QString, record);
    QFETCH(QString, error);
    storeUser(record.isEmpty() ? Json::Value() : parsed(record));
    ChatListScreen *screen = open();
    QVERIFY(waitFor([&] { return screen->errorText().has_value(); }));
    QCOMPARE(*screen->errorText(), error);
    QVERIFY(!screen->loading());
    // The schedule tries again after 2 s, with the same outcome.
    at(2s);
    QCOMPARE(screen->reconnectAttempts(), 1);
    QCOMPARE(*screen->errorText(), error);
    // The record is checked before anything is dialled: the manager never leaves its closed state
    // and the server sees no handshake, even after the second try.
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::closed);
    QVERIFY(_chat.server->handshakeUrls().isEmpty());
}

void TestChatListScreen::registrationLoadsRoomsAndPartners()
{
    scriptRooms("[]");
    QVERIFY(openRegistered());
    ChatListScreen *screen = _screen.get();
    QCOMPARE(storedText(QStringLiteral("chat_session_token")), QStringLiteral("12345"));
    QVERIFY(waitForFrames("GetRooms", 1));
    QCOMPARE(written(_chat.server->framesOf(QStringLiteral("GetRooms")).first().json()),
             QStringLiteral(R"({"event":"GetRooms","data":{"session_token":"12345"}})"));
    QCOMPARE(screen->fadeAnimation()->state(), QAbstractAnimation::Running);

    // The record without a username is still kept as a partner; it is left out only when statuses
    // are requested.
    QVERIFY(waitFor([&] { return screen->chatPartners().size() == 3; }));
    const QList<RecordedRequest> clients = _api.server->requestsTo(QStringLiteral("/api/getClients"));
    QCOMPARE(clients.size(), 1);
    QCOMPARE(clients.first().method, QByteArray("GET"));
    QCOMPARE(clients.first().header("Authorization"), QByteArray("Bearer tok"));
    // What is cached under clients is the list as the screen holds it, with the nested employee
    // name already lifted to name, as the next check shows.
    QCOMPARE(written(_api.stored(QStringLiteral("clients"))), written(Json::Value(screen->chatPartners())));
    QCOMPARE(Json::text(screen->chatPartners().at(0).get_object(), "name"), QStringLiteral("Ann Keller"));
    // get_rooms with no rooms ends loading at once.
    QVERIFY(waitFor([&] { return !screen->loading(); }));

    // From 500 ms after the partners arrived, one status per user name, 100 ms apart.
    at(999ms);
    QCOMPARE(framesOf("GetUserStatus"), 0);
    at(1000ms);
    QVERIFY(waitForFrames("GetUserStatus", 1));
    QCOMPARE(written(_chat.server->framesOf(QStringLiteral("GetUserStatus")).first().json()),
             QStringLiteral(R"({"event":"GetUserStatus","data":{"session_token":"12345","user_id":"akeller"}})"));
    at(1099ms);
    QCOMPARE(framesOf("GetUserStatus"), 1);
    at(1100ms);
    QVERIFY(waitForFrames("GetUserStatus", 2));
    QCOMPARE(_chat.server->framesOf(QStringLiteral("GetUserStatus")).last().field("user_id"), Json::Value("btremblay"));
    // Long enough to pass the resend at 5.5 s as well. That Register is still counted once shows
    // that the token stopped it.
    at(10s);
    QCOMPARE(framesOf("GetUserStatus"), 2);
    QCOMPARE(framesOf("Register"), 1);
    QCOMPARE(framesOf("GetRooms"), 1);
}

void TestChatListScreen::openingOverLiveConnectionAsksRoomsOnly()
{
    // Signs in without a list, leaving a live connection and a session token in the cache for the
    // list to find.
    QVERIFY(_chat.signInToChat(QStringLiteral("dana"), chatToken));
    const QString stored = storedText(QStringLiteral("chat_session_token"));
    QVERIFY(!stored.isEmpty());
    // Drops the Register of the sign-in, so that any Register counted below must come from the
    // list.
    _chat.server->clearFrames();
    ChatListScreen *screen = open();
    QVERIFY(waitForFrames("GetRooms", 1));
    QCOMPARE(_chat.server->framesOf(QStringLiteral("GetRooms")).first().field("session_token"),
             Json::fromQString(stored));
    QCOMPARE(screen->sessionToken(), stored);
    QCOMPARE(screen->fadeAnimation()->state(), QAbstractAnimation::Running);
    // The cached token counts as held: neither the resend nor the time-out acts.
    at(20s);
    QCOMPARE(framesOf("Register"), 0);
    QCOMPARE(_chat.server->connectionCount(), 1);
    // Partners are loaded on a registration, and none takes place here, so the partner list stays
    // empty.
    QVERIFY(_api.server->requestsTo(QStringLiteral("/api/getClients")).isEmpty());
    QVERIFY(screen->chatPartners().empty());
}

void TestChatListScreen::registrationWithoutTokenCannotAskRooms()
{
    // The registration succeeds but carries no data, so the list has no token to put into GetRooms
    // and shows the snack bar instead of sending it.
    _chat.server->script(QStringLiteral("Register"), ChatAnswer::json(frameOf(R"({"event":"register_success"})")));
    ChatListScreen *screen = open();
    QVERIFY(waitForConnections(1));
    at(500ms);
    QVERIFY(waitFor([&] { return !_api.messenger->bars.isEmpty(); }));
    QCOMPARE(_api.messenger->bars.first(),
             (SnackBar{QStringLiteral("Not connected to server"), QColor::fromRgba(0xFFE53935), 4s, false, 8}));
    QVERIFY(!screen->sessionToken());
    QVERIFY(!screen->loading());
    QCOMPARE(framesOf("GetRooms"), 0);
    QVERIFY(storedText(QStringLiteral("chat_session_token")).isEmpty());
    // The registration ended the wait for a token: no resend, no time-out.
    at(20s);
    QCOMPARE(framesOf("Register"), 1);
    QCOMPARE(_chat.server->connectionCount(), 1);
}

void TestChatListScreen::lastMessagesOneRoomAtATime()
{
    // Room 12 has a numeric id and room 13 a textual one. Both are asked as numbers and kept under
    // text keys, which is why roomsAsked() holds integers while the summaries are looked up by
    // string.
    scriptRooms(R"([{"id":12,"name":"dana, omar","room_type":"direct"},
                    {"id":"13","name":"Front Desk","room_type":"group"},
                    {"name":"without id","room_type":"group"}])");
    // A route decides per request, unlike a script: room 12 is answered at once and room 13 never,
    // so one run covers both ways of settling a room.
    _chat.server->route(QStringLiteral("GetLastMessagesInRoom"), [](const ChatFrameRecord &frame) {
        if (frame.field("room").as_int64() != 12)
            return ChatAnswer::none(); // settled by its 3 s wait only
        return ChatAnswer::json(
            lastMessages({message(1, "12", 1736244000000, "older"), message(2, "12", 1736244060000, "newest"),
                          message(3, "12", 1736243000000, "oldest")}));
    });
    QVERIFY(openRegistered());
    ChatListScreen *screen = _screen.get();
    QVERIFY(waitForFrames("GetRoomUsers", 1));
    QCOMPARE(written(_chat.server->framesOf(QStringLiteral("GetLastMessagesInRoom")).first().json()),
             QStringLiteral(R"({"event":"GetLastMessagesInRoom","data":{"session_token":"12345","room":12}})"));
    QCOMPARE(written(_chat.server->framesOf(QStringLiteral("GetRoomUsers")).first().json()),
             QStringLiteral(R"({"event":"GetRoomUsers","data":{"session_token":"12345","room_id":12}})"));
    QVERIFY(waitFor([&] { return screen->lastMessages().contains(QStringLiteral("12")); }));
    QCOMPARE(screen->lastMessages().value(QStringLiteral("12")).message, QStringLiteral("newest"));
    QCOMPARE(screen->processedRooms(), 1);
    // The listener of room 12 is gone as soon as its answer has been handled and does not wait for
    // the end of the run.
    QCOMPARE(lastMessageKeys(), QStringList());

    // Room 13 is asked 100 ms after room 12 was settled.
    at(599ms);
    QCOMPARE(roomsAsked(), QList<qint64>{12});
    at(600ms);
    QVERIFY(waitForFrames("GetRoomUsers", 2));
    QCOMPARE(roomsAsked(), (QList<qint64>{12, 13}));
    QCOMPARE(lastMessageKeys(), QStringList{"last_msg_13"});

    // An answer for a room not waited for only replaces its summary.
    _chat.server->pushJson(lastMessages({message(4, "12", 1736245000000, "pushed")}));
    QVERIFY(waitFor([&] { return screen->lastMessages().value(QStringLiteral("12")).message == u"pushed"; }));
    QCOMPARE(screen->processedRooms(), 1);
    QVERIFY(screen->waitingForLastMessages());

    // Room 13 answers nothing: its 3 s wait settles it and the run ends 100 ms later.
    at(3599ms);
    QVERIFY(screen->waitingForLastMessages());
    at(3600ms);
    QVERIFY(!screen->waitingForLastMessages());
    QCOMPARE(screen->processedRooms(), 2);
    // A room settled by its wait counts as processed but gets no summary, so processedRooms() can
    // exceed the number of entries in lastMessages().
    QVERIFY(!screen->lastMessages().contains(QStringLiteral("13")));
    QVERIFY(screen->loading());
    at(3700ms);
    QVERIFY(!screen->loading());
    QCOMPARE(lastMessageKeys(), QStringList());

    // The room without id counts for nothing: the run does not start over.
    at(2min);
    QCOMPARE(roomsAsked(), (QList<qint64>{12, 13}));
    QCOMPARE(framesOf("GetRoomUsers"), 2);
    QCOMPARE(framesOf("GetRooms"), 1);
    QVERIFY(!screen->loading());
}

void TestChatListScreen::broadcastDuringRunWaitsForOutstandingAnswer()
{
    // No answer is scripted for GetLastMessagesInRoom; the test relies on the request staying open
    // until it pushes one itself.
    scriptRooms(R"([{"id":12,"name":"a"},{"id":13,"name":"b"}])");
    QVERIFY(openRegistered());
    ChatListScreen *screen = _screen.get();
    QVERIFY(waitForFrames("GetLastMessagesInRoom", 1));
    QVERIFY(screen->waitingForLastMessages());
    // Room 12 has already left the queue because it is being asked; only the rooms still to come
    // are listed.
    QCOMPARE(screen->lastMessageQueue(), QStringList{"13"});

    // Without data the response starts nothing; with data it refills the queue.
    _chat.server->pushJson(frameOf(R"({"event":"broadcast_message_response","msgid":7,"status":true})"));
    _chat.server->pushJson(frameOf(R"({"event":"broadcast_message_response","data":{"msgid":8,"status":true}})"));
    QVERIFY(waitFor([&] { return screen->lastMessageQueue().size() == 2; }));
    QCOMPARE(screen->lastMessageQueue(), (QStringList{"12", "13"}));
    // The refill starts the count again from 0 but sends nothing, since room 12 is still
    // outstanding. A second request now would leave two answers to be matched with one wait.
    QCOMPARE(screen->processedRooms(), 0);
    QCOMPARE(roomsAsked(), QList<qint64>{12});

    // The outstanding answer moves the queue on.
    _chat.server->pushJson(lastMessages({message(1, "12", 1736244000000, "hi")}));
    QVERIFY(waitFor([&] { return !screen->waitingForLastMessages(); }));
    QCOMPARE(screen->processedRooms(), 1);
    at(599ms);
    QCOMPARE(roomsAsked(), QList<qint64>{12});
    // The pushed answer settles the request at 500 ms and the queue moves on 100 ms later. Room 12
    // is asked a second time because the refill put it back at the front.
    at(600ms);
    QVERIFY(waitForFrames("GetLastMessagesInRoom", 2));
    QCOMPARE(roomsAsked(), (QList<qint64>{12, 12}));
    // The second request for room 12 gets no answer: sent at 600 ms, it is settled by its wait at
    // 3600 ms, and room 13 follows at 3700 ms.
    at(3600ms);
    at(3700ms);
    QVERIFY(waitForFrames("GetLastMessagesInRoom", 3));
    QCOMPARE(roomsAsked(), (QList<qint64>{12, 12, 13}));
}

void TestChatListScreen::summaries_data()
{
    // Encodes the content the way a message carries it, so the rows can be written as readable
    // JSON.
    const auto body = [](const char *content) { return ChatProtocol::encode(parsed(content).get_object()); };
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("replyTo"); // JSON text; empty for none

    // The text is put between quotes in a JSON string without escaping, so rows may pass only
    // Base64 or plain words, not quotes or backslashes.
    const auto row = [](const char *name, const QString &text, const char *preview) {
        QTest::newRow(name) << QStringLiteral(R"({"username":"omar","message":"%1"})").arg(text) << preview << "omar"
                            << QString();
    };
    row("photo only", body(R"({"text":"","photo":["a"]})"), "📷 Photo");
    row("text and voice note", body(R"({"text":"hi","audio":"x"})"), "hi 🎵 Voice message");
    // An attachment counts by being present and not null: an empty list still gives the document
    // label, while the null photo below gives none.
    row("empty document list", body(R"({"text":"","document":[]})"), "📄 Document");
    row("every attachment", body(R"({"text":"see","photo":["a"],"document":["d"],"audio":"v"})"),
        "see 📷 Photo 📄 Document 🎵 Voice message");
    row("null photo", body(R"({"text":"a","photo":null})"), "a");
    // Content that yields neither text nor an attachment label falls back to "Media message".
    row("empty text", body(R"({"text":""})"), "Media message");
    row("no text", body(R"({"photo":["a"]})"), "📷 Photo");
    row("Arabic and emoji", body(R"({"text":"مرحبا 👋"})"), "مرحبا 👋");
    // Text that cannot be decoded is shown as it came. If decoding works but gives no JSON object,
    // as in the two rows below, the decoded text is shown.
    row("not Base64", QStringLiteral("hello"), "hello");
    row("Base64 of plain text", QString::fromLatin1(QByteArray("plain words").toBase64()), "plain words");
    row("Base64 of a JSON list", QString::fromLatin1(QByteArray("[1,2]").toBase64()), "[1,2]");
    // The content is an object, but its text is a number, so the whole decoded JSON becomes the
    // preview.
    row("text that is no text", body(R"({"text":5})"), R"({"text":5})");
    QTest::newRow("no message") << R"({"username":"omar"})"
                                << ""
                                << "omar" << QString();
    QTest::newRow("no username") << R"({"message":"hello"})"
                                 << "hello"
                                 << "Unknown" << QString();
    QTest::newRow("reply") << QStringLiteral(R"({"username":"dana","message":"hi","message_information":"%1"})")
                                  .arg(ChatProtocol::encode(ChatProtocol::messageInformation(5)))
                           << "hi"
                           << "dana"
                           << "5";
    // Information that cannot be decoded, or that decodes to something other than an object as in
    // the last row, is dropped without affecting the message itself.
    QTest::newRow("information not Base64 JSON")
        << R"({"username":"dana","message":"hi","message_information":"reply_to 5"})"
        << "hi"
        << "dana" << QString();
    QTest::newRow("information of a list")
        << QStringLiteral(R"({"username":"dana","message":"hi","message_information":"%1"})")
               .arg(QString::fromLatin1(QByteArray("[5]").toBase64()))
        << "hi"
        << "dana" << QString();
}

void TestChatListScreen::summaries()
{
    QFETCH(QString, message);
    QFETCH(QString, preview);
    QFETCH(QString, username);
    QFETCH(QString, replyTo);
    const ChatMessageSummary summary = ChatListScreen::_parseMessage(frameOf(message));
    QCOMPARE(summary.message, preview);
    QCOMPARE(summary.username, username);
    // replyTo holds a JSON value, so it is compared in its written form: the number 5 reads as 5,
    // whereas a text would carry quotes.
    QCOMPARE(summary.replyTo ? written(*summary.replyTo) : QString(), replyTo);
    QCOMPARE(summary.messageInformation.has_value(), !replyTo.isEmpty());
}

void TestChatListScreen::summaryTimesReadAlike()
{
    const qint64 instant = 1736244000000;
    // All four forms name the same instant: a number, the same number as text, UTC, and 12:00 at
    // an offset of two hours, which is 10:00 UTC.
    for (const char *createdAt : {R"(1736244000000)", R"("1736244000000")", R"("2025-01-07T10:00:00Z")",
                                  R"("2025-01-07T12:00:00.000+02:00")"}) {
        const Json::Object record = frameOf(QStringLiteral(R"({"created_at":%1})").arg(QLatin1String(createdAt)));
        QCOMPARE(ChatListScreen::_getMessageTimestamp(record), instant);
        QCOMPARE(ChatListScreen::_parseMessage(record).createdAt, instant);
    }
    // Unreadable times count as now.
    for (const char *record : {R"({})", R"({"created_at":"yesterday"})", R"({"created_at":1.5})"}) {
        // "Now" cannot be compared with a fixed number, so the clock is read before and after the
        // call and the result must lie between the two.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 time = ChatListScreen::_getMessageTimestamp(frameOf(record));
        QVERIFY2(time >= before && time <= QDateTime::currentMSecsSinceEpoch(), record);
    }
}

void TestChatListScreen::chatMessageReplacesOlderSummary()
{
    scriptRooms(R"([{"id":12,"name":"a"}])");
    _chat.server->script(QStringLiteral("GetLastMessagesInRoom"),
                         ChatAnswer::json(lastMessages({message(1, "12", 1736244000000, "newer")})));
    QVERIFY(openRegistered());
    ChatListScreen *screen = _screen.get();
    QVERIFY(waitFor([&] { return screen->lastMessages().contains(QStringLiteral("12")); }));
    // This message is 4000 s older than the summary already shown. It replaces it all the same:
    // for chat_message the last arrival wins, without the comparison of times made within a
    // last_messages_in_room answer.
    Json::Object older = message(2, "12", 1736240000000, "older one", "dana");
    older.erase("room_id");
    Json::Object roomless = older;
    roomless["room"] = nullptr;
    // Sent ahead of the valid message on purpose. Frames are handled in order, so once "older one"
    // shows, the roomless one has been dealt with and the check for an empty key means something.
    _chat.server->pushJson(Json::Object{{"event", "chat_message"}, {"data", roomless}});
    older["room"] = 12;
    _chat.server->pushJson(Json::Object{{"event", "chat_message"}, {"data", older}});
    QVERIFY(waitFor([&] { return screen->lastMessages().value(QStringLiteral("12")).message == u"older one"; }));
    QCOMPARE(screen->lastMessages().value(QStringLiteral("12")).username, QStringLiteral("dana"));
    QCOMPARE(screen->lastMessages().value(QStringLiteral("12")).createdAt, 1736240000000);
    QVERIFY(!screen->lastMessages().contains(QString())); // a null room is no room
}

void TestChatListScreen::roomCreatedAsksRoomsAgain()
{
    scriptRooms("[]");
    QVERIFY(openRegistered());
    QVERIFY(waitForFrames("GetRooms", 1));
    // The first run has to be over, so that the second GetRooms can be put down to the
    // room_created event alone.
    QVERIFY(waitFor([&] { return !_screen->loading(); }));
    _chat.server->pushJson(frameOf(R"({"event":"room_created"})"));
    QVERIFY(waitForFrames("GetRooms", 2));
    QVERIFY(waitFor([&] { return !_api.messenger->bars.isEmpty(); }));
    QCOMPARE(_api.messenger->bars.first(),
             (SnackBar{QStringLiteral("Room created successfully!"), QColor::fromRgba(0xFF43A047), 2s, false, 8}));
}

void TestChatListScreen::registerErrorOfOtherCapitalsRegistersAgain()
{
    QVERIFY(openRegistered());
    ChatListScreen *screen = _screen.get();
    _chat.server->clearFrames();
    _chat.server->pushJson(frameOf(R"({"event":"Register_Error","data":"bad"})"));
    QVERIFY(waitFor([&] { return screen->errorText().has_value(); }));
    QCOMPARE(*screen->errorText(), QStringLiteral("Registration failed: bad"));
    QVERIFY(!screen->sessionToken());
    // The error arrives at 500 ms on the fake clock and the new Register follows 3 s later, at
    // 3500 ms. The connection is kept and the chat token of the user record is sent again.
    at(3499ms);
    QCOMPARE(framesOf("Register"), 0);
    at(3500ms);
    QVERIFY(waitForFrames("Register", 1));
    QCOMPARE(_chat.server->framesOf(QStringLiteral("Register")).first().field("token"), Json::fromQString(chatToken));
    // The server's answer registers the list again.
    QVERIFY(waitFor([&] { return screen->sessionToken() == QStringLiteral("12345"); }));
}

void TestChatListScreen::errorEvents_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("error");
    QTest::newRow("error with text") << R"({"event":"error","data":"Room not found"})"
                                     << "Room not found";
    QTest::newRow("error without data") << R"({"event":"error"})"
                                        << "Unknown error";
    QTest::newRow("error of other capitals") << R"({"event":"ERROR","data":null})"
                                             << "Unknown error";
    // The prefix and the default text are the same words, so the message reads double when the
    // server gives no reason.
    QTest::newRow("register error without data") << R"({"event":"REGISTER_ERROR"})"
                                                 << "Registration failed: Registration failed";
}

void TestChatListScreen::errorEvents()
{
    QFETCH(QString, frame);
    QFETCH(QString, error);
    QVERIFY(openRegistered());
    _chat.server->pushJson(frameOf(frame));
    QVERIFY(waitFor([&] { return _screen->errorText().has_value(); }));
    QCOMPARE(*_screen->errorText(), error);
}

void TestChatListScreen::connectionLostSchedulesReconnect()
{
    QVERIFY(openRegistered());
    ChatListScreen *screen = _screen.get();
    // Only the event is pushed; the socket itself stays open. The reconnect therefore comes from
    // the list handling the event and not from a dropped connection.
    _chat.server->pushJson(frameOf(R"({"event":"connection_lost"})"));
    // Frames arrive in order: once the error shows, connection_lost was handled.
    _chat.server->pushJson(frameOf(R"({"event":"error","data":"marker"})"));
    QVERIFY(waitFor([&] { return screen->errorText() == QStringLiteral("marker"); }));
    // The list's own reconnect follows 2 s later on a new connection.
    at(2499ms);
    QCOMPARE(screen->reconnectAttempts(), 0);
    at(2500ms);
    QCOMPARE(screen->reconnectAttempts(), 1);
    QVERIFY(waitForConnections(2));
    at(3000ms);
    QVERIFY(waitFor([&] { return framesOf("Register") == 2 && screen->reconnectAttempts() == 0; }));
    QCOMPARE(_chat.server->framesOf(QStringLiteral("Register")).last().connection, 2);
}

void TestChatListScreen::roomUsersOfFormA()
{
    QVERIFY(openRegistered());
    ChatListScreen *screen = _screen.get();
    // This form has an object as data and names no room, so it must add nothing. As it is sent
    // first, the size of 1 checked below covers it.
    _chat.server->pushJson(frameOf(R"({"event":"room_users","data":{"users":[{"username":"x"}],"owners":[]}})"));
    _chat.server->pushJson(frameOf(R"({"event":"room_users","room_id":12,"data":[{"username":"omar","name":"Omar",
                                     "image":"o.png","online":true},{"username":"dana"}]})"));
    QVERIFY(waitFor([&] { return screen->roomUsers().contains(QStringLiteral("12")); }));
    QCOMPARE(screen->roomUsers().size(), 1);
    QCOMPARE(screen->roomUsers().value(QStringLiteral("12")).size(), std::size_t(2));
    QCOMPARE(Json::text(screen->roomUsers().value(QStringLiteral("12")).at(0).get_object(), "image"),
             QStringLiteral("o.png"));
}

void TestChatListScreen::createdRoomOpensItsScreen()
{
    Navigator navigator;
    // The list is handed to the navigator and not to _screen, because opening a room adds a route
    // there. The lambda keeps a pointer for the calls below.
    ChatListScreen *list = nullptr;
    QVERIFY(registered([&] {
        list = new ChatListScreen(*_chat.timers);
        navigator.open(list);
        return list;
    }));
    // Without a request of its Contacts tab the list opens nothing and says nothing.
    _chat.server->pushJson(
        frameOf(R"({"event":"update_or_make_room","data":{"room":44,"name":null,"description":"Group chat"}})"));
    // That nothing happens cannot be awaited, so the test gives the pushed frame 100 ms of real
    // time before it checks. The same is done below for a third route that must not appear.
    QTest::qWait(100);
    QCOMPARE(navigator.routes().size(), std::size_t(1));
    QCOMPARE(_api.messenger->bars.size(), 0);

    // While the tab waits, the answer opens its room once.
    _chat.server->script(QStringLiteral("UpdateOrMakeRoom"), ChatAnswer::none());
    run(CacheHelper::saveData(QStringLiteral("username"), Json::fromQString(QStringLiteral("dana"))));
    list->tabBar()->setCurrentIndex(1);
    ChatCreateScreen *contacts = list->contactsScreen();
    // The tab needs its session token before it can send the request, so the direct message is
    // started only after this wait.
    QVERIFY(waitFor([&] { return contacts->sessionToken().has_value(); }));
    contacts->_createDirectMessage(QStringLiteral("omar"));
    QVERIFY(waitFor([&] { return contacts->busy(); }));
    // The first frame with a room settles the request. The room here is text, and it has no name,
    // hence the title "Chat". Of the three frames after it, one has no room and two come too late,
    // so none opens a screen.
    _chat.server->pushJson(frameOf(R"({"event":"update_or_make_room","data":{"room":"x"}})"));
    _chat.server->pushJson(frameOf(R"({"event":"update_or_make_room","data":{"name":"no room"}})"));
    _chat.server->pushJson(
        frameOf(R"({"event":"update_or_make_room","data":{"room":44,"name":null,"description":"Group chat"}})"));
    _chat.server->pushJson(frameOf(R"({"event":"update_or_make_room","data":{"room":45}})"));
    QVERIFY(waitFor([&] { return navigator.routes().size() == 2; }));
    QTest::qWait(100);
    QCOMPARE(navigator.routes().size(), std::size_t(2));
    const auto *room = qobject_cast<ChatScreen *>(navigator.top());
    QVERIFY(room);
    QCOMPARE(room->roomId(), QStringLiteral("x"));
    QCOMPARE(room->roomName(), QStringLiteral("Chat"));
    QCOMPARE(room->userName(), QStringLiteral("dana"));
    QCOMPARE(room->chatSessionToken(), QStringLiteral("12345"));
    QVERIFY(waitFor([&] { return _api.messenger->bars.size() == 1; }));
    QCOMPARE(_api.messenger->bars.at(0).text, QStringLiteral("Chat created! Opening..."));
}

void TestChatListScreen::closingRemovesListenersAndStopsTimers()
{
    scriptRooms(R"([{"id":12,"name":"a"},{"id":13,"name":"b"},{"name":"c"}])");
    QVERIFY(openRegistered());
    QVERIFY(waitForFrames("GetLastMessagesInRoom", 1));
    QVERIFY(waitFor([&] { return _screen->chatPartners().size() == 3; }));
    // Room 12 is outstanding and room 13 still queued, so the list is closed in the middle of a
    // run.
    QCOMPARE(lastMessageKeys(), QStringList{"last_msg_12"});
    QVERIFY(_chat.manager->hasListener());

    // Has to exist before the list is destroyed, since the lines about the listeners are written
    // during the destruction.
    ConsoleRecorder console;
    _screen.reset();
    QVERIFY(!_chat.manager->hasListener());
    QCOMPARE(lastMessageKeys(), QStringList());
    QVERIFY(console.containsText(QStringLiteral("Removing listener: last_msg_12")));
    // Room 13 has not been asked and has no listener yet, but its key is removed too: closing goes
    // by the rooms with an id and not by the listeners that happen to be set.
    QVERIFY(console.containsText(QStringLiteral("Removing listener: last_msg_13")));

    // The room's wait, the partner statuses and the register timers find the list gone.
    const int frames = int(_chat.server->frames().size());
    // Far beyond every delay used in these tests, so a timer still able to act on the closed list
    // would have run by now.
    at(5min);
    QList<ChatFrameRecord> later = _chat.server->frames().mid(frames);
    // Pings keep the shared connection alive and go on without the list, as the connection
    // outlives it; they are left out of the count.
    later.removeIf([](const ChatFrameRecord &frame) { return frame.event() == QLatin1String("Ping"); });
    QCOMPARE(later.size(), 0);
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::connected);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc file has
// to be included after it.
QTEST_MAIN(TestChatListScreen)
#include "test_chat_list_screen.moc"
