// The chat connection manager against the stand-in chat server on fake
// timers: addresses, decoding, routing, the handshake, keep-alive,
// reconnecting, registering and the unseen counts.
#include "support/chat_fixture.h"

#include <QSignalSpy>

#include <numeric>

using namespace std::chrono_literals;

namespace {

using Counts = QMap<QString, int>;

// Copies the counts into a QMap, whose key order is fixed, so a result compares equal to a Counts
// literal whatever order the manager's own container iterates in.
Counts countsOf(const WebSocketManager::UnseenCounts &counts)
{
    Counts sorted;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        sorted.insert(it.key(), it.value());
    return sorted;
}

// Gives an empty string both for a missing entry and for one that is not text. A test that must
// tell these apart has to ask CacheHelper itself, as sessionTokenIsStoredAsText does.
QString storedSessionToken()
{
    const Json::Value value = CacheHelper::getData(QStringLiteral("chat_session_token"));
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// An event without a route of its own goes to every listener, so this frame reaches whichever key
// settled() waits for. Giving "marker" a special route in the manager would break that wait.
const Json::Object marker{{"event", "marker"}};

} // namespace

// Two clocks are at work here. Frames travel over real local sockets, so their effects are awaited
// with QTRY_* or qWaitFor, while the manager's pauses and timeouts run on the fixture's fake clock
// and pass when advanceTo() moves it. A test has to wait for socket traffic to arrive before it
// moves the clock on, or a timer may start from the wrong moment.
class TestWebSocketManager : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The test object lives
    // through the whole run, so the log must be emptied here or frames of the previous row would
    // be counted again.
    void init()
    {
        QVERIFY(_api.setUp());
        QVERIFY(_chat.setUp());
        _log.received.clear();
    }
    // Runs after a failed test too. The chat side goes down first, in the reverse of the order in
    // init().
    void cleanup()
    {
        _chat.tearDown();
        _api.tearDown();
    }

    void addressOfTheUserRecord_data();
    void addressOfTheUserRecord();
    void httpAddressIsRefusedTenTimes();
    void sendWithoutAddressCannotReconnect();
    void incomingFrames_data();
    void incomingFrames();
    void routing_data();
    void routing();
    void emptyLastMessagesWithoutRoomScreenGoToTheList();
    void listenersChangedDuringBroadcastCountFromTheNextFrame();
    void failingListenerIsRemoved_data();
    void failingListenerIsRemoved();
    void addListenerReplacesInPlace();
    void activeRoomCountsNothing();
    void framesWrittenBeforeTheHandshakeFollowIt();
    void refusedHandshakeIsRetriedAfterTwoSeconds();
    void selfSignedServerIsRefused();
    void keepAlive_data();
    void keepAlive();
    void refusedRegisterIsRepeatedWithGrowingPauses();
    void sendAfterServerClosedReconnectsOnce();
    void sessionTokenIsStoredAsText_data();
    void sessionTokenIsStoredAsText();
    void userStatusNeedsSessionToken();

private:
    // Connects without registering; true once the server holds the connection.
    bool openChannel()
    {
        // Taken before connecting, so that only a new connection ends the wait. The manager's own
        // state is no substitute: it already says connected while the server is still holding back
        // the handshake.
        const int before = _chat.server->connectionCount();
        run(_chat.manager->connect(_chat.address()));
        return QTest::qWaitFor([&] { return _chat.server->connectionCount() > before; }, 5000);
    }
    // Pushes the marker and waits until the key has it, so every frame before it was routed.
    bool settled(const QString &key)
    {
        // Earlier markers are counted first because a test may call this several times; the wait
        // is for one more than before. Frames on one connection keep their order, so once the
        // marker is in, everything pushed earlier has been handled.
        const qsizetype seen = _log.keysOf(QStringLiteral("marker")).count(key);
        _chat.server->pushJson(marker);
        // Generous: a 10 MB frame takes seconds on a loaded machine under the sanitizers.
        return QTest::qWaitFor([&] { return _log.keysOf(QStringLiteral("marker")).count(key) > seen; }, 30000);
    }

    ApiFixture _api;
    ChatFixture _chat;
    // Holds pairs of listener key and frame in order of arrival, so tests can check the order of
    // delivery as well as who received a frame.
    ListenerLog _log;
};

void TestWebSocketManager::addressOfTheUserRecord_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("expected");
    // The rows that use this value expect it unchanged in the address, which holds as long as it
    // has no character that needs percent-encoding. The last row covers encoding with a token of
    // its own.
    const QString setting = ChatProtocol::accessToken();
    QTest::newRow("https becomes wss") << "https://c.example"
                                       << "ws" << setting << "wss://c.example/ws/?token=" + setting;
    // A plain http address is not turned into ws. The manager then refuses it, which
    // httpAddressIsRefusedTenTimes builds on.
    QTest::newRow("http stays") << "http://c.example"
                                << "ws" << setting << "http://c.example/ws/?token=" + setting;
    QTest::newRow("only the first https") << "https://c.example/https://x"
                                          << "ws" << setting << "wss://c.example/https://x/ws/?token=" + setting;
    // The plus becomes %2B, the slash %2F and each equals sign %3D. Left bare in a query, a plus
    // is commonly read as a space and the token would no longer match.
    QTest::newRow("token percent-encoded") << "https://c.example"
                                           << "ws"
                                           << "ab+c/d=="
                                           << "wss://c.example/ws/?token=ab%2Bc%2Fd%3D%3D";
}

void TestWebSocketManager::addressOfTheUserRecord()
{
    QFETCH(QString, server);
    QFETCH(QString, path);
    QFETCH(QString, token);
    QFETCH(QString, expected);
    const Json::Value record(Json::Object{{"chat_server", Json::fromQString(server)},
                                          {"chat_server_ws", Json::fromQString(path)},
                                          {"chat_client", Json::Object{{"username", "dana"}, {"token", "t"}}}});
    const std::optional<ChatProtocol::ChatUser> user = ChatProtocol::ChatUser::fromAuthUser(record);
    QVERIFY(user);
    QCOMPARE(user->username, QStringLiteral("dana"));
    QCOMPARE(ChatProtocol::endpointAddress(*user, token), expected);
    // A record without "chat_client" has neither user name nor token, so it yields no user at all
    // rather than one with empty fields.
    const Json::Value noClient(Json::Object{{"chat_server", "https://c.example"}});
    QVERIFY(!ChatProtocol::ChatUser::fromAuthUser(noClient));
    // Every expected address carries a token parameter, so this shows that the display form leaves
    // it out.
    QCOMPARE(ChatProtocol::addressForDisplay(expected).contains(QLatin1String("token")), false);
}

void TestWebSocketManager::httpAddressIsRefusedTenTimes()
{
    // Has to exist before connect(), because the refusal is reported during that call.
    ConsoleRecorder console;
    run(_chat.manager->connect(
        ChatProtocol::endpointAddress(QStringLiteral("http://c.example"), QStringLiteral("ws"))));
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::error);
    QVERIFY(console.containsText(QStringLiteral("Invalid WebSocket URL format")));
    // Each attempt follows the previous one after 2, 4, 8 and 16 s, then 30 s.
    const QList<int> gaps{2, 4, 8, 16, 30, 30, 30, 30, 30, 30};
    // Time on the fake clock since the start of the test, not a pause. The sums are 2, 6, 14, 30
    // and 60 s, then 30 s more each time, up to 210 s for the tenth attempt.
    std::chrono::milliseconds at = 0ms;
    for (int attempt = 1; attempt <= gaps.size(); ++attempt) {
        at += std::chrono::seconds(gaps[attempt - 1]);
        // Stopping one millisecond short proves the attempt is not early; the step to the full
        // time proves it is not late. Without the first check a shorter pause would pass
        // unnoticed.
        _chat.advanceTo(at - 1ms);
        QCOMPARE(_chat.manager->reconnectAttempts(), attempt - 1);
        _chat.advanceTo(at);
        QCOMPARE(_chat.manager->reconnectAttempts(), attempt);
        QCOMPARE(_chat.manager->connectionState(), ConnectionState::error);
    }
    // An hour later there is no eleventh attempt, and no timer is left that could start one.
    _chat.advanceTo(at + 1h);
    QCOMPARE(_chat.manager->reconnectAttempts(), 10);
    QCOMPARE(_chat.timers->running(), 0);
    // With the attempts used up, send() reports an error instead of beginning a new series, and
    // the state stays at error.
    const Status sent = run(_chat.manager->send(ChatProtocol::getRooms(QStringLiteral("s"))));
    QCOMPARE(sent.error(), QStringLiteral("WebSocket not connected and cannot reconnect"));
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::error);
}

// With no earlier connect() there is no address to return to, so send() fails with the same text
// as after the last attempt, and nothing reaches the server.
void TestWebSocketManager::sendWithoutAddressCannotReconnect()
{
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::closed);
    const Status sent = run(_chat.manager->send(ChatProtocol::pingFrame()));
    QCOMPARE(sent.error(), QStringLiteral("WebSocket not connected and cannot reconnect"));
    QCOMPARE(_chat.server->connectionCount(), 0);
}

void TestWebSocketManager::incomingFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QString>("expected"); // the frame "chat_list" receives; empty when dropped
    QTest::newRow("object") << QByteArray(R"({"event":"probe","data":{"a":1}})") << false
                            << R"({"event":"probe","data":{"a":1}})";
    // The whole frame is a JSON string whose content is an object. It is decoded a second time, so
    // the listener sees the inner object.
    QTest::newRow("JSON text of an object")
        << QByteArray(R"("{\"event\":\"probe\",\"n\":2}")") << false << R"({"event":"probe","n":2})";
    QTest::newRow("data as JSON text of an object")
        << QByteArray(R"({"event":"probe","data":"{\"a\":1}"})") << false << R"({"event":"probe","data":{"a":1}})";
    // Text in "data" is replaced by its decoded form when that is an object. A list stays the
    // string "[1]", unlike the object in the row above.
    QTest::newRow("data as JSON text of a list")
        << QByteArray(R"({"event":"probe","data":"[1]"})") << false << R"({"event":"probe","data":"[1]"})";
    // The text 123 is valid JSON for a number. Decoding it would turn a session token of digits
    // into a number, so the value must reach listeners as a string.
    QTest::newRow("register_success of digits stays text") << QByteArray(R"({"event":"register_success","data":"123"})")
                                                           << false << R"({"event":"register_success","data":"123"})";
    QTest::newRow("list") << QByteArray("[1]") << false << QString();
    QTest::newRow("JSON text of a list") << QByteArray(R"("[1]")") << false << QString();
    QTest::newRow("JSON text that is no JSON") << QByteArray(R"("hello")") << false << QString();
    // The content would be accepted as a text frame; being binary is enough for it to be dropped.
    QTest::newRow("binary") << QByteArray(R"({"event":"probe"})") << true << QString();
    QTest::newRow("truncated") << QByteArray(R"({"event":"probe","da)") << false << QString();
    // This is well-formed JSON with a known shape, so its size is what sets it apart from the
    // frames that are delivered.
    QTest::newRow("10 MB") << QByteArray(R"({"event":"probe","data":")") + QByteArray(10 * 1024 * 1024, 'x') +
                                  QByteArray(R"("})")
                           << false << QString();
    // The brackets balance, so the text is valid JSON; 2000 nested lists are what gets it dropped.
    // Dropping it must not cost the connection either, as for the other rows.
    QTest::newRow("deeply nested") << QByteArray(R"({"event":"probe","data":)") + QByteArray(2000, '[') +
                                          QByteArray(2000, ']') + QByteArray("}")
                                   << false << QString();
}

void TestWebSocketManager::incomingFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, binary);
    QFETCH(QString, expected);
    _chat.manager->addListener(QStringLiteral("chat_list"), _log.listener(QStringLiteral("chat_list")));
    QVERIFY(openChannel());
    QVERIFY(binary ? _chat.server->pushBinary(frame) : _chat.server->push(frame));
    QVERIFY(settled(QStringLiteral("chat_list")));
    // The marker accounts for one entry in the log. A delivered frame makes it two and comes
    // first, since it was pushed before the marker.
    QCOMPARE(_log.received.size(), expected.isEmpty() ? 1 : 2);
    if (!expected.isEmpty())
        QCOMPARE(written(_log.received.first().second), expected);
    // The connection stays.
    QCOMPARE(_chat.server->openConnections(), QList<int>{1});
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::connected);
}

void TestWebSocketManager::routing_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<Counts>("counts");
    // Same order as the registrations in routing(). A frame for everyone is delivered in that
    // order, and the comparison is sensitive to it.
    const QStringList everyone{"chat_list", "chat_12", "chat_create", "chat_list_users", "last_msg_3"};
    QTest::newRow("register_success") << R"({"event":"register_success","data":"tok"})"
                                      << QStringList{"chat_list", "chat_create"} << Counts{};
    for (const char *event : {"get_rooms", "room_created", "connection_lost"})
        QTest::newRow(event) << QStringLiteral(R"({"event":"%1","data":[]})").arg(QLatin1String(event))
                             << QStringList{"chat_list"} << Counts{};
    // The users' list comes before the chat list although it was registered later: for events with
    // a route, the route decides the order.
    QTest::newRow("update_or_make_room") << R"({"event":"update_or_make_room","data":{"room":9}})"
                                         << QStringList{"chat_list_users", "chat_list"} << Counts{};
    QTest::newRow("last messages of an open room") << R"({"event":"last_messages_in_room","data":[{"room_id":12}]})"
                                                   << QStringList{"chat_12", "chat_list"} << Counts{};
    // A room id may arrive as a number or as text, and both must find the listener "chat_12".
    QTest::newRow("last messages of a text room id") << R"({"event":"last_messages_in_room","data":[{"room_id":"12"}]})"
                                                     << QStringList{"chat_12", "chat_list"} << Counts{};
    QTest::newRow("previous messages") << R"({"event":"prev_messages_in_room","data":[{"room_id":12,"id":4}]})"
                                       << QStringList{"chat_12", "chat_list"} << Counts{};
    // No listener is registered for "chat_7", so the room's part of the route falls away and the
    // list still gets the frame.
    QTest::newRow("last messages of a closed room")
        << R"({"event":"last_messages_in_room","data":[{"room_id":7}]})" << QStringList{"chat_list"} << Counts{};
    // An empty list names no room, so the frame goes to the room screen that is registered, and
    // the chat list does not get it. Without a room screen the list takes it, as
    // emptyLastMessagesWithoutRoomScreenGoToTheList shows.
    QTest::newRow("empty last messages go to the room screen")
        << R"({"event":"last_messages_in_room","data":[]})" << QStringList{"chat_12"} << Counts{};
    QTest::newRow("last messages without room id")
        << R"({"event":"prev_messages_in_room","data":[{"id":3}]})" << QStringList{"chat_12"} << Counts{};
    QTest::newRow("chat_message with room") << R"({"event":"chat_message","data":{"room":12,"id":1}})"
                                            << QStringList{"chat_12", "chat_list"} << Counts{{"12", 1}};
    // Either "room" or "room_id" names the room, and the count is kept under the id as text in
    // both cases.
    QTest::newRow("chat_message with only room_id") << R"({"event":"chat_message","data":{"room_id":12}})"
                                                    << QStringList{"chat_12", "chat_list"} << Counts{{"12", 1}};
    // The unseen count does not depend on a listener for the room: room 5 has none, and its
    // message is counted all the same.
    QTest::newRow("chat_message of another room")
        << R"({"event":"chat_message","data":{"room":"5"}})" << QStringList{"chat_list"} << Counts{{"5", 1}};
    // Without a room there is nowhere to deliver the message and no key to count it under, so it
    // leaves no trace.
    QTest::newRow("chat_message without room")
        << R"({"event":"chat_message","data":{"id":1}})" << QStringList{} << Counts{};
    QTest::newRow("chat_message without data") << R"({"event":"chat_message"})" << QStringList{} << Counts{};
    // "Chat_Message" is here because event names are matched with their case. The capitalised form
    // does not take the chat_message route, is not counted and goes to everyone.
    for (const char *event : {"user_status_response", "delete_messages_in_room", "broadcast_message_response",
                              "room_users", "error", "connection_status", "Chat_Message"})
        QTest::newRow(event) << QStringLiteral(R"({"event":"%1","data":{}})").arg(QLatin1String(event)) << everyone
                             << Counts{};
    // These events reach no listener, not even the chat list, so a screen cannot learn of them by
    // registering a key.
    for (const char *event : {"ping_response", "register_error", "notification"})
        QTest::newRow(event) << QStringLiteral(R"({"event":"%1","data":"x"})").arg(QLatin1String(event))
                             << QStringList{} << Counts{};
}

void TestWebSocketManager::routing()
{
    QFETCH(QString, frame);
    QFETCH(QStringList, keys);
    QFETCH(Counts, counts);
    // "last_msg_3" is registered last on purpose. The marker goes round in this order, so when
    // that key has it the other listeners have had their turn too.
    for (const char *key : {"chat_list", "chat_12", "chat_create", "chat_list_users", "last_msg_3"})
        _chat.manager->addListener(QLatin1String(key), _log.listener(QLatin1String(key)));
    QSignalSpy published(_chat.manager.get(), &WebSocketManager::unseenCountsChanged);
    QVERIFY(openChannel());
    _chat.server->push(frame.toUtf8());
    QVERIFY(settled(QStringLiteral("last_msg_3")));
    const QString event = Json::text(parsed(frame).get_object(), "event");
    QCOMPARE(_log.keysOf(event), keys);
    QCOMPARE(countsOf(_chat.manager->unseenCounts()), counts);
    // One counted message publishes once; frames that change no count must not publish at all.
    QCOMPARE(published.size(), counts.isEmpty() ? 0 : 1);
    QCOMPARE(_chat.manager->getTotalUnseenCount(), std::accumulate(counts.cbegin(), counts.cend(), 0));
}

void TestWebSocketManager::emptyLastMessagesWithoutRoomScreenGoToTheList()
{
    // "chat_create" and "chat_list_users" share the "chat_" beginning with room keys such as
    // "chat_12", but must not be taken for a room screen. They come first, so a lookup by that
    // beginning alone would pick one of them.
    for (const char *key : {"chat_create", "chat_list_users", "chat_list"})
        _chat.manager->addListener(QLatin1String(key), _log.listener(QLatin1String(key)));
    QVERIFY(openChannel());
    _chat.server->pushJson(parsed(R"({"event":"last_messages_in_room","data":[]})"));
    QVERIFY(settled(QStringLiteral("chat_list")));
    QCOMPARE(_log.keysOf(QStringLiteral("last_messages_in_room")), QStringList{"chat_list"});
}

void TestWebSocketManager::listenersChangedDuringBroadcastCountFromTheNextFrame()
{
    WebSocketManager &manager = *_chat.manager;
    bool changed = false;
    manager.addListener(QStringLiteral("chat_list"), [&](const Json::Object &frame) {
        _log.received.append({QStringLiteral("chat_list"), frame});
        // The exchange returns the old value, so the listeners are changed during the first frame
        // and left alone on later ones, the markers included.
        if (!std::exchange(changed, true)) {
            manager.addListener(QStringLiteral("last_msg_5"), _log.listener(QStringLiteral("last_msg_5")));
            manager.removeListener(QStringLiteral("chat_7"));
        }
        return Status();
    });
    manager.addListener(QStringLiteral("chat_12"), _log.listener(QStringLiteral("chat_12")));
    manager.addListener(QStringLiteral("chat_7"), _log.listener(QStringLiteral("chat_7")));
    QVERIFY(openChannel());
    _chat.server->pushJson(parsed(R"({"event":"user_status_response","data":{"username":"omar","status":true}})"));
    QVERIFY(settled(QStringLiteral("chat_12")));
    // The round in progress keeps the listeners it began with: "chat_7" is still called after its
    // removal, and "last_msg_5" is not called yet.
    QCOMPARE(_log.keysOf(QStringLiteral("user_status_response")), (QStringList{"chat_list", "chat_12", "chat_7"}));
    _log.received.clear();
    _chat.server->pushJson(parsed(R"({"event":"user_status_response","data":{}})"));
    QVERIFY(settled(QStringLiteral("last_msg_5")));
    // The next frame sees both changes. The new key stands at the end, in order of registration.
    QCOMPARE(_log.keysOf(QStringLiteral("user_status_response")), (QStringList{"chat_list", "chat_12", "last_msg_5"}));
}

// Frames for everyone and frames for a room's key are delivered in different ways, so removal is
// checked for both.
void TestWebSocketManager::failingListenerIsRemoved_data()
{
    QTest::addColumn<QString>("frame");
    QTest::newRow("delivered to every listener") << R"({"event":"broadcast_message_response","data":{}})";
    QTest::newRow("delivered to its key") << R"({"event":"chat_message","data":{"room":12}})";
}

void TestWebSocketManager::failingListenerIsRemoved()
{
    QFETCH(QString, frame);
    int calls = 0;
    _chat.manager->addListener(QStringLiteral("chat_12"), [&calls](const Json::Object &) {
        ++calls;
        // A listener reports failure through its returned Status. An error means it is dropped,
        // while a successful Status, as in the other tests, keeps it registered.
        return Status(Error{QStringLiteral("the screen is gone")});
    });
    _chat.manager->addListener(QStringLiteral("chat_list"), _log.listener(QStringLiteral("chat_list")));
    QVERIFY(openChannel());
    _chat.server->push(frame.toUtf8());
    // The same frame again shows the removal: the failing listener stays at one call, while
    // "chat_list" receives both frames.
    _chat.server->push(frame.toUtf8());
    QVERIFY(settled(QStringLiteral("chat_list")));
    QCOMPARE(calls, 1);
    const QString event = Json::text(parsed(frame).get_object(), "event");
    QCOMPARE(_log.keysOf(event), (QStringList{"chat_list", "chat_list"}));
    QVERIFY(_chat.manager->hasListener());
}

void TestWebSocketManager::addListenerReplacesInPlace()
{
    _chat.manager->addListener(QStringLiteral("chat_12"), _log.listener(QStringLiteral("old")));
    _chat.manager->addListener(QStringLiteral("chat_list"), _log.listener(QStringLiteral("chat_list")));
    _chat.manager->addListener(QStringLiteral("chat_create"), _log.listener(QStringLiteral("chat_create")));
    // Registering a known key swaps the listener but keeps its place. The new one therefore
    // answers first, ahead of the two keys added in between, and the old one is not called.
    _chat.manager->addListener(QStringLiteral("chat_12"), _log.listener(QStringLiteral("new")));
    QVERIFY(openChannel());
    _chat.server->pushJson(parsed(R"({"event":"error","data":"x"})"));
    QVERIFY(settled(QStringLiteral("chat_create")));
    QCOMPARE(_log.keysOf(QStringLiteral("error")), (QStringList{"new", "chat_list", "chat_create"}));

    // This takes away "chat_12" and "chat_create" but spares "chat_list", as the next checks show:
    // a listener is left, and removing the list's key leaves none.
    _chat.manager->removeAllChatListeners();
    QVERIFY(_chat.manager->hasListener());
    _chat.manager->removeListener(QStringLiteral("chat_list"));
    // Removing a key that was not registered is allowed and changes nothing.
    _chat.manager->removeListener(QStringLiteral("never"));
    QVERIFY(!_chat.manager->hasListener());
}

void TestWebSocketManager::activeRoomCountsNothing()
{
    WebSocketManager &manager = *_chat.manager;
    manager.addListener(QStringLiteral("chat_list"), _log.listener(QStringLiteral("chat_list")));
    QSignalSpy published(&manager, &WebSocketManager::unseenCountsChanged);
    QVERIFY(openChannel());
    // Room 12 has no count yet, so opening it changes nothing and publishes nothing.
    manager.setActiveRoom(QStringLiteral("12"));
    QCOMPARE(published.size(), 0);
    _chat.server->pushJson(parsed(R"({"event":"chat_message","data":{"room":12,"username":"dana"}})"));
    QVERIFY(settled(QStringLiteral("chat_list")));
    QCOMPARE(published.size(), 0);
    QVERIFY(manager.unseenCounts().isEmpty());
    // The active room affects counting alone; the message is still delivered to the list.
    QCOMPARE(_log.keysOf(QStringLiteral("chat_message")), QStringList{"chat_list"});

    _chat.server->pushJson(parsed(R"({"event":"chat_message","data":{"room":3}})"));
    _chat.server->pushJson(parsed(R"({"event":"chat_message","data":{"room":3}})"));
    QVERIFY(settled(QStringLiteral("chat_list")));
    // Each message for a room that is not open publishes the whole map anew, so two messages give
    // two signals and the last one carries the count 2.
    QCOMPARE(published.size(), 2);
    QCOMPARE(countsOf(published.last().first().value<WebSocketManager::UnseenCounts>()), (Counts{{"3", 2}}));
    QCOMPARE(manager.getTotalUnseenCount(), 2);

    // Clearing a room that has no count is no change, so listeners of the signal are not
    // disturbed.
    manager.clearUnseenCount(QStringLiteral("9"));
    QCOMPARE(published.size(), 2);
    manager.setActiveRoom(QStringLiteral("3"));
    QCOMPARE(published.size(), 3);
    // Opening a room sets its count to 0 and keeps the entry, so a reader must expect zeros in the
    // map and not take the presence of a key for unseen messages.
    QCOMPARE(countsOf(manager.unseenCounts()), (Counts{{"3", 0}}));
    manager.setActiveRoom(std::nullopt);
    QCOMPARE(published.size(), 3);
    QCOMPARE(manager.getTotalUnseenCount(), 0);
}

void TestWebSocketManager::framesWrittenBeforeTheHandshakeFollowIt()
{
    _chat.server->setHandshakeDelay(1500ms);
    QSignalSpy waiting(_chat.server.get(), &StandInChatServer::handshakeWaiting);
    run(_chat.manager->connect(_chat.address()));
    // The state turns to connected as soon as the attempt begins, before the server has answered.
    // Code that reads it cannot conclude that the handshake is done.
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::connected);
    QVERIFY(run(_chat.manager->send(ChatProtocol::registerFrame(QStringLiteral("dana"), QStringLiteral("ct")))));
    QVERIFY(run(_chat.manager->send(ChatProtocol::getRooms(QStringLiteral("early")))));
    // The clock may move on only once the handshake has reached the server. Until then there would
    // be nothing waiting for the 1500 ms to pass.
    QTRY_COMPARE(waiting.size(), 1);
    QCOMPARE(_chat.server->connectionCount(), 0);
    _chat.advanceTo(1500ms);
    QVERIFY(_chat.waitForFrames(2));
    const QList<ChatFrameRecord> frames = _chat.server->frames();
    QCOMPARE(frames.size(), 2);
    // Frames accepted before the handshake are held and then sent in the order of the send()
    // calls, so Register still comes ahead of the request that follows it.
    QCOMPARE(frames[0].event(), QStringLiteral("Register"));
    QCOMPARE(frames[1].event(), QStringLiteral("GetRooms"));
    QCOMPARE(frames[1].connection, 1);
    QTRY_VERIFY(_chat.manager->sessionToken().has_value());
}

void TestWebSocketManager::refusedHandshakeIsRetriedAfterTwoSeconds()
{
    // No screen sends Register after the automatic reconnect. The user name and token in the frame
    // checked at the end match the record stored here.
    run(HiveService::writeData(QStringLiteral("authUser"), _chat.server->authUser("dana", "dana-chat-token")));
    _chat.server->setRefuseHandshakes(true);
    run(_chat.manager->connect(_chat.address()));
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::connected);
    // send() succeeds although the handshake is about to be refused. Success means the frame was
    // taken, not that the server has received it.
    QVERIFY(run(_chat.manager->send(ChatProtocol::getRooms(QStringLiteral("held")))));
    QTRY_COMPARE(_chat.manager->connectionState(), ConnectionState::error);
    QCOMPARE(_chat.server->refusedHandshakes(), 1);
    _chat.server->setRefuseHandshakes(false);

    // The clock still stands at 0 when the refusal arrives, so the first retry is due at exactly
    // 2000 ms.
    _chat.advanceTo(1999ms);
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::error);
    _chat.advanceTo(2000ms);
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::connected);
    // The new channel registers again; the frame held for the refused one is gone with it.
    QVERIFY(_chat.waitForFrames(1));
    QTRY_VERIFY(_chat.manager->sessionToken().has_value());
    const QList<ChatFrameRecord> frames = _chat.server->frames();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].event(), QStringLiteral("Register"));
    QCOMPARE(written(frames[0].json()),
             QStringLiteral(R"({"event":"Register","username":"dana","token":"dana-chat-token"})"));
}

void TestWebSocketManager::selfSignedServerIsRefused()
{
    // A second server beside the fixture's own one, sharing its fake timers. The checks at the end
    // therefore ask this server and not the fixture's.
    StandInChatServer secure(*_chat.timers);
    QVERIFY(secure.startSecure(StandInChatServer::selfSignedConfiguration()) != 0);
    QVERIFY(secure.chatServer().startsWith(QLatin1String("https://")));
    const QString address = ChatProtocol::endpointAddress(secure.chatServer(), StandInChatServer::chatPath());
    QVERIFY(address.startsWith(QLatin1String("wss://127.0.0.1:")));
    run(_chat.manager->connect(address));
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::connected);
    QVERIFY(run(_chat.manager->send(ChatProtocol::registerFrame(QStringLiteral("dana"), QStringLiteral("ct")))));
    QTRY_COMPARE(_chat.manager->connectionState(), ConnectionState::error);
    // The connection fails while TLS is being set up. The server sees no request address, which
    // would hold the access token, and no Register frame with the user's token.
    QCOMPARE(secure.connectionCount(), 0);
    QVERIFY(secure.frames().isEmpty());
    QVERIFY(secure.handshakeUrls().isEmpty());
}

void TestWebSocketManager::keepAlive_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("answered") << true;
    QTest::newRow("unanswered") << false;
}

void TestWebSocketManager::keepAlive()
{
    QFETCH(bool, answered);
    _chat.server->setAnswerPings(answered);
    QVERIFY(_chat.signInToChat());
    const QString firstToken = storedSessionToken();
    QVERIFY(!firstToken.isEmpty());

    // The ping interval counts from sign-in at 0 on the fake clock, so the first ping is due at 30
    // s and not a millisecond sooner.
    _chat.advanceTo(29999ms);
    QVERIFY(_chat.server->framesOf(QStringLiteral("Ping")).isEmpty());
    _chat.advanceTo(30s);
    QTRY_COMPARE(_chat.server->framesOf(QStringLiteral("Ping")).size(), 1);
    // With the answer in, only the ping timer runs; without it, the wait for the answer too.
    QTRY_COMPARE(_chat.timers->running(), answered ? 1 : 2);
    QCOMPARE(written(_chat.server->framesOf(QStringLiteral("Ping")).first().json()),
             QStringLiteral(R"({"event":"Ping"})"));
    // An answer has 10 s to arrive. The ping left at 30 s, so the connection may be given up at 40
    // s and must still stand at 39999 ms.
    _chat.advanceTo(39999ms);
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::connected);
    _chat.advanceTo(40s);
    if (answered) {
        QCOMPARE(_chat.manager->connectionState(), ConnectionState::connected);
        _chat.advanceTo(60s);
        QTRY_COMPARE(_chat.server->framesOf(QStringLiteral("Ping")).size(), 2);
        QCOMPARE(_chat.server->connectionCount(), 1);
        return;
    }
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::error);
    QTRY_VERIFY(!_chat.server->isOpen(1));
    // Losing the connection does not remove the stored token; that happens when the next
    // connection is begun, as checked below.
    QCOMPARE(storedSessionToken(), firstToken);

    // The loss was noticed at 40 s and the first pause is 2 s, which puts the reconnect at 42 s.
    _chat.advanceTo(41999ms);
    QCOMPARE(_chat.server->connectionCount(), 1);
    _chat.advanceTo(42s);
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::connected);
    // These two checks must come before the next QTRY wait. Waiting lets socket traffic through,
    // and the answer to the new Register would fill the token in again.
    QVERIFY(storedSessionToken().isEmpty());
    QVERIFY(!_chat.manager->sessionToken());
    QTRY_COMPARE(_chat.server->connectionCount(), 2);
    QTRY_COMPARE(_chat.server->framesFrom(2).size(), 1);
    const ChatFrameRecord first = _chat.server->framesFrom(2).first();
    QCOMPARE(written(first.json()),
             QStringLiteral(R"({"event":"Register","username":"dana","token":"dana-chat-token"})"));
    QTRY_COMPARE(storedSessionToken(), _chat.server->sessionTokenOf(2));
    QVERIFY(storedSessionToken() != firstToken);
}

void TestWebSocketManager::refusedRegisterIsRepeatedWithGrowingPauses()
{
    ConsoleRecorder console;
    const auto registers = [this] { return int(_chat.server->framesOf(QStringLiteral("Register")).size()); };
    // Each refusal has been taken in (and its pause started) once the manager says so.
    const auto refusals = [&console] {
        return int(std::count_if(console.lines.cbegin(), console.lines.cend(), [](const auto &line) {
            return line.second.startsWith(QLatin1String("Registration refused"));
        }));
    };
    // With -1 the server goes on refusing every Register until the value is set back to 0 further
    // down.
    _chat.server->setRegisterErrors(-1, QStringLiteral("Token expired"));
    QVERIFY(_chat.startChat());
    // The screen's Register, and the first repeat at once.
    QTRY_COMPARE(registers(), 2);
    QTRY_COMPARE(refusals(), 2);
    QVERIFY(storedSessionToken().isEmpty());
    // The repeats fall at 2, 6, 14, 30, 60 and 90 s. The pause doubles up to 16 s and then stays
    // at 30 s, and the count of Register frames grows from 2 to 8.
    std::chrono::milliseconds at = 0ms;
    int expected = 2;
    for (int pause : {2, 4, 8, 16, 30, 30}) {
        at += std::chrono::seconds(pause);
        _chat.advanceTo(at - 1ms);
        QCOMPARE(registers(), expected);
        _chat.advanceTo(at);
        ++expected;
        QTRY_COMPARE(registers(), expected);
        QTRY_COMPARE(refusals(), expected);
    }
    // A success ends the pauses: the next refusal is repeated at once.
    _chat.server->setRegisterErrors(0);
    // The last refusal came at 90 s, so this repeat, the ninth Register, is due at 120 s and is
    // the first to be accepted.
    at += 30s;
    _chat.advanceTo(at);
    QTRY_VERIFY(_chat.manager->sessionToken().has_value());
    QCOMPARE(registers(), ++expected);
    // The clock is not moved after this refusal, so the tenth Register can arrive only if it is
    // sent without a pause.
    _chat.server->pushJson(parsed(R"({"event":"register_error","data":"Session replaced"})"));
    ++expected;
    QTRY_COMPARE(registers(), expected);
    QTRY_VERIFY(_chat.manager->sessionToken().has_value());
    // All the repeats used the same connection: a refused Register does not cause a reconnect.
    QCOMPARE(_chat.server->connectionCount(), 1);
}

void TestWebSocketManager::sendAfterServerClosedReconnectsOnce()
{
    QVERIFY(_chat.signInToChat());
    _chat.server->closeConnection(1);
    // A close by the server leaves the state at closed, while a failed handshake or a missing
    // answer to a ping leaves it at error.
    QTRY_COMPARE(_chat.manager->connectionState(), ConnectionState::closed);
    // One second in, the automatic reconnect due after 2 s is still waiting, so the send() below
    // has to bring the connection back itself.
    _chat.advanceTo(1s);
    const Status sent = run(_chat.manager->send(ChatProtocol::getRooms(QStringLiteral("s"))));
    QVERIFY2(sent.ok(), qPrintable(sent.error()));
    QCOMPARE(_chat.manager->connectionState(), ConnectionState::connected);
    // The frame passed to send() is the only one on the new connection. No Register goes ahead of
    // it here, unlike after a reconnect by timer.
    QTRY_COMPARE(_chat.server->framesFrom(2).size(), 1);
    QCOMPARE(_chat.server->framesFrom(2).first().event(), QStringLiteral("GetRooms"));
    // The reconnect that was waiting is gone: only the keep-alive runs.
    QCOMPARE(_chat.timers->running(), 1);
    // Well past the 2 s at which the waiting reconnect would have fired, and short of the first
    // ping at 30 s. A leftover timer would show up as a third connection.
    _chat.advanceTo(10s);
    QCOMPARE(_chat.server->connectionCount(), 2);
    QCOMPARE(_chat.server->openConnections(), QList<int>{2});
}

void TestWebSocketManager::sessionTokenIsStoredAsText_data()
{
    QTest::addColumn<bool>("digits");
    QTest::newRow("text") << false;
    QTest::newRow("digits only") << true;
}

void TestWebSocketManager::sessionTokenIsStoredAsText()
{
    QFETCH(bool, digits);
    // Has to be set before signing in, because the token is issued in answer to Register.
    _chat.server->setDigitTokens(digits);
    QVERIFY(_chat.signInToChat());
    const QString issued = _chat.server->sessionTokenOf(1);
    QCOMPARE(*_chat.manager->sessionToken(), issued);
    // Asks for the type directly: storedSessionToken() would turn a number into an empty string
    // and hide what was stored.
    QVERIFY(CacheHelper::getData(QStringLiteral("chat_session_token")).is_string());
    QCOMPARE(storedSessionToken(), issued);
    _chat.manager->clearSessionToken();
    QVERIFY(CacheHelper::getData(QStringLiteral("chat_session_token")).is_null());
    // Forgetting the token does not close the connection.
    QCOMPARE(connectionStateText(_chat.manager->connectionState()), QStringLiteral("ConnectionState.connected"));
}

void TestWebSocketManager::userStatusNeedsSessionToken()
{
    QVERIFY(openChannel());
    // There is no session token yet, so this request is dropped and not kept for later. If it were
    // held back, a third frame would turn up below.
    _chat.manager->getUserStatus(QStringLiteral("omar"));
    QVERIFY(run(_chat.manager->send(ChatProtocol::registerFrame(QStringLiteral("dana"), QStringLiteral("ct")))));
    QTRY_VERIFY(_chat.manager->sessionToken().has_value());
    _chat.manager->getUserStatus(QStringLiteral("omar"));
    QVERIFY(_chat.waitForFrames(2));
    const QList<ChatFrameRecord> frames = _chat.server->frames();
    // Register and the second status request are all that arrive. The request carries the token
    // the manager holds, so it cannot be built before registration has succeeded.
    QCOMPARE(frames.size(), 2);
    QCOMPARE(written(frames[1].json()),
             QStringLiteral(R"({"event":"GetUserStatus","data":{"username":"omar","session_token":"%1"}})")
                 .arg(*_chat.manager->sessionToken()));
}

// The guiless main starts a QCoreApplication, which supplies the event loop the sockets need
// without requiring a display.
QTEST_GUILESS_MAIN(TestWebSocketManager)
#include "test_web_socket_manager.moc"
