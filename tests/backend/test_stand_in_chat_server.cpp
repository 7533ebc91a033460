// The stand-in chat server with a plain WebSocket client: what it refuses at
// the handshake, its scripted answers on its timers, and its frame log.
#include "stand_in_chat_server.h"
#include "support/fake_timer_source.h"
#include "support/test_support.h"

#include "app_settings.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace std::chrono_literals;

namespace {

// A client that keeps what it receives.
struct Client {
    QWebSocket socket;
    QStringList received;
    // Set by the first socket error and not cleared, so a Client is good for one connection
    // attempt.
    bool failed = false;

    Client()
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString &text) { received.append(text); });
        // In QWebSocket, error names both a getter and a signal; qOverload picks the signal.
        QObject::connect(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         [this](QAbstractSocket::SocketError) { failed = true; });
    }
    // True once connected; false once the handshake failed.
    bool open(const QUrl &url)
    {
        socket.open(url);
        // Stops at whichever comes first, connection or error. Five seconds with neither also
        // gives false, but then failed stays false, which lets a test tell silence from a refusal.
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState || failed; }, 5000) &&
               !failed;
    }
};

QUrl addressOf(const StandInChatServer &server, const QString &path, const QString &token)
{
    QString text = server.chatServer() + path;
    // A null token leaves the query out altogether, while an empty one would still add "?token=".
    // Percent-encoding keeps characters such as & in the token from being read as part of the
    // query.
    if (!token.isNull())
        text += QStringLiteral("?token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
    return QUrl(text);
}

} // namespace

class TestStandInChatServer : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _timers = std::make_unique<FakeTimerSource>();
        _server = std::make_unique<StandInChatServer>(*_timers);
        QVERIFY(_server->start() != 0);
    }
    void cleanup()
    {
        // The server was built on the timer source, so it goes first. Events it left queued are
        // run while the timers still exist.
        _server.reset();
        settleEventLoop();
        _timers.reset();
    }

    void handshake_data();
    void handshake();
    void heldHandshakesWaitForRelease();
    void scriptedAnswers();
    void framesAreLoggedPerConnection();

private:
    std::unique_ptr<FakeTimerSource> _timers;
    std::unique_ptr<StandInChatServer> _server;
};

void TestStandInChatServer::handshake_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("accepted");
    // The accepted row uses the application's own token setting. Each other row changes just one
    // thing from it: the path, the token or the refuse switch.
    const QString setting = QString::fromUtf8(AppSettings::chatAccessToken);
    QTest::newRow("the chat path with the token") << "/chat/" << setting << false << true;
    QTest::newRow("another path") << "/other/" << setting << false << false;
    QTest::newRow("a wrong token") << "/chat/"
                                   << "not-the-token" << false << false;
    QTest::newRow("no token") << "/chat/" << QString() << false << false;
    QTest::newRow("refusing") << "/chat/" << setting << true << false;
}

void TestStandInChatServer::handshake()
{
    QFETCH(QString, path);
    QFETCH(QString, token);
    QFETCH(bool, refuse);
    QFETCH(bool, accepted);
    _server->setRefuseHandshakes(refuse);
    Client client;
    QCOMPARE(client.open(addressOf(*_server, path, token)), accepted);
    // open() also returns false on a time-out, so this check makes sure that the server really
    // refused.
    QCOMPARE(client.failed, !accepted);
    QCOMPARE(_server->connectionCount(), accepted ? 1 : 0);
    QCOMPARE(_server->refusedHandshakes(), accepted ? 0 : 1);
    // The URL is recorded for refused handshakes as well as accepted ones.
    QCOMPARE(_server->handshakeUrls().size(), 1);
    QCOMPARE(_server->handshakeUrls().first().path(), path);
}

void TestStandInChatServer::heldHandshakesWaitForRelease()
{
    _server->setHoldHandshakes(true);
    Client client;
    // The socket is opened directly because Client::open would wait for a result that the held
    // handshake does not give.
    client.socket.open(addressOf(*_server, QStringLiteral("/chat/"), QString::fromUtf8(AppSettings::chatAccessToken)));
    QTRY_COMPARE(_server->waitingHandshakes(), 1);
    // An hour on the fake clock passes at once and must change nothing: only releaseHandshakes()
    // lets the client in, not a timer.
    _timers->advanceTo(1h);
    QCOMPARE(client.socket.state(), QAbstractSocket::ConnectingState);
    _server->releaseHandshakes();
    QTRY_COMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(_server->openConnections(), QList<int>{1});
}

void TestStandInChatServer::scriptedAnswers()
{
    _server->script(QStringLiteral("GetRooms"),
                    ChatAnswer::json(Json::Object{{"event", "get_rooms"}, {"data", Json::Array()}}).after(500ms));
    // A route builds its answer from the frame received, so the name "omar" in the request comes
    // back in the reply.
    _server->route(QStringLiteral("GetUserStatus"), [](const ChatFrameRecord &frame) {
        return ChatAnswer::json(Json::Object{{"event", "user_status_response"},
                                             {"data", Json::Object{{"username", frame.field("username")}}}});
    });
    _server->setDigitTokens(true);
    Client client;
    QVERIFY(
        client.open(addressOf(*_server, QStringLiteral("/chat/"), QString::fromUtf8(AppSettings::chatAccessToken))));
    client.socket.sendTextMessage(QStringLiteral(R"({"event":"Register","username":"dana","token":"t"})"));
    client.socket.sendTextMessage(QStringLiteral(R"({"event":"GetRooms","data":{"session_token":"s"}})"));
    client.socket.sendTextMessage(QStringLiteral(R"({"event":"GetUserStatus","data":{"username":"omar"}})"));
    client.socket.sendTextMessage(QStringLiteral(R"({"event":"LeaveRoom","data":{"room":1}})"));
    // Four frames are sent but only two answers arrive: Register is answered without a script,
    // GetUserStatus by its route. GetRooms waits for 500 ms on the fake clock, which has not
    // moved, and LeaveRoom has no script.
    QTRY_COMPARE(client.received.size(), 2);
    QCOMPARE(client.received[0], QStringLiteral(R"({"event":"register_success","data":"730001"})"));
    QCOMPARE(client.received[1], QStringLiteral(R"({"event":"user_status_response","data":{"username":"omar"}})"));
    QCOMPARE(_server->sessionTokenOf(1), QStringLiteral("730001"));
    QCOMPARE(_server->userOf(1), QStringLiteral("dana"));
    // Moving the clock to exactly 500 ms releases the delayed answer, so it comes third although
    // its frame was sent second.
    _timers->advanceTo(500ms);
    QTRY_COMPARE(client.received.size(), 3);
    QCOMPARE(client.received[2], QStringLiteral(R"({"event":"get_rooms","data":[]})"));
    // A frame that gets no answer is logged all the same.
    QCOMPARE(_server->framesOf(QStringLiteral("LeaveRoom")).size(), 1);
}

void TestStandInChatServer::framesAreLoggedPerConnection()
{
    const QUrl url = addressOf(*_server, QStringLiteral("/chat/"), QString::fromUtf8(AppSettings::chatAccessToken));
    Client first;
    Client second;
    QVERIFY(first.open(url));
    QVERIFY(second.open(url));
    first.socket.sendTextMessage(QStringLiteral(R"({"event":"Ping"})"));
    // Two sockets have no fixed order between them, so the first frame must be logged before the
    // second is sent. Otherwise the checks on frames[0] and frames[1] could fail at random.
    QTRY_COMPARE(_server->frames().size(), 1);
    second.socket.sendTextMessage(QStringLiteral("not JSON"));
    QTRY_COMPARE(_server->frames().size(), 2);
    const QList<ChatFrameRecord> frames = _server->frames();
    QCOMPARE(frames[0].connection, 1);
    QCOMPARE(frames[1].connection, 2);
    QCOMPARE(frames[1].text, QByteArray("not JSON"));
    QVERIFY(frames[0].atMs <= frames[1].atMs);
    QTRY_COMPARE(first.received, QStringList{R"({"event":"ping_response"})"});
    // Pushed to the newest open connection unless another is named.
    QVERIFY(_server->push("[1]"));
    // Connections are numbered from 1 in the order they opened, so this reaches first, which then
    // holds the ping answer and "{}".
    QVERIFY(_server->push("{}", 1));
    QTRY_COMPARE(second.received, QStringList{"[1]"});
    QTRY_COMPARE(first.received.size(), 2);
    _server->closeConnection(2);
    QTRY_COMPARE(_server->openConnections(), QList<int>{1});
    // A connection number that has been closed is not reused or redirected: push returns false.
    QVERIFY(!_server->push("{}", 2));
}

QTEST_GUILESS_MAIN(TestStandInChatServer)
#include "test_stand_in_chat_server.moc"
