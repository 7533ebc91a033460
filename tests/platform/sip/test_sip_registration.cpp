// One run of the SIP agent against the stand-in SIP server on loopback, on
// the test's thread with a hand-driven clock: the handshake, REGISTER and
// its digest, refreshes, time-outs, failures tried again, stop, and the
// connection lost and found.
#include "platform/sip/sip_user_agent.h"
#include "sip_test_fixture.h"
#include "stand_in_sip_server.h"
#include "support/fake_timer_source.h"
#include "support/recorders.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Completes WebSocket handshakes with the "sip" subprotocol, then reads and
// answers nothing, pings included.
class DeafWebSocketServer : public QTcpServer {
public:
    DeafWebSocketServer()
    {
        // The slots run on the test's own thread, so this server accepts and answers only while
        // the test spins the event loop, as in QTest::qWait or the QTRY macros.
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the loop takes
            // them until none is left.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // The socket is also the context of the connection, so the lambda never runs with
                // a pointer to a deleted socket.
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The property marks a socket whose handshake is done. Until it is set it
                    // reads as an invalid QVariant, which toBool() turns into false. Later bytes
                    // are WebSocket frames, read only to empty the buffer.
                    if (socket->property("open").toBool()) {
                        socket->readAll();
                        return;
                    }
                    // A request may arrive in pieces. Peeking leaves the bytes in the buffer, so
                    // nothing is consumed until the blank line that ends the headers is there.
                    if (!socket->peek(16 * 1024).contains("\r\n\r\n"))
                        return;
                    QByteArray key;
                    // Splitting at the line feed leaves a carriage return on each line, which
                    // trimmed() removes. The header name is compared in lower case, but the value
                    // is cut from the untouched line, since the key is Base64 and its case counts.
                    for (const QByteArray &line : socket->readAll().split('\n')) {
                        if (line.toLower().startsWith("sec-websocket-key:"))
                            key = line.mid(line.indexOf(':') + 1).trimmed();
                    }
                    // The WebSocket standard has the server prove it read the request: SHA-1 over
                    // the key as text with this fixed GUID appended, then Base64 of the raw
                    // digest, not of its hex form.
                    const QByteArray accept =
                        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                            .toBase64();
                    // The reply has to name the "sip" subprotocol, because the agent takes a
                    // connection without it as failed.
                    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                  "Sec-WebSocket-Accept: " +
                                  accept + "\r\nSec-WebSocket-Protocol: sip\r\n\r\n");
                    socket->setProperty("open", true);
                });
            }
        });
    }
};

} // namespace

// Two clocks run side by side. The agent's waits follow the fake timer source and pass only when a
// test advances it, while sockets need real time in the event loop. A test therefore lets the
// network settle before it moves the clock, and checks that something did not happen only after
// idling. Qt Test calls init() and cleanup() around each test function and each of its data rows,
// so none inherits an agent, a server or reports.
class TestSipRegistration : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void handshakeOffersSipAndRegisters();
    void serverNotSelectingSipFailsTheRegistration();
    void firstRegister();
    void digestAnswersTheChallenge_data();
    void digestAnswersTheChallenge();
    void staleNonceIsRetriedOnce_data();
    void staleNonceIsRetriedOnce();
    void wrongPasswordFails();
    void noAnswerFailsAfter32Seconds();
    void failureRecoversByItself_data();
    void failureRecoversByItself();
    void failuresAreTriedAgainAfterGrowingWaits();
    void refreshesAtHalfTheGrantedExpiry();
    void stopUnregistersAndCloses();
    void stopBeforeStartIsHarmless();
    void dropReportsUnregisteredAndRegistersAgain();
    void reconnectWaitsGrowWhileRefused();
    void optionsAndMessageAreAnswered();
    void noPongWithin10SecondsIsALoss();

private:
    // The defaults give an agent that registers: init() adds the account with this same password
    // to the server.
    void startAgent(const QString &password = sipPassword, int expires = 600);
    void waitRegistered();
    // Runs the event loop a while, for what must not happen.
    static void idle(int ms = 150) { QTest::qWait(ms); }
    // Moves the clock a second at a time, letting the network answer in
    // between, so a ping's pong arrives before its wait runs out.
    void advance(std::chrono::milliseconds target, std::chrono::milliseconds step = std::chrono::seconds(1));
    // Counts what reached the server since init(), over all connections and with challenged
    // requests included, so a normal first registration makes two.
    int registers() const { return int(_server->requests("REGISTER").size()); }

    std::unique_ptr<ConsoleRecorder> _console;
    std::unique_ptr<LogRecorder> _log;
    std::unique_ptr<FakeTimerSource> _timers;
    std::unique_ptr<StandInSipServer> _server;
    // Stays null in a test that builds its own agent; resetting it in cleanup() then does nothing.
    std::unique_ptr<SipUserAgent> _agent;
    ReportRecorder _reports;
};

void TestSipRegistration::init()
{
    // The recorders come before the server and the agent, so that they are in place for whatever
    // either of them writes.
    _console = std::make_unique<ConsoleRecorder>();
    _log = std::make_unique<LogRecorder>();
    _timers = std::make_unique<FakeTimerSource>();
    _server = std::make_unique<StandInSipServer>();
    _server->addAccount("201", sipPassword);
    QVERIFY(_server->start() != 0);
    // Qt Test uses one object for the whole run, so the reports of the test before must be cleared
    // by hand.
    _reports = ReportRecorder();
}

void TestSipRegistration::cleanup()
{
    // The agent goes first: it was handed the timer source by reference, and with the server still
    // up its end is not mistaken for a lost connection.
    _agent.reset();
    _server.reset();
    // Gives deferred deletions and closing sockets a turn in the event loop, so that what they
    // write is also covered by the checks below.
    QTest::qWait(10);
    // No console or log line of any run holds the password.
    QVERIFY(!_console->containsText(sipPassword));
    QVERIFY(!_log->containsText(sipPassword));
    _console.reset();
    _log.reset();
    _timers.reset();
}

void TestSipRegistration::startAgent(const QString &password, int expires)
{
    SipAgentSettings settings = sipSettings(_server->url(), password);
    settings.registerExpires = expires;
    const Result<SipAccount> account = SipAccount::fromSettings(settings);
    QVERIFY(account);
    _agent = std::make_unique<SipUserAgent>(account.value(), *_timers, UnavailableCallMedia::factory());
    // The reports are connected before start(), or the first state changes could be missed.
    connect(_agent.get(), &SipUserAgent::registrationStateChanged, this,
            [this](SipRegistrationState state) { _reports.registrationStateChanged(state); });
    connect(_agent.get(), &SipUserAgent::transportStateChanged, this,
            [this](SipTransportState state) { _reports.transportStateChanged(state); });
    connect(_agent.get(), &SipUserAgent::messageReceived, this,
            [this](const SipIncomingMessage &message) { _reports.messageReceived(message); });
    _agent->start();
}

void TestSipRegistration::advance(std::chrono::milliseconds target, std::chrono::milliseconds step)
{
    // The target is a point on the fake clock, not a length of time: advance(31999ms) followed by
    // advance(32s) moves the clock by one millisecond. A target already reached does nothing, so a
    // relative move has to add _timers->now().
    while (_timers->now() < target) {
        // The last step is cut to land exactly on the target: from 0 to 2500 ms in steps of a
        // second the clock stops at 1000, 2000 and 2500. The tests use steps of up to 5 s on long
        // stretches, which stays below the 10 s a pong may take.
        _timers->advanceTo(std::min<std::chrono::milliseconds>(_timers->now() + step, target));
        QTest::qWait(10);
    }
}

// Waits in real time without moving the clock, and looks only at the last report. If that is
// already REGISTERED it returns at once, so after a loss or a failure a test must first wait for
// that report.
void TestSipRegistration::waitRegistered()
{
    QTRY_COMPARE(_reports.lastRegistration(), QStringLiteral("registration REGISTERED"));
}

void TestSipRegistration::handshakeOffersSipAndRegisters()
{
    startAgent();
    waitRegistered();
    QCOMPARE(_server->offeredSubprotocols(), QList<QByteArray>{"sip"});
    // The whole list is compared, so the order counts, and the challenge to the first REGISTER
    // must not show up as a failure.
    QCOMPARE(_reports.reports, (QStringList{"transport CONNECTING", "transport CONNECTED", "registration REGISTERED"}));
    QVERIFY(_server->parseFailures().isEmpty());
}

void TestSipRegistration::serverNotSelectingSipFailsTheRegistration()
{
    _server->setRefuseSubprotocol(true);
    startAgent();
    QTRY_COMPARE(_reports.registrations(), QStringList{"registration REGISTRATION_FAILED"});
    // The clock has not moved, so no second attempt can be due yet.
    QCOMPARE(_server->connectionCount(), 1);
    QTRY_COMPARE(_server->openConnections(), 0);
    // No SIP message may go out on a connection that did not agree to carry SIP.
    QVERIFY(_server->records().isEmpty());
}

void TestSipRegistration::firstRegister()
{
    startAgent();
    waitRegistered();
    const QList<SipServerRecord> sent = _server->requests("REGISTER");
    QCOMPARE(sent.size(), 2); // challenged, then with credentials
    const OsipMessage &first = *sent.first().message;
    QVERIFY(sent.first().text.startsWith("REGISTER sip:pbx.test SIP/2.0\r\n"));
    QCOMPARE(first.requestUri, QByteArray("sip:pbx.test"));
    // The quotes inside the name must be escaped on the wire, or the parser would not give the
    // same name back.
    QCOMPARE(first.from.displayName, QStringLiteral("Dana \"D\" Whitfield"));
    QCOMPARE(first.from.uri, QByteArray("sip:201@pbx.test"));
    QVERIFY(!first.from.param("tag").isEmpty());
    QCOMPARE(first.to.displayName, QStringLiteral("Dana \"D\" Whitfield"));
    QCOMPARE(first.to.uri, QByteArray("sip:201@pbx.test"));
    // The To tag belongs to the answering side, so a request outside a dialog carries only a From
    // tag.
    QVERIFY(first.to.param("tag").isEmpty());
    QCOMPARE(first.header("expires"), QByteArray("600"));
    QCOMPARE(first.header("user-agent"), QByteArray("Orvane App"));
    QCOMPARE(first.header("max-forwards"), QByteArray("70"));
    QVERIFY(first.authorizations.isEmpty());

    // Via and Contact as RFC 7118 gives them.
    QCOMPARE(first.vias.size(), 1);
    QCOMPARE(first.vias.first().transport, QByteArray("WS"));
    QVERIFY(first.vias.first().host.endsWith(".invalid"));
    // This prefix is the fixed start that RFC 3261 gives every branch, marking it as unique to its
    // transaction.
    QVERIFY(first.vias.first().param("branch").startsWith("z9hG4bK"));
    QCOMPARE(first.contacts.size(), 1);
    QVERIFY(first.contacts.first().uri.startsWith("sip:201@" + first.vias.first().host));
    QVERIFY(first.contacts.first().uri.endsWith(";transport=ws"));

    // One Call-ID and From tag for the run, a rising CSeq, a new branch.
    const OsipMessage &second = *sent.last().message;
    QCOMPARE(second.callId, first.callId);
    QCOMPARE(second.from.param("tag"), first.from.param("tag"));
    QCOMPARE(first.cseqNumber, QByteArray("1"));
    QCOMPARE(second.cseqNumber, QByteArray("2"));
    QVERIFY(second.vias.first().param("branch") != first.vias.first().param("branch"));
}

void TestSipRegistration::digestAnswersTheChallenge_data()
{
    QTest::addColumn<bool>("qop");
    QTest::newRow("qop auth") << true;
    QTest::newRow("without qop") << false;
}

void TestSipRegistration::digestAnswersTheChallenge()
{
    QFETCH(bool, qop);
    _server->setQop(qop);
    // A realm unlike the SIP domain shows that the credentials take it from the challenge and not
    // from the account's address.
    _server->setRealm("northwind");
    startAgent();
    waitRegistered();
    const QList<SipServerRecord> sent = _server->requests("REGISTER");
    QCOMPARE(sent.size(), 2);
    const SipServerRecord &answered = sent.last();
    QCOMPARE(answered.message->authorizations.size(), 1);
    const OsipCredentials &credentials = answered.message->authorizations.first();
    QCOMPARE(credentials.username, QByteArray("201"));
    QCOMPARE(credentials.realm, QByteArray("northwind"));
    QCOMPARE(credentials.uri, QByteArray("sip:pbx.test"));
    // The server works out the digest for itself, so the two sides are compared and not the agent
    // with its own result.
    QCOMPARE(credentials.response, answered.expectedResponse);
    QVERIFY(answered.credentialsValid);
    // The qop, the nonce count and the cnonce go together: all three are there when the challenge
    // offers qop, and none when it does not.
    QCOMPARE(credentials.qop, qop ? QByteArray("auth") : QByteArray());
    QCOMPARE(credentials.nonceCount, qop ? QByteArray("00000001") : QByteArray());
    QCOMPARE(credentials.cnonce.isEmpty(), !qop);

    // The trace shows the exchange, never the credentials.
    const QStringList traces = _console->of(QStringLiteral("orvane.sip"));
    QVERIFY(std::any_of(traces.cbegin(), traces.cend(),
                        [](const QString &line) { return line.contains("Authorization: [redacted]"); }));
    QVERIFY(!_console->containsText(QString::fromUtf8(credentials.response)));
}

void TestSipRegistration::staleNonceIsRetriedOnce_data()
{
    QTest::addColumn<bool>("staleEveryTime");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("stale once") << false << "registration REGISTERED";
    QTest::newRow("stale again") << true << "registration REGISTRATION_FAILED";
}

void TestSipRegistration::staleNonceIsRetriedOnce()
{
    QFETCH(bool, staleEveryTime);
    QFETCH(QString, outcome);
    int staled = 0;
    // Each challenge's nonce turns stale before the credentials for it come.
    connect(_server.get(), &StandInSipServer::recorded, this, [&](const SipServerRecord &record) {
        // The increment is reached only in the "stale once" row, where the first REGISTER finds 0
        // and acts and later ones find 1 or more. In the other row each REGISTER acts.
        if (record.method() == "REGISTER" && (staleEveryTime || staled++ == 0))
            _server->makeNoncesStale();
    });
    startAgent();
    QTRY_COMPARE(_reports.lastRegistration(), outcome);
    idle();
    // Both rows end at three: one without credentials, one with the stale nonce, one with the
    // fresh nonce. The last is either accepted or found stale again, and no fourth follows.
    QCOMPARE(_server->requests("REGISTER").size(), 3);
    QCOMPARE(_reports.registrations(), QStringList{outcome});
}

void TestSipRegistration::wrongPasswordFails()
{
    startAgent(QStringLiteral("not-the-password"));
    QTRY_COMPARE(_reports.registrations(), QStringList{"registration REGISTRATION_FAILED"});
    idle();
    // One REGISTER is challenged and one is refused with its credentials; a refusal that is not
    // about a stale nonce ends the attempt.
    QCOMPARE(registers(), 2);
    QVERIFY(!_server->requests("REGISTER").last().credentialsValid);
    // Refused credentials are not tried again, in time or on a new connection.
    advance(10min, 5s);
    idle();
    QCOMPARE(registers(), 2);
    _server->dropConnections();
    // Five seconds pass the first reconnection wait of one second, so the transport comes back
    // although the registration stays failed.
    advance(_timers->now() + 5s);
    QTRY_COMPARE(_server->openConnections(), 1);
    idle();
    QCOMPARE(registers(), 2);
    QCOMPARE(_reports.registrations(), QStringList{"registration REGISTRATION_FAILED"});
}

void TestSipRegistration::noAnswerFailsAfter32Seconds()
{
    _server->scriptAlways("REGISTER", SipServerAnswer::silence());
    startAgent();
    // The REGISTER must be out before the clock moves, so that its time-out counts from the
    // clock's start.
    QTRY_COMPARE(_server->requests("REGISTER").size(), 1);
    advance(31999ms);
    idle();
    QVERIFY(_reports.registrations().isEmpty());
    advance(32s);
    QCOMPARE(_reports.registrations(), QStringList{"registration REGISTRATION_FAILED"});
    // Still one request: over a reliable transport such as WebSocket, SIP does not send a request
    // again while it waits.
    QCOMPARE(_server->requests("REGISTER").size(), 1);
}

void TestSipRegistration::failureRecoversByItself_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("reports");
    const QStringList recovered{"registration REGISTERED", "registration REGISTRATION_FAILED",
                                "registration REGISTERED"};
    QTest::newRow("a refresh answered 503") << "503" << recovered;
    QTest::newRow("a refresh answered 403") << "403" << recovered;
    QTest::newRow("a refresh unanswered") << "silence" << recovered;
    QTest::newRow("a connection lost while failed") << "drop" << recovered;
    // Here the agent corrects the interval and asks again, so a too short one is never reported as
    // a failure.
    QTest::newRow("423 Interval Too Brief") << "423" << QStringList{"registration REGISTERED"};
}

void TestSipRegistration::failureRecoversByItself()
{
    QFETCH(QString, failure);
    QFETCH(QStringList, reports);
    if (failure == QLatin1String("423")) {
        // Asked for 300 s; the registrar wants at least 600.
        _server->script("REGISTER", {SipServerAnswer::respond(423, "Interval Too Brief").with("Min-Expires", "600")});
        startAgent(sipPassword, 300);
        waitRegistered();
        const QList<SipServerRecord> sent = _server->requests("REGISTER");
        QCOMPARE(sent.size(), 3); // 423, challenged, registered
        QCOMPARE(sent.at(0).message->header("expires"), QByteArray("300"));
        QCOMPARE(sent.at(1).message->header("expires"), QByteArray("600"));
        // Refreshes keep to the registrar's minimum.
        advance(300s, 5s);
        // Half of the 600 s granted is 300 s, and this is the fourth REGISTER after the three
        // above.
        QTRY_COMPARE(registers(), 4);
        QCOMPARE(_server->requests("REGISTER").last().message->header("expires"), QByteArray("600"));
        idle();
        QCOMPARE(_reports.registrations(), reports);
        return;
    }
    startAgent();
    waitRegistered();
    // The script is set only after the registration, so its single answer falls to the refresh,
    // and the try after that meets a server that behaves normally again.
    if (failure == QLatin1String("silence") || failure == QLatin1String("drop"))
        _server->script("REGISTER", {SipServerAnswer::silence()});
    else
        _server->script("REGISTER", {SipServerAnswer::respond(failure.toInt(), "Refused")});
    // The refresh, at half the granted 600 s.
    advance(300s, 5s);
    QTRY_COMPARE(registers(), 3);
    // The refresh left at 300 s, so without an answer it fails one transaction time-out after
    // that.
    if (failure == QLatin1String("silence") || failure == QLatin1String("drop"))
        advance(300s + SipTransactions::timeout, 5s);
    QTRY_COMPARE(_reports.lastRegistration(), QStringLiteral("registration REGISTRATION_FAILED"));
    if (failure == QLatin1String("drop")) {
        _server->dropConnections();
        QTRY_COMPARE(_server->openConnections(), 0);
        QTRY_VERIFY(_reports.reports.contains(QStringLiteral("transport DISCONNECTED")));
    }
    // No one presses anything: at most the first retry wait, or the reconnection's.
    advance(_timers->now() + SipRegistration::retryWait(0), 250ms);
    waitRegistered();
    QCOMPARE(_reports.registrations(), reports);
    QCOMPARE(_server->requests("REGISTER").last().connection, failure == QLatin1String("drop") ? 2 : 1);
    // And only once: no second try runs after the recovery.
    const int sent = registers();
    // 100 s is longer than the longest retry wait of 60 s but short of the next refresh, 300 s
    // after the recovery. A REGISTER in this span could only be a leftover retry.
    advance(_timers->now() + 100s, 5s);
    idle();
    QCOMPARE(registers(), sent);
}

void TestSipRegistration::failuresAreTriedAgainAfterGrowingWaits()
{
    startAgent();
    waitRegistered();
    // The clock when the last REGISTER came: its 503 follows at once.
    std::chrono::milliseconds sentAt{0};
    connect(_server.get(), &StandInSipServer::recorded, this, [&](const SipServerRecord &record) {
        if (record.method() == "REGISTER")
            sentAt = _timers->now();
    });
    _server->scriptAlways("REGISTER", SipServerAnswer::respond(503, "Service Unavailable"));
    advance(300s, 5s);
    QTRY_COMPARE(registers(), 3);
    QTRY_COMPARE(_reports.lastRegistration(), QStringLiteral("registration REGISTRATION_FAILED"));
    // The waits double from 2 s and then stay at 60 s.
    for (const int wait : {2, 4, 8, 16, 32, 60, 60}) {
        // Three REGISTERs have come when the loop starts, the third being the failed refresh, so
        // the first round asks for wait 0 and each retry raises the index by one.
        QCOMPARE(SipRegistration::retryWait(registers() - 3), std::chrono::seconds(wait));
        // Copied, because the recorder above overwrites sentAt as soon as the next REGISTER comes.
        const std::chrono::milliseconds from = sentAt;
        const int sent = registers();
        // Jitter takes up to a quarter off the wait, never more.
        advance(from + std::chrono::milliseconds(wait * 750) - 250ms, 5s);
        idle(30);
        QCOMPARE(registers(), sent);
        advance(from + std::chrono::seconds(wait) + 500ms, 250ms);
        QTRY_COMPARE(registers(), sent + 1);
    }
    // Failures in a row are one report.
    QCOMPARE(_reports.registrations(), (QStringList{"registration REGISTERED", "registration REGISTRATION_FAILED"}));
    // Once the registrar accepts again, the waits start over.
    _server->clearScripts();
    // 60 s covers the retry still pending, even at the longest wait.
    advance(_timers->now() + 60s, 250ms);
    waitRegistered();
}

void TestSipRegistration::refreshesAtHalfTheGrantedExpiry()
{
    // The agent asks for 600 s but is granted 120 s, so the refresh is due at 60 s; had it gone by
    // what it asked for, it would come at 300 s.
    _server->setGrantedExpires(120);
    startAgent();
    waitRegistered();
    QCOMPARE(_server->requests("REGISTER").size(), 2);
    advance(59999ms);
    idle();
    QCOMPARE(_server->requests("REGISTER").size(), 2);
    advance(60s);
    // The refresh carries the credentials it has.
    QTRY_COMPARE(_server->requests("REGISTER").size(), 3);
    const SipServerRecord refresh = _server->requests("REGISTER").last();
    QVERIFY(refresh.credentialsValid);
    // The refresh uses the same nonce a second time, so its count must rise; a server may take a
    // repeated count for a replay.
    QCOMPARE(refresh.message->authorizations.first().nonceCount, QByteArray("00000002"));
    QCOMPARE(refresh.message->header("expires"), QByteArray("600"));
    idle();
    QCOMPARE(_reports.registrations(), QStringList{"registration REGISTERED"});
    // The next refresh is again due half the grant later.
    advance(119999ms);
    idle();
    QCOMPARE(_server->requests("REGISTER").size(), 3);
    advance(120s);
    QTRY_COMPARE(_server->requests("REGISTER").size(), 4);
}

void TestSipRegistration::stopUnregistersAndCloses()
{
    startAgent();
    waitRegistered();
    const QStringList before = _reports.reports;
    QSignalSpy finished(_agent.get(), &SipUserAgent::finished);
    _agent->stop();
    QTRY_COMPARE(finished.size(), 1);
    const QList<SipServerRecord> sent = _server->requests("REGISTER");
    // Challenged, registered, and then the one that unregisters: an expiry of 0 removes the
    // binding. It carries valid credentials at once, so no further challenge is needed.
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.last().message->header("expires"), QByteArray("0"));
    QVERIFY(sent.last().credentialsValid);
    QCOMPARE(sent.last().message->callId, sent.first().message->callId);
    QTRY_COMPARE(_server->openConnections(), 0);
    // The stopped run reports nothing.
    idle();
    QCOMPARE(_reports.reports, before);
}

void TestSipRegistration::stopBeforeStartIsHarmless()
{
    const Result<SipAccount> account = SipAccount::fromSettings(sipSettings(_server->url()));
    QVERIFY(account);
    SipUserAgent agent(account.value(), *_timers, UnavailableCallMedia::factory());
    QSignalSpy finished(&agent, &SipUserAgent::finished);
    agent.stop();
    // The second stop() must not bring a second finished signal.
    agent.stop();
    QTRY_COMPARE(finished.size(), 1);
    idle();
    QCOMPARE(_server->connectionCount(), 0);
}

void TestSipRegistration::dropReportsUnregisteredAndRegistersAgain()
{
    startAgent();
    waitRegistered();
    _server->dropConnections();
    QTRY_COMPARE(_reports.lastRegistration(), QStringLiteral("registration UNREGISTERED"));
    QVERIFY(_reports.reports.contains(QStringLiteral("transport DISCONNECTED")));
    const std::chrono::milliseconds lost = _timers->now();
    // Reconnection waits have no jitter, so the bounds are exact: nothing at 999 ms, a new
    // connection at 1 s.
    advance(lost + 999ms);
    idle();
    QCOMPARE(_server->connectionCount(), 1);
    advance(lost + 1s);
    QTRY_COMPARE(_server->connectionCount(), 2);
    waitRegistered();
    QCOMPARE(_reports.registrations(),
             (QStringList{"registration REGISTERED", "registration UNREGISTERED", "registration REGISTERED"}));
    // The new connection registers again under the same Call-ID.
    const QList<SipServerRecord> sent = _server->requests("REGISTER");
    QCOMPARE(sent.last().connection, 2);
    QCOMPARE(sent.last().message->callId, sent.first().message->callId);
}

void TestSipRegistration::reconnectWaitsGrowWhileRefused()
{
    startAgent();
    waitRegistered();
    _server->setRefuseSubprotocol(true);
    _server->dropConnections();
    QTRY_COMPARE(_reports.lastRegistration(), QStringLiteral("registration UNREGISTERED"));
    const auto disconnections = [this] { return _reports.reports.count(QStringLiteral("transport DISCONNECTED")); };
    int connections = _server->connectionCount();
    // Reconnection waits double from 1 s and then stay at 30 s.
    for (const int wait : {1, 2, 4, 8, 16, 30, 30}) {
        const std::chrono::milliseconds from = _timers->now();
        const int lost = disconnections();
        advance(from + std::chrono::seconds(wait) - 1ms);
        idle(50);
        QCOMPARE(_server->connectionCount(), connections);
        advance(from + std::chrono::seconds(wait));
        QTRY_COMPARE(_server->connectionCount(), connections + 1);
        ++connections;
        // The next wait starts at this disconnection, so it must have been seen before the next
        // round reads the clock. The clock stands still meanwhile, which keeps the millisecond
        // bounds exact.
        QTRY_COMPARE(disconnections(), lost + 1);
    }
    // Refused attempts add no registration report.
    QCOMPARE(_reports.registrations(), (QStringList{"registration REGISTERED", "registration UNREGISTERED"}));
    // Once accepted again, it registers and the waits start over.
    _server->setRefuseSubprotocol(false);
    // The attempt still pending may be the full 30 s away.
    advance(_timers->now() + 30s);
    waitRegistered();
    _server->dropConnections();
    QTRY_COMPARE(_reports.lastRegistration(), QStringLiteral("registration UNREGISTERED"));
    connections = _server->connectionCount();
    // Connecting after one second shows that the waits started over, as the wait before the
    // recovery was 30 s.
    advance(_timers->now() + 1s);
    QTRY_COMPARE(_server->connectionCount(), connections + 1);
}

void TestSipRegistration::optionsAndMessageAreAnswered()
{
    startAgent();
    waitRegistered();
    // The returned value identifies the request, and responseTo() later finds its answer by it.
    const QByteArray options = _server->sendRequest("OPTIONS");
    const QByteArray message = _server->sendRequest("MESSAGE", "Parcel at the front desk", "text/plain");
    QTRY_VERIFY(_server->responseTo(options).has_value());
    QTRY_VERIFY(_server->responseTo(message).has_value());
    QCOMPARE(_server->responseTo(options)->status(), 200);
    QCOMPARE(_server->responseTo(message)->status(), 200);
    const OsipMessage answer = *_server->responseTo(options)->message;
    // The side that answers adds the To tag, which the request came without.
    QVERIFY(!answer.to.param("tag").isEmpty());
    QCOMPARE(answer.cseqMethod, QByteArray("OPTIONS"));
    QTRY_VERIFY(_reports.reports.contains(QStringLiteral("message sip:server@127.0.0.1 Parcel at the front desk")));
    // The OPTIONS request is answered without being reported as a message.
    QCOMPARE(_reports.reports.filter(QStringLiteral("message ")).size(), 1);
    QVERIFY(_server->parseFailures().isEmpty());
}

void TestSipRegistration::noPongWithin10SecondsIsALoss()
{
    DeafWebSocketServer deaf;
    QVERIFY(deaf.listen(QHostAddress::LocalHost, 0));
    SipAgentSettings settings = sipSettings(QStringLiteral("ws://127.0.0.1:%1/ws").arg(deaf.serverPort()));
    // Without a REGISTER the missing pong is the only thing that can go wrong; an unanswered one
    // would time out at 32 s, inside the span tested here.
    settings.registerOnStart = false;
    const Result<SipAccount> account = SipAccount::fromSettings(settings);
    QVERIFY(account);
    _agent = std::make_unique<SipUserAgent>(account.value(), *_timers, UnavailableCallMedia::factory());
    connect(_agent.get(), &SipUserAgent::transportStateChanged, this,
            [this](SipTransportState state) { _reports.transportStateChanged(state); });
    _agent->start();
    QTRY_COMPARE(_reports.reports, (QStringList{"transport CONNECTING", "transport CONNECTED"}));
    // The ping goes at 30 s; its pong would have to come by 40 s.
    advance(39999ms);
    QCOMPARE(_reports.reports.size(), 2);
    advance(40s);
    // The loss follows from the agent's own timer and needs nothing from the network, so it is
    // compared without waiting.
    QCOMPARE(_reports.reports.last(), QStringLiteral("transport DISCONNECTED"));
    // And the transport connects again a second later.
    advance(41s);
    QTRY_COMPARE(_reports.reports.last(), QStringLiteral("transport CONNECTED"));
}

// Runs on a QCoreApplication: the sockets need an event loop, but no display.
QTEST_GUILESS_MAIN(TestSipRegistration)
#include "test_sip_registration.moc"
