// The demo chat server: its seeded rooms and messages in the frames the client
// reads, its checks of the session token and of membership, and the chat
// list brought up from a demo sign-in against it.
#include "demo_backend.h"
#include "demo_chat_server.h"
#include "modules/chatV2/chat_list_screen.h"
#include "support/chat_fixture.h"

#include <QImage>
#include <QWebSocket>

using namespace std::chrono_literals;

namespace {

// Puts a DemoChatServer behind the fixture's chat server and talks to it as a client would,
// checking the frames that come back. A typical test calls signIn, which gives the manager a
// session token, then ask, which sends a ChatProtocol request and picks the answer out of _log,
// the listener log that init registers as "chat_list". Until signIn has succeeded, token() is
// empty. The tests lean on the seeded rooms 101 to 103, and init builds a new DemoChatServer for
// each of them. Two tests instead go through DemoBackend on the HTTP server, for the login record
// and the stored files.
const Json::Object *dataObject(const Json::Object &frame)
{
    return Json::object(frame, "data");
}

} // namespace

class TestDemoChat : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(_api.setUp());
        QVERIFY(_chat.setUp());
        // DemoChatServer works on the fixture's server, so it is built after _chat.setUp and
        // released before _chat.tearDown.
        _demoChat = std::make_unique<DemoChatServer>(*_chat.server);
        // The log is a member and outlives a single test, so frames from the previous one are
        // dropped before the listener is added again.
        _log.received.clear();
        _chat.manager->addListener(QStringLiteral("chat_list"), _log.listener(QStringLiteral("chat_list")));
    }
    void cleanup()
    {
        _demoChat.reset();
        _chat.tearDown();
        _api.tearDown();
    }

    void roomsOfTheSignedInUser();
    void messagesPageByPage();
    void seededMessagesCarryEveryKind();
    void membersAndOwners();
    void statusFollowsTheConnection();
    void requestsAreChecked_data();
    void requestsAreChecked();
    void chatListOfADemoSignIn();
    void storedFilesOfTheMessages();
    void sentMessageReachesTheRoomAndTheOthers();
    void onlyOwnRecentMessagesAreDeleted_data();
    void onlyOwnRecentMessagesAreDeleted();
    void directRoomIsReusedAndGroupIsNew();
    void ownerChangesMembersAndMembersLeave();

private:
    bool signIn(const QString &username = QStringLiteral("dana"))
    {
        return _chat.signInToChat(username, DemoChatServer::chatToken(username));
    }
    QString token() const { return _chat.manager->sessionToken().value_or(QString()); }
    // Sends the request and returns the first later frame of the event that "chat_list" receives.
    Json::Object ask(Json::Object request, const char *event)
    {
        // The search starts at the frames that arrive after this point; otherwise an earlier
        // answer with the same event name would be returned for the new request.
        const qsizetype before = _log.received.size();
        if (!run(_chat.manager->send(std::move(request))))
            return {};
        // Searches afresh on each poll and skips frames of other events, such as room_created
        // arriving ahead of the answer. The pointer leads into _log, which can move its entries as
        // it grows, so it is not kept between polls and the frame is copied out on return.
        const auto answer = [&]() -> const Json::Object * {
            for (qsizetype i = before; i < _log.received.size(); ++i) {
                if (ChatProtocol::eventOf(_log.received[i].second) == QLatin1String(event))
                    return &_log.received[i].second;
            }
            return nullptr;
        };
        // A failed send and a timeout both give an empty object. Callers that expect a refusal
        // therefore test that the "error" frame is not empty.
        if (!QTest::qWaitFor([&] { return answer() != nullptr; }, 5000))
            return {};
        return *answer();
    }
    // Fetches the newest page of a room, oldest message first. A timeout or an answer without a
    // data array gives an empty array.
    Json::Array messagesOf(const QString &room)
    {
        const Json::Object answer = ask(ChatProtocol::getLastMessagesInRoom(token(), room), "last_messages_in_room");
        const Json::Array *messages = Json::array(answer, "data");
        return messages ? *messages : Json::Array();
    }

    ApiFixture _api;
    ChatFixture _chat;
    std::unique_ptr<DemoChatServer> _demoChat;
    ListenerLog _log;
};

void TestDemoChat::roomsOfTheSignedInUser()
{
    QVERIFY(signIn());
    const Json::Object answer = ask(ChatProtocol::getRooms(token()), "get_rooms");
    const Json::Array *rooms = Json::array(answer, "data");
    QVERIFY(rooms);
    QStringList names;
    for (const Json::Value &room : *rooms) {
        names.append(Json::text(room.get_object(), "name"));
        QVERIFY(room.get_object().contains("last_message_at"));
    }
    // The order is part of the check. These are rooms 101, 102 and 103, the numbers the other
    // tests use.
    QCOMPARE(names, (QStringList{"dana, omar", "Front Desk", "Dispatch"}));
    QCOMPARE(Json::text(rooms->at(0).get_object(), "room_type"), QStringLiteral("direct"));
    QCOMPARE(Json::text(rooms->at(1).get_object(), "room_type"), QStringLiteral("group"));
}

void TestDemoChat::messagesPageByPage()
{
    QVERIFY(signIn());
    const Json::Array newest = messagesOf(QStringLiteral("101"));
    QCOMPARE(newest.size(), std::size_t(DemoChatServer::pageSize));
    // Starting from 0, each time must be no earlier than the one before and not in the future.
    // This fixes the order within a page: front() is the oldest message and back() the newest.
    qint64 previous = 0;
    for (const Json::Value &item : newest) {
        const Json::Object &message = item.get_object();
        QCOMPARE(Json::integer(message, "room_id"), 101);
        const qint64 time = *ChatProtocol::timeMillis(message.at("created_at"));
        QVERIFY(time >= previous && time <= QDateTime::currentMSecsSinceEpoch());
        previous = time;
    }
    const ChatMessageSummary last = ChatListScreen::_parseMessage(newest.back().get_object());
    QCOMPARE(last.message, QStringLiteral("Perfect, thanks ☕"));
    QCOMPARE(last.username, QStringLiteral("dana"));

    // Older pages of up to 30 end in an empty one.
    const Json::Value oldest = newest.front().get_object().at("id");
    const Json::Object page =
        ask(ChatProtocol::getPrevMessagesInRoom(token(), QStringLiteral("101"), oldest), "prev_messages_in_room");
    const Json::Array *older = Json::array(page, "data");
    // The second page is neither empty nor full, so the room holds more than one page of messages
    // but less than two. The page before it must then be an empty array; a missing one fails.
    QVERIFY(older && !older->empty() && older->size() < std::size_t(DemoChatServer::pageSize));
    for (const Json::Value &item : *older)
        QVERIFY(item.get_object().at("id").as_int64() < oldest.as_int64());
    const Json::Object end =
        ask(ChatProtocol::getPrevMessagesInRoom(token(), QStringLiteral("101"), older->front().get_object().at("id")),
            "prev_messages_in_room");
    QVERIFY(Json::array(end, "data") && Json::array(end, "data")->empty());
    // Three days of messages.
    const qint64 first = *ChatProtocol::timeMillis(older->front().get_object().at("created_at"));
    // The oldest message must lie more than 2.5 days back, which is 216,000,000 ms. The margin
    // below three days leaves room for the hour at which the first message was seeded.
    QVERIFY(QDateTime::currentMSecsSinceEpoch() - first > qint64(2.5 * 24 * 3600 * 1000));
}

void TestDemoChat::seededMessagesCarryEveryKind()
{
    QVERIFY(signIn());
    QStringList previews;
    int replies = 0;
    Json::Array all;
    // Only the newest page of each room is fetched, so each kind of message has to occur there and
    // not just on an older page.
    for (const char *room : {"101", "102", "103"}) {
        const Json::Array messages = messagesOf(QLatin1String(room));
        all.insert(all.end(), messages.begin(), messages.end());
    }
    for (const Json::Value &item : all) {
        // Runs the chat list's own parser, so the previews checked below are the texts that parser
        // makes of the raw frames.
        const ChatMessageSummary summary = ChatListScreen::_parseMessage(item.get_object());
        previews.append(summary.message);
        replies += summary.replyTo ? 1 : 0;
        const Json::Object content = ChatProtocol::decodeContent(item.get_object().if_contains("message"));
        // Photos must come from photoPaths, the list that storedFilesOfTheMessages fetches, so a
        // seeded message cannot name a picture that test leaves out.
        if (const Json::Array *photos = Json::array(content, "photo")) {
            for (const Json::Value &photo : *photos)
                QVERIFY(DemoChatServer::photoPaths().contains(Json::toQString(photo.get_string())));
        }
    }
    const auto has = [&](const QString &part) {
        return std::any_of(previews.cbegin(), previews.cend(), [&](const QString &p) { return p.contains(part); });
    };
    QVERIFY(has(QStringLiteral("📷 Photo")));
    QVERIFY(has(QStringLiteral("📄 Document")));
    QVERIFY(previews.contains(QStringLiteral("🎵 Voice message")));
    QVERIFY(has(QStringLiteral("شكراً")));
    QVERIFY(has(QStringLiteral("🎉")));
    QVERIFY(replies >= 3);
    // Front Desk has a message with five photos.
    const Json::Array frontDesk = messagesOf(QStringLiteral("102"));
    QVERIFY(std::any_of(frontDesk.begin(), frontDesk.end(), [](const Json::Value &item) {
        const Json::Object content = ChatProtocol::decodeContent(item.get_object().if_contains("message"));
        const Json::Array *photos = Json::array(content, "photo");
        return photos && photos->size() == 5;
    }));
}

void TestDemoChat::membersAndOwners()
{
    QVERIFY(signIn());
    // The two requests are answered by the same event in different shapes. GetRoomUsers gives
    // room_id beside an array of members; GetUsersInRoom gives an object with users and owners and
    // no room_id.
    const Json::Object formA = ask(ChatProtocol::getRoomUsers(token(), QStringLiteral("102")), "room_users");
    QCOMPARE(Json::integer(formA, "room_id"), 102);
    const Json::Array *members = Json::array(formA, "data");
    QVERIFY(members);
    QStringList names;
    for (const Json::Value &member : *members)
        names.append(Json::text(member.get_object(), "username"));
    QCOMPARE(names, (QStringList{"dana", "omar", "akeller", "btremblay"}));
    QCOMPARE(written(members->at(0)),
             QStringLiteral(R"({"id":1,"username":"dana","name":"Dana Whitfield","image":"avatars/dana.png",)"
                            R"("online":true})"));
    // The fallback is true, so a missing online field would fail here; the server has to state
    // false.
    QCOMPARE(Json::flag(members->at(1).get_object(), "online", true), false);

    const Json::Object formB = ask(ChatProtocol::getUsersInRoom(token(), QStringLiteral("103")), "room_users");
    const Json::Object *data = dataObject(formB);
    QVERIFY(data && !formB.contains("room_id"));
    QCOMPARE(Json::array(*data, "users")->size(), std::size_t(2));
    QCOMPARE(written(*Json::array(*data, "owners")), QStringLiteral(R"([{"id":1,"username":"dana"}])"));
}

void TestDemoChat::statusFollowsTheConnection()
{
    QVERIFY(signIn());
    // Asks anew on each call, so the same question can be put before omar connects, while he is
    // connected and after he is gone.
    const auto partnerStatus = [&] {
        return ask(ChatProtocol::getPartnerStatus(token(), QStringLiteral("omar")), "user_status_response");
    };
    QCOMPARE(written(partnerStatus()),
             QStringLiteral(R"({"event":"user_status_response","user_id":2,"status":false})"));

    // Omar needs a manager of his own, since the fixture's one holds dana's session. His is the
    // server's second connection, the one closed by number below.
    WebSocketManager omar(*_chat.timers);
    run(omar.connect(_chat.address()));
    QVERIFY(run(omar.send(ChatProtocol::registerFrame(QStringLiteral("omar"), DemoChatServer::chatToken("omar")))));
    QVERIFY(QTest::qWaitFor([&] { return omar.sessionToken().has_value(); }, 5000));
    QCOMPARE(Json::flag(partnerStatus(), "status"), true);
    // This request takes the username first and the token second, and its answer nests the status
    // in data, while GetPartnerStatus is answered at the top level with a user_id.
    const Json::Object formB =
        ask(ChatProtocol::getUserStatus(QStringLiteral("omar"), token()), "user_status_response");
    QCOMPARE(written(*dataObject(formB)), QStringLiteral(R"({"username":"omar","status":true})"));

    _chat.server->closeConnection(2);
    QVERIFY(QTest::qWaitFor([&] { return !_chat.server->isOpen(2); }, 5000));
    // The clock is not advanced after the close, so omar's manager does not come back through its
    // reconnect delay before this question. The fallback of true again makes a missing status
    // fail.
    QCOMPARE(Json::flag(partnerStatus(), "status", true), false);
}

void TestDemoChat::requestsAreChecked_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");
    QTest::newRow("another session token") << R"({"event":"GetRooms","data":{"session_token":"session-9-guess"}})"
                                           << R"({"event":"error","data":"Invalid session token"})";
    QTest::newRow("no session token") << R"({"event":"GetRoomUsers","data":{"room_id":101}})"
                                      << R"({"event":"error","data":"Invalid session token"})";
    // %1 stands for the real session token, filled in once the test has signed in. The two rows
    // above leave it out because they test a wrong and a missing token.
    QTest::newRow("unknown room") << R"({"event":"GetLastMessagesInRoom","data":{"session_token":"%1","room":999}})"
                                  << R"({"event":"error","data":"Room not found"})";
    // Room 103 exists but omar is not in it. He gets the same answer as for room 999, so the reply
    // does not tell him that the room is there.
    QTest::newRow("room of others") << R"({"event":"GetUsersInRoom","data":{"session_token":"%1","room":103}})"
                                    << R"({"event":"error","data":"Room not found"})";
}

void TestDemoChat::requestsAreChecked()
{
    QFETCH(QString, request);
    QFETCH(QString, answer);
    QVERIFY(signIn(QStringLiteral("omar")));
    // arg is applied only where the marker is present, since QString::arg warns when there is
    // nothing to replace.
    const Json::Object frame =
        parsed(request.contains(QLatin1String("%1")) ? request.arg(token()) : request).get_object();
    QCOMPARE(written(ask(frame, "error")), answer);
}

void TestDemoChat::chatListOfADemoSignIn()
{
    DemoBackend demo(*_api.server);
    demo.setChatServer(_chat.server->chatServer());
    const ApiResponse login = run(
        ApiClient::post(ApiClient::endpoint(QStringLiteral("login")), {}, "username=dana&password=northwind-admin"));
    const std::optional<Json::Value> answer = login.json();
    QVERIFY(answer && answer->is_object());
    const Json::Object record = *Json::object(answer->get_object(), "data");
    QCOMPARE(Json::text(record, "chat_server"), _chat.server->chatServer());
    QCOMPARE(Json::text(record, "chat_server_ws"), QStringLiteral("chat"));
    QCOMPARE(Json::text(record, "active_chat"), QStringLiteral("1"));
    QCOMPARE(written(record.at("chat_client")),
             QStringLiteral(R"({"username":"dana","token":"%1"})").arg(DemoChatServer::chatToken("dana")));
    // The screen takes its chat address and credentials from this stored record, so it has to be
    // written before the screen is built.
    run(HiveService::writeData(QStringLiteral("authUser"), record));

    ChatListScreen screen(*_chat.timers);
    QVERIFY(QTest::qWaitFor([&] { return _chat.server->connectionCount() == 1; }, 5000));
    // Register at +500 ms; each room is settled by its answer and the next asked 100 ms later.
    std::chrono::milliseconds at = 500ms;
    // The clock goes to 500, 600 and 700 ms, and each step waits for the room's answer before
    // moving on, because the next request is timed from that answer. Moving on early would leave
    // the later request without its due time. After the loop the clock goes to 800 ms, which lets
    // the last step finish.
    for (const char *room : {"101", "102", "103"}) {
        _chat.advanceTo(at);
        QVERIFY(QTest::qWaitFor([&] { return screen.lastMessages().contains(QLatin1String(room)); }, 5000));
        at += 100ms;
    }
    _chat.advanceTo(at);
    QVERIFY(QTest::qWaitFor([&] { return !screen.loading() && screen.roomUsers().size() == 3; }, 5000));
    QCOMPARE(screen.rooms().size(), std::size_t(3));
    QCOMPARE(screen.lastMessages().value(QStringLiteral("101")).message, QStringLiteral("Perfect, thanks ☕"));
    QCOMPARE(screen.lastMessages().value(QStringLiteral("102")).message, QStringLiteral("Looks great, thanks Bob!"));
    QVERIFY(screen.lastMessages().value(QStringLiteral("103")).replyTo.has_value());
    QCOMPARE(screen.currentUsername(), QStringLiteral("dana"));
    // The partners include Dana and Omar with their pictures.
    QVERIFY(QTest::qWaitFor([&] { return screen.chatPartners().size() == 5; }, 5000));
    // The partner's id is a string here, while the server's member lists give it as a number.
    QCOMPARE(written(screen.chatPartners().back()),
             QStringLiteral(R"({"id":"2","name":"Omar Haddad","username":"omar","image":"avatars/omar.png"})"));
    QVERIFY(!screen.errorText());
}

void TestDemoChat::storedFilesOfTheMessages()
{
    DemoBackend demo(*_api.server);
    const auto fetch = [&](const QString &path) {
        return run(ApiClient::get(_api.server->baseUrl().resolved(QUrl(QStringLiteral("storage/") + path)), {}));
    };
    // Photos and profile pictures are checked alike: each must be served and must decode as a PNG,
    // which a status of 200 alone would not show.
    QStringList pictures = DemoChatServer::photoPaths();
    for (const DemoChatUser &user : DemoChatServer::users())
        pictures.append(user.image);
    for (const QString &path : std::as_const(pictures)) {
        const ApiResponse picture = fetch(path);
        QCOMPARE(picture.status, 200);
        QVERIFY2(!QImage::fromData(picture.body, "PNG").isNull(), qPrintable(path));
    }
    QCOMPARE(fetch(DemoChatServer::voiceNotePath()).status, 200);
    // The document is a PDF whose cross-reference table is where its trailer says.
    const QByteArray pdf = fetch(DemoChatServer::documentPath()).body;
    QVERIFY(pdf.startsWith("%PDF-1.4\n") && pdf.endsWith("%%EOF\n"));
    // The 10 is the length of "startxref" and its line break, so start is the first digit of the
    // offset. The number runs to the next line break and counts bytes from the start of the
    // document; the four bytes at that position must read "xref".
    const qsizetype start = pdf.lastIndexOf("startxref\n") + 10;
    const qsizetype xref = pdf.mid(start, pdf.indexOf('\n', start) - start).toLongLong();
    QCOMPARE(pdf.mid(xref, 4), QByteArray("xref"));
    QVERIFY(pdf.contains("Maple Leaf Logistics"));
}

void TestDemoChat::directRoomIsReusedAndGroupIsNew()
{
    QVERIFY(signIn());
    const auto room = [](const Json::Object &answer) { return Json::integer(*dataObject(answer), "room"); };
    const QStringList pair{QStringLiteral("dana"), QStringLiteral("omar")};
    Json::Object answer = ask(
        ChatProtocol::makeRoom(token(), ChatProtocol::directRoomName("dana", "omar"), QStringLiteral("direct"), pair),
        "update_or_make_room");
    // The pair already shares room 101, so that room is returned and none is made.
    QCOMPARE(room(answer), 101);
    QCOMPARE(Json::text(*dataObject(answer), "description"), QStringLiteral("Direct message"));

    answer = ask(ChatProtocol::makeRoom(token(), QStringLiteral("dana, akeller"), QStringLiteral("direct"),
                                        {QStringLiteral("dana"), QStringLiteral("akeller")}),
                 "update_or_make_room");
    QCOMPARE(room(answer), 104);
    // Only the new room 104 is announced. An announcement for the reused room 101 would have
    // arrived earlier on the same connection and made this two.
    QVERIFY(QTest::qWaitFor([&] { return _log.keysOf(QStringLiteral("room_created")).size() == 1; }, 5000));
    answer = ask(ChatProtocol::makeRoom(token(), QStringLiteral("Team A"), QStringLiteral("group"),
                                        {QStringLiteral("dana"), QStringLiteral("omar"), QStringLiteral("btremblay")}),
                 "update_or_make_room");
    QCOMPARE(room(answer), 105);
    QCOMPARE(Json::text(*dataObject(answer), "name"), QStringLiteral("Team A"));
    const Json::Object users = ask(ChatProtocol::getRoomUsers(token(), QStringLiteral("105")), "room_users");
    QCOMPARE(Json::array(users, "data")->size(), std::size_t(3));

    // Refused: an unknown member, a request without the sender, a change naming an unknown member.
    for (Json::Object request :
         {ChatProtocol::makeRoom(token(), QStringLiteral("X"), QStringLiteral("group"), {"dana", "nobody"}),
          ChatProtocol::makeRoom(token(), QStringLiteral("X"), QStringLiteral("group"), {"omar", "akeller"}),
          ChatProtocol::updateRoomMembers(QStringLiteral("102"), token(), QStringLiteral("Front Desk"), QString(),
                                          {"dana", "nobody"})})
        QVERIFY(!ask(std::move(request), "error").empty());
}

void TestDemoChat::ownerChangesMembersAndMembersLeave()
{
    QVERIFY(signIn());
    const auto members = [this](const char *room) {
        const Json::Object answer = ask(ChatProtocol::getUsersInRoom(token(), QLatin1String(room)), "room_users");
        const Json::Object *data = dataObject(answer);
        QStringList names;
        // The conditional yields an array of its own that lives through the loop, so a missing
        // answer gives an empty list of names instead of a null access.
        for (const Json::Value &member : data ? *Json::array(*data, "users") : Json::Array())
            names.append(Json::text(member.get_object(), "username"));
        return names;
    };
    const Json::Object answer =
        ask(ChatProtocol::updateRoomMembers(QStringLiteral("103"), token(), QStringLiteral("Dispatch"),
                                            QStringLiteral("Vans"), {"dana", "akeller", "omar"}),
            "update_or_make_room");
    // The request carries "Vans" as the description, yet the answer keeps the room's own longer
    // one: the change applies to the members.
    QCOMPARE(written(*dataObject(answer)),
             QStringLiteral(R"({"room":103,"name":"Dispatch","description":"Vans, parcels and pick-ups"})"));
    QCOMPARE(members("103"), (QStringList{"dana", "akeller", "omar"}));

    // Leaving takes the room off the member's list and is not answered.
    const qsizetype before = _log.received.size();
    QVERIFY(run(_chat.manager->send(ChatProtocol::leaveRoom(QStringLiteral("103"), token()))).ok());
    // With no answer to wait for, the GetRooms reply marks the point by which the server has
    // handled the leave. An error caused by it would have arrived before this reply and would be
    // found by the loop below.
    const Json::Object rooms = ask(ChatProtocol::getRooms(token()), "get_rooms");
    QStringList ids;
    for (const Json::Value &room : *Json::array(rooms, "data"))
        ids.append(QString::number(Json::integer(room.get_object(), "id")));
    QCOMPARE(ids, (QStringList{"101", "102"}));
    for (qsizetype i = before; i < _log.received.size(); ++i)
        QVERIFY(ChatProtocol::eventOf(_log.received[i].second) != QLatin1String("error"));
    // No longer a member: no owner's change either.
    QVERIFY(!ask(ChatProtocol::updateRoomMembers(QStringLiteral("103"), token(), QStringLiteral("Dispatch"), QString(),
                                                 {"dana", "akeller"}),
                 "error")
                 .empty());
}

QTEST_MAIN(TestDemoChat)
#include "test_demo_chat.moc"

void TestDemoChat::sentMessageReachesTheRoomAndTheOthers()
{
    // Omar on a connection of his own.
    QWebSocket omar;
    QList<Json::Object> omarGot;
    connect(&omar, &QWebSocket::textMessageReceived, this, [&](const QString &text) {
        // Frames that do not decode are skipped, so omarGot holds only JSON frames in the order
        // they arrived.
        Result<Json::Object> frame = ChatProtocol::decodeFrame(QStringView(text));
        if (frame)
            omarGot.append(frame.value());
    });
    omar.open(QUrl(_chat.address()));
    QVERIFY(QTest::qWaitFor([&] { return omar.state() == QAbstractSocket::ConnectedState; }, 5000));
    omar.sendTextMessage(QString::fromUtf8(Json::writeBytes(Json::Value(
        ChatProtocol::registerFrame(QStringLiteral("omar"), DemoChatServer::chatToken(QStringLiteral("omar")))))));
    // The first frame answers omar's Register. Waiting for it makes sure he is registered before
    // dana sends, as he could otherwise miss the message.
    QVERIFY(QTest::qWaitFor([&] { return !omarGot.isEmpty(); }, 5000));
    QVERIFY(signIn());

    const Json::Object content = ChatProtocol::messageContent(QStringLiteral("On my way"), {"chat/a.png"});
    const Json::Object confirmed = ask(
        ChatProtocol::broadcastMessage(token(), QStringLiteral("101"), content, ChatProtocol::messageInformation(5001)),
        "broadcast_message_response");
    const Json::Object *answer = dataObject(confirmed);
    QVERIFY(answer);
    QCOMPARE(answer->at("status").as_bool(), true);
    const qint64 id = answer->at("msgid").to_number<qint64>();
    // The sender receives her own message back too, and exactly once.
    QVERIFY(QTest::qWaitFor([&] { return _log.keysOf(QStringLiteral("chat_message")).size() == 1; }, 5000));

    // Searches from the start on each call, because new frames can invalidate iterators into the
    // list. The result equals cend() while no such frame has arrived.
    const auto omarHas = [&](const char *event) {
        return std::find_if(omarGot.cbegin(), omarGot.cend(), [event](const Json::Object &frame) {
            return ChatProtocol::eventOf(frame) == QLatin1String(event);
        });
    };
    // The message and the notification are separate frames, so both must be there before either is
    // read.
    QVERIFY(QTest::qWaitFor(
        [&] { return omarHas("chat_message") != omarGot.cend() && omarHas("notification") != omarGot.cend(); }, 5000));
    const Json::Object *received = dataObject(*omarHas("chat_message"));
    QCOMPARE(received->at("id").to_number<qint64>(), id);
    QCOMPARE(received->at("room").to_number<qint64>(), 101);
    QCOMPARE(Json::text(*received, "username"), QStringLiteral("dana"));
    // decodeContent takes a pointer, so the value is kept in a variable. The decoded content must
    // equal what was sent, photo path included.
    const Json::Value message = received->at("message");
    QCOMPARE(Json::write(ChatProtocol::decodeContent(&message)), Json::write(content));
    const Json::Object *note = dataObject(*omarHas("notification"));
    QCOMPARE(Json::text(*note, "title"), QStringLiteral("Dana Whitfield"));
    QCOMPARE(Json::text(*note, "body"), QStringLiteral("On my way"));
    QCOMPARE(Json::text(*note, "action"), QStringLiteral("open_chat"));

    // Stored: the room's newest message now.
    const Json::Array messages = messagesOf(QStringLiteral("101"));
    QCOMPARE(messages.back().at("id").to_number<qint64>(), id);
    // The sender gets no notification of her own message. This is checked after another round
    // trip, so one sent along with the message would have arrived.
    QCOMPARE(_log.keysOf(QStringLiteral("notification")).size(), 0);
}

void TestDemoChat::onlyOwnRecentMessagesAreDeleted_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("deleted");
    // The three rows separate the two conditions: age alone refuses the second, where dana is the
    // author. They show that a 45-minute-old message is too old but do not fix where the limit
    // lies.
    QTest::newRow("own, just sent") << "sent" << true;
    QTest::newRow("own, 45 minutes old") << "old" << false;
    QTest::newRow("another user's") << "foreign" << false;
}

void TestDemoChat::onlyOwnRecentMessagesAreDeleted()
{
    QFETCH(QString, which);
    QFETCH(bool, deleted);
    QVERIFY(signIn());
    const Json::Array before = messagesOf(QStringLiteral("101"));
    Json::Value id;
    if (which == QLatin1String("sent")) {
        const Json::Object confirmed =
            ask(ChatProtocol::broadcastMessage(token(), QStringLiteral("101"), ChatProtocol::messageContent("oops"),
                                               ChatProtocol::messageInformation()),
                "broadcast_message_response");
        id = dataObject(confirmed)->at("msgid");
    } else {
        // The seeded direct room ends with omar's message 90 minutes ago and dana's 45 minutes ago.
        const char *author = which == QLatin1String("old") ? "dana" : "omar";
        // Walks back from the newest message, so the first match is the author's latest one: 45
        // minutes old for dana, 90 for omar.
        for (auto message = before.crbegin(); message != before.crend(); ++message) {
            if (Json::text(message->get_object(), "username") == QLatin1String(author)) {
                id = message->at("id");
                break;
            }
        }
    }
    // The id stays null when no message of the author was found; the test stops here instead of
    // asking to delete nothing.
    QVERIFY(!id.is_null());
    const Json::Object answer =
        ask(ChatProtocol::deleteMessageInRoom(token(), QStringLiteral("101"), id), "delete_messages_in_room");
    // A refused deletion comes back under the same event with success false, not as an error
    // frame, so one ask serves all rows.
    QCOMPARE(answer.at("success").as_bool(), deleted);
    bool held = false;
    // Fetches the room again, so the check covers what the server still holds and not just what it
    // answered. A refused message must still be there, and a deleted one must be gone.
    for (const Json::Value &message : messagesOf(QStringLiteral("101")))
        held = held || message.at("id") == id;
    QCOMPARE(held, !deleted);
}
