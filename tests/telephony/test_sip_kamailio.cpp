// The application's SIP agent against a real registrar: Kamailio on
// loopback over ws and wss, digest registration, an OPTIONS routed to the
// agent through Kamailio, the connection dropped by the server or lost to a
// restart, and two agents (201 and 202, scripted media) calling each other
// through it.
#include "osip_message_view.h"
#include "platform/sip/sip_test_fixture.h"
#include "platform/sip/web_socket_sip_agent.h"
#include "support/recorders.h"
#include "support/scripted_call_media.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

namespace {

// The passwords are shared constants because cleanup() searches the console output for the same
// text that the agents register with.
const QString password201 = QStringLiteral("kamailio-201-secret");
const QString password202 = QStringLiteral("kamailio-202-secret");
const QString modulesFolder = QStringLiteral("/usr/lib/x86_64-linux-gnu/kamailio/modules/");

// Port 0 asks the system for a free TCP port. The server closes on return, so two calls in a row
// may give the same number, which initTestCase checks for ws and wss; 0 means that listening
// failed.
quint16 freeTcpPort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

quint16 freeUdpPort()
{
    QUdpSocket socket;
    return socket.bind(QHostAddress::LocalHost, 0) ? socket.localPort() : 0;
}

// Base 36 writes 64 random bits as at most 13 digits and lower-case letters (35 is "z", 36 is
// "10"), characters that SIP allows in tags, branches and Call-IDs.
QByteArray token()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// The final answer of the call that reaches the socket within 5 s, if any.
std::optional<OsipMessage> finalAnswer(QUdpSocket &socket, const QByteArray &callId)
{
    // Stays empty when the wait times out. That is how the caller learns of it, so the result of
    // qWaitFor itself is dropped.
    std::optional<OsipMessage> final;
    (void)QTest::qWaitFor(
        [&] {
            while (socket.hasPendingDatagrams()) {
                // readDatagram discards whatever does not fit, so the buffer first takes the size
                // of the waiting datagram.
                QByteArray datagram(qsizetype(socket.pendingDatagramSize()), '\0');
                socket.readDatagram(datagram.data(), datagram.size());
                std::optional<OsipMessage> answer = OsipMessage::parse(datagram);
                // Provisional answers such as 100 and 180 and answers to other calls are passed
                // over. If a final answer was resent and both copies are waiting, the later one is
                // kept.
                if (answer && answer->callId == callId && answer->status >= 200)
                    final = std::move(answer);
            }
            return final.has_value();
        },
        5000);
    return final;
}

// One agent's calls: the states reported and the last call handle.
class CallRecorder : public ReportRecorder {
public:
    // The handle is kept for answer() and hangup(), which act on the call last reported. The names
    // are collected in order because the tests compare whole histories.
    void callStateChanged(const SipCall &call, SipCallState state) override
    {
        ReportRecorder::callStateChanged(call, state);
        lastCall = call;
        states.append(identifierText(state));
    }
    SipCall lastCall;
    QStringList states;
};

// An agent of one of the two users, with its scripted media.
struct Peer {
    // The log is shared between the media factory and this struct, so a test can read the entries,
    // "close" among them, after the call has ended. The default argument makes a new log for each
    // Peer.
    explicit Peer(std::shared_ptr<ScriptedCallMedia::Log> log = std::make_shared<ScriptedCallMedia::Log>())
        : media(log), agent(ScriptedCallMedia::factory(log))
    {
        agent.addListener(&reports);
    }
    // reports is declared after agent and so destroyed before it; the agent has to forget it
    // first.
    ~Peer() { agent.removeListener(&reports); }

    std::shared_ptr<ScriptedCallMedia::Log> media;
    WebSocketSipAgent agent;
    CallRecorder reports;
};

} // namespace

// One Kamailio serves the whole run and its log keeps growing, so a case that reads the log takes
// logSize() before its call and hands that offset to relayed(). The agents are made anew in each
// case.
class TestSipKamailio : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void registersAndAnswersOptions_data();
    void registersAndAnswersOptions();
    void wrongPasswordFails();
    void agentsCallEachOther_data();
    void agentsCallEachOther();
    void cancelBeforeTheAnswer();
    void busyInACallAnswers486();

private:
    // 201 and 202 registered over ws.
    bool registerPeers(Peer &first, Peer &second);
    // Kamailio's log lines of the requests it took and the replies to those it
    // relayed, from the offset on.
    QStringList relayed(qint64 from) const;
    qint64 logSize() const;
    // An INVITE for 202 from 201 sent to Kamailio over UDP; its final answer.
    std::optional<OsipMessage> udpInvite();
    bool peers(const QStringList &arguments);
    QString url(bool secure) const;
    // Sends OPTIONS for 201 through Kamailio over UDP; the final answer, if any.
    std::optional<OsipMessage> options();
    // Whether the registration report comes, after the first `from` ones.
    static bool reported(const ReportRecorder &reports, const QString &registration, int from);

    QTemporaryDir _folder;
    quint16 _udp = 0;
    quint16 _ws = 0;
    quint16 _wss = 0;
    std::unique_ptr<ConsoleRecorder> _console;
};

// Succeeds only if the script ends within 30 s with exit code 0. On failure the arguments are
// logged with the output, to tell a failed start from a failed drop or restart.
bool TestSipKamailio::peers(const QStringList &arguments)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(SIP_PEERS_SCRIPT), arguments);
    const bool done = script.waitForFinished(30000);
    const QByteArray output = script.readAll();
    if (!done || script.exitCode() != 0)
        qWarning().noquote() << "sip_peers.sh" << arguments.join(QLatin1Char(' ')) << "failed:" << output;
    return done && script.exitCode() == 0;
}

void TestSipKamailio::initTestCase()
{
    // With a folder given, findExecutable looks there and not in PATH, so both programs have to be
    // in /usr/sbin.
    if (QStandardPaths::findExecutable(QStringLiteral("kamailio"), {QStringLiteral("/usr/sbin")}).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("kamcmd"), {QStringLiteral("/usr/sbin")}).isEmpty() ||
        !QFile::exists(modulesFolder + QStringLiteral("websocket.so")) ||
        !QFile::exists(modulesFolder + QStringLiteral("tls.so")))
        QSKIP("kamailio with its websocket and tls modules is not installed");
    QVERIFY(_folder.isValid());
    _udp = freeUdpPort();
    _ws = freeTcpPort();
    _wss = freeTcpPort();
    // A port of 0 is a failed probe. Only ws and wss are compared: both are TCP, while the UDP
    // port has a number space of its own.
    QVERIFY(_udp && _ws && _wss && _ws != _wss);
    QVERIFY(peers(
        {QStringLiteral("start"), _folder.path(), QString::number(_udp), QString::number(_ws), QString::number(_wss)}));
}

void TestSipKamailio::cleanupTestCase()
{
    if (_folder.isValid())
        peers({QStringLiteral("stop"), _folder.path()});
}

// Runs before each data row, so the recorder that cleanup() searches holds the console output of
// that row alone.
void TestSipKamailio::init()
{
    _console = std::make_unique<ConsoleRecorder>();
}

// Checked after each row, whatever it tested: neither password may show up in what the agents
// logged.
void TestSipKamailio::cleanup()
{
    QVERIFY(!_console->containsText(password201));
    QVERIFY(!_console->containsText(password202));
    _console.reset();
}

QString TestSipKamailio::url(bool secure) const
{
    return secure ? QStringLiteral("wss://127.0.0.1:%1/ws").arg(_wss) : QStringLiteral("ws://127.0.0.1:%1/ws").arg(_ws);
}

// Expects two fresh peers: the reports are searched from the first one on, so a REGISTERED left
// from an earlier registration would end the wait too early. The display name set for 202 is the
// one agentsCallEachOther() expects at the other end.
bool TestSipKamailio::registerPeers(Peer &first, Peer &second)
{
    SipAgentSettings settings202 = sipSettings(url(false), password202);
    settings202.uri = QStringLiteral("sip:202@pbx.test");
    settings202.authorizationUser = QStringLiteral("202");
    settings202.displayName = QStringLiteral("Front Desk");
    if (!QCoro::waitFor(first.agent.start(sipSettings(url(false), password201))) ||
        !QCoro::waitFor(second.agent.start(settings202)))
        return false;
    // start() returning true is not yet a registration, so the listeners' reports are waited for
    // as well.
    return reported(first.reports, QStringLiteral("registration REGISTERED"), 0) &&
           reported(second.reports, QStringLiteral("registration REGISTERED"), 0);
}

// The size serves as a bookmark: what Kamailio logs from now on begins at this byte offset. A file
// that does not exist counts as 0.
qint64 TestSipKamailio::logSize() const
{
    return QFileInfo(_folder.filePath(QStringLiteral("kamailio.log"))).size();
}

// Reduces the log to entries such as "request INVITE" or "reply 180 INVITE", in log order. A file
// that cannot be opened gives an empty list, which a waiting comparison simply tries again.
QStringList TestSipKamailio::relayed(qint64 from) const
{
    QFile file(_folder.filePath(QStringLiteral("kamailio.log")));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return {};
    QStringList out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        for (const char *mark : {"request ", "reply "}) {
            const qsizetype at = line.indexOf(mark);
            // The mark has to begin a word. In "INFO: request INVITE" it is found at 6 after a
            // space, and "request INVITE" is kept; in "myrequest INVITE" it is found at 2 after a
            // "y" and is dropped.
            if (at >= 0 && (at == 0 || line.at(at - 1) == ' ' || line.at(at - 1) == ':'))
                out.append(QString::fromUtf8(line.mid(at).trimmed()));
        }
    }
    // Agents may refresh their registration at any moment, so these lines are taken out to keep
    // the comparison with a call's exact sequence stable.
    out.removeAll(QStringLiteral("request REGISTER"));
    out.removeAll(QStringLiteral("reply 200 REGISTER"));
    return out;
}

// Plays a plain SIP client over UDP. The request names 201's public address, so an answer from the
// agent proves that Kamailio found its way from the registration to the WebSocket. Empty if the
// socket cannot bind or no final answer comes in time.
std::optional<OsipMessage> TestSipKamailio::options()
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 0))
        return std::nullopt;
    const QByteArray callId = token() + "@127.0.0.1";
    // The Via names this socket's own port, and rport asks for the answer at the port the request
    // came from, so it returns here. SIP requires a branch to begin with z9hG4bK; the random rest
    // keeps transactions apart.
    const QByteArray request = "OPTIONS sip:201@pbx.test SIP/2.0\r\n"
                               "Via: SIP/2.0/UDP 127.0.0.1:" +
                               QByteArray::number(socket.localPort()) + ";branch=z9hG4bK" + token() +
                               ";rport\r\n"
                               "Max-Forwards: 70\r\n"
                               "From: <sip:probe@127.0.0.1>;tag=" +
                               token() +
                               "\r\n"
                               "To: <sip:201@pbx.test>\r\n"
                               "Call-ID: " +
                               callId +
                               "\r\n"
                               "CSeq: 1 OPTIONS\r\n"
                               "Content-Length: 0\r\n\r\n";
    socket.writeDatagram(request, QHostAddress::LocalHost, _udp);
    return finalAnswer(socket, callId);
}

// Reports before index from are ignored. With two seen so far, the search begins at index 2, so
// the first REGISTERED cannot pass for a new one; an index past the end just gives an empty list
// until more arrive.
bool TestSipKamailio::reported(const ReportRecorder &reports, const QString &registration, int from)
{
    return QTest::qWaitFor([&] { return reports.registrations().mid(from).contains(registration); }, 15000);
}

void TestSipKamailio::registersAndAnswersOptions_data()
{
    QTest::addColumn<bool>("secure");
    QTest::newRow("ws") << false;
    QTest::newRow("wss") << true;
}

void TestSipKamailio::registersAndAnswersOptions()
{
    QFETCH(bool, secure);
    // Held until the case ends, because the agent makes a new TLS connection after the drop and
    // again after the restart. The ws row uses no TLS and does not depend on it.
    const TrustedCa trusted(QSslCertificate(readFile(_folder.filePath(QStringLiteral("ca.crt"))), QSsl::Pem));
    WebSocketSipAgent agent;
    ReportRecorder reports;
    agent.addListener(&reports);
    QVERIFY(QCoro::waitFor(agent.start(sipSettings(url(secure), password201))));
    QVERIFY2(reported(reports, QStringLiteral("registration REGISTERED"), 0), qPrintable(reports.reports.join(", ")));

    // Kamailio finds the agent's WebSocket from the registration; the agent answers.
    const auto answeredByAgent = [this] {
        const std::optional<OsipMessage> answer = options();
        // Status 200 alone could come from another SIP element on the way; the Server header tells
        // the agent's own answer apart.
        return answer && answer->status == 200 && answer->header("server") == "Orvane App";
    };
    QVERIFY(answeredByAgent());

    // Dropped by the server: unregistered, then registered again.
    int seen = int(reports.registrations().size());
    QVERIFY(peers({QStringLiteral("drop"), _folder.path()}));
    // Both waits search from the same index, so a REGISTERED that follows while the first wait is
    // still running is found by the second.
    QVERIFY2(reported(reports, QStringLiteral("registration UNREGISTERED"), seen),
             qPrintable(reports.reports.join(", ")));
    QVERIFY2(reported(reports, QStringLiteral("registration REGISTERED"), seen),
             qPrintable(reports.reports.join(", ")));
    QVERIFY(answeredByAgent());

    // Lost to a restart, which also forgets every registration.
    seen = int(reports.registrations().size());
    QVERIFY(peers({QStringLiteral("restart"), _folder.path()}));
    QVERIFY2(reported(reports, QStringLiteral("registration UNREGISTERED"), seen),
             qPrintable(reports.reports.join(", ")));
    QVERIFY2(reported(reports, QStringLiteral("registration REGISTERED"), seen),
             qPrintable(reports.reports.join(", ")));
    QVERIFY(answeredByAgent());
    // A failure that the agent recovered from would still be in the history, so this covers both
    // reconnections.
    QVERIFY(!reports.registrations().contains(QStringLiteral("registration REGISTRATION_FAILED")));

    // After the unregistration has reached Kamailio, an OPTIONS for 201 no longer gets the agent's
    // 200. The probe is repeated because that takes a moment.
    agent.stop();
    // The registration is gone from Kamailio once the agent unregistered.
    QTRY_VERIFY_WITH_TIMEOUT(!answeredByAgent(), 10000);
}

void TestSipKamailio::wrongPasswordFails()
{
    WebSocketSipAgent agent;
    ReportRecorder reports;
    agent.addListener(&reports);
    QVERIFY(QCoro::waitFor(agent.start(sipSettings(url(false), QStringLiteral("not-the-password")))));
    QVERIFY2(reported(reports, QStringLiteral("registration REGISTRATION_FAILED"), 0),
             qPrintable(reports.reports.join(", ")));
    // Gives a second attempt time to be reported; the exact comparison below then shows that the
    // failure came once and nothing followed it.
    QTest::qWait(300);
    QCOMPARE(reports.registrations(), QStringList{"registration REGISTRATION_FAILED"});
    QVERIFY(!agent.isRegistered());
}

// Sends a second call for 202 in the name of 201 without using an agent, since an agent in a call
// refuses to place another. Returns the final answer, or nothing if the socket cannot bind or the
// wait runs out.
std::optional<OsipMessage> TestSipKamailio::udpInvite()
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 0))
        return std::nullopt;
    const QByteArray port = QByteArray::number(socket.localPort());
    const QByteArray callId = token() + "@127.0.0.1";
    // Kept in a variable because the ACK has to carry the same branch as the INVITE.
    const QByteArray branch = "z9hG4bK" + token();
    const QByteArray fromTag = token();
    const QByteArray sdp = ScriptedCallMedia::offer("sendrecv");
    // The lines that INVITE and ACK have in common. The ACK of a refusal belongs to the INVITE's
    // own transaction, so Via branch, From tag and Call-ID must be repeated unchanged, and CSeq
    // keeps the number 1.
    const QByteArray head = "Via: SIP/2.0/UDP 127.0.0.1:" + port + ";branch=" + branch +
                            ";rport\r\nMax-Forwards: 70\r\nFrom: <sip:201@pbx.test>;tag=" + fromTag +
                            "\r\nCall-ID: " + callId + "\r\n";
    socket.writeDatagram("INVITE sip:202@pbx.test SIP/2.0\r\n" + head +
                             "To: <sip:202@pbx.test>\r\nCSeq: 1 INVITE\r\nContact: <sip:201@127.0.0.1:" + port +
                             ">\r\nContent-Type: application/sdp\r\nContent-Length: " + QByteArray::number(sdp.size()) +
                             "\r\n\r\n" + sdp,
                         QHostAddress::LocalHost, _udp);
    const std::optional<OsipMessage> final = finalAnswer(socket, callId);
    // Without an ACK the final answer would be sent again and again over UDP. Its To line is
    // copied from the answer, which has added the tag of the answering side.
    if (final)
        socket.writeDatagram("ACK sip:202@pbx.test SIP/2.0\r\n" + head + "To: " + final->toText +
                                 "\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n",
                             QHostAddress::LocalHost, _udp);
    return final;
}

void TestSipKamailio::agentsCallEachOther_data()
{
    QTest::addColumn<bool>("from201");
    QTest::addColumn<bool>("callerHangsUp");
    QTest::newRow("201 calls 202 and hangs up") << true << true;
    QTest::newRow("202 calls 201 and hangs up") << false << true;
    QTest::newRow("201 calls 202, 202 hangs up") << true << false;
}

void TestSipKamailio::agentsCallEachOther()
{
    QFETCH(bool, from201);
    QFETCH(bool, callerHangsUp);
    Peer first;
    Peer second;
    QVERIFY(registerPeers(first, second));
    // The roles are references to the same two peers: first is 201 and second is 202 in each row,
    // and only who calls whom changes.
    Peer &caller = from201 ? first : second;
    Peer &callee = from201 ? second : first;
    const QString calleeAddress = from201 ? QStringLiteral("sip:202@pbx.test") : QStringLiteral("sip:201@pbx.test");
    // Taken after the registrations and before the call, so relayed(mark) starts with this call's
    // INVITE.
    const qint64 mark = logSize();

    QVERIFY(QCoro::waitFor(caller.agent.call(calleeAddress, SipCallOptions())));
    QTRY_COMPARE_WITH_TIMEOUT(callee.reports.states, (QStringList{"NEW", "PROGRESS"}), 10000);
    QCOMPARE(callee.reports.lastCall.remoteIdentity, from201 ? QStringLiteral("201") : QStringLiteral("202"));
    // The first name contains double quotes, which a SIP header has to escape, so the comparison
    // also covers escaping and reading back.
    QCOMPARE(callee.reports.lastCall.remoteDisplayName,
             from201 ? QStringLiteral("Dana \"D\" Whitfield") : QStringLiteral("Front Desk"));
    // The caller reports CONNECTING before PROGRESS; the called side goes from NEW straight to
    // PROGRESS.
    QTRY_COMPARE(caller.reports.states, (QStringList{"NEW", "CONNECTING", "PROGRESS"}));
    callee.agent.answer(callee.reports.lastCall, SipCallOptions());
    QTRY_COMPARE_WITH_TIMEOUT(callee.reports.states, (QStringList{"NEW", "PROGRESS", "ACCEPTED", "CONFIRMED"}), 10000);
    QTRY_COMPARE(caller.reports.states, (QStringList{"NEW", "CONNECTING", "PROGRESS", "ACCEPTED", "CONFIRMED"}));
    // The two agents share nothing but the signalling, so an equal id has to come from what
    // travels in it.
    QCOMPARE(caller.reports.lastCall.id, callee.reports.lastCall.id);

    Peer &hangingUp = callerHangsUp ? caller : callee;
    hangingUp.agent.hangup(hangingUp.reports.lastCall);
    QTRY_COMPARE_WITH_TIMEOUT(callee.reports.states.last(), QStringLiteral("ENDED"), 10000);
    QTRY_COMPARE(caller.reports.states.last(), QStringLiteral("ENDED"));
    // The exact list also shows that nothing was sent twice and no further request was relayed. It
    // is retried because the log may lag behind the agents' reports.
    QTRY_COMPARE_WITH_TIMEOUT(relayed(mark),
                              (QStringList{"request INVITE", "reply 100 INVITE", "reply 180 INVITE", "reply 200 INVITE",
                                           "request ACK", "request BYE", "reply 200 BYE"}),
                              5000);
    // The caller makes an offer and later applies the answer to it, while the called side does
    // both in one step, "answer". Each side's media has to be closed exactly once.
    QCOMPARE(caller.media->entries(), (QStringList{"offer", "apply", "close"}));
    QCOMPARE(callee.media->entries(), (QStringList{"answer sendrecv", "close"}));
}

void TestSipKamailio::cancelBeforeTheAnswer()
{
    Peer first;
    Peer second;
    QVERIFY(registerPeers(first, second));
    const qint64 mark = logSize();
    QVERIFY(QCoro::waitFor(first.agent.call(QStringLiteral("sip:202@pbx.test"), SipCallOptions())));
    // SIP allows a CANCEL only after a provisional answer has arrived, so the case waits for
    // PROGRESS before it hangs up.
    QTRY_COMPARE_WITH_TIMEOUT(first.reports.states, (QStringList{"NEW", "CONNECTING", "PROGRESS"}), 10000);
    first.agent.hangup(first.reports.lastCall);
    QTRY_COMPARE_WITH_TIMEOUT(second.reports.states, (QStringList{"NEW", "PROGRESS", "ENDED"}), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(first.reports.states, (QStringList{"NEW", "CONNECTING", "PROGRESS", "ENDED"}), 10000);
    const QStringList lines = relayed(mark);
    QVERIFY2(lines.contains(QStringLiteral("request CANCEL")), qPrintable(lines.join(", ")));
    // 487 is the final answer of an INVITE that was cancelled; together with the missing 200 below
    // it shows that the call was never accepted.
    QVERIFY2(lines.contains(QStringLiteral("reply 487 INVITE")), qPrintable(lines.join(", ")));
    QVERIFY(!lines.contains(QStringLiteral("reply 200 INVITE")));
}

void TestSipKamailio::busyInACallAnswers486()
{
    Peer first;
    Peer second;
    QVERIFY(registerPeers(first, second));
    QVERIFY(QCoro::waitFor(first.agent.call(QStringLiteral("sip:202@pbx.test"), SipCallOptions())));
    QTRY_COMPARE_WITH_TIMEOUT(second.reports.states, (QStringList{"NEW", "PROGRESS"}), 10000);
    second.agent.answer(second.reports.lastCall, SipCallOptions());
    QTRY_COMPARE_WITH_TIMEOUT(first.reports.states.last(), QStringLiteral("CONFIRMED"), 10000);
    // The agent places no second call of its own.
    QVERIFY(!QCoro::waitFor(first.agent.call(QStringLiteral("sip:202@pbx.test"), SipCallOptions())));

    // A second call from 201 reaches 202 through Kamailio and is refused.
    const QStringList before = second.reports.states;
    const std::optional<OsipMessage> answer = udpInvite();
    QVERIFY(answer);
    // 486 is SIP's "Busy Here".
    QCOMPARE(answer->status, 486);
    // Leaves time for a late report; the unchanged history then shows that the refused call was
    // never announced to the listener.
    QTest::qWait(200);
    QCOMPARE(second.reports.states, before);
    // The first call still ends in the usual way on both sides of the refusal, so the second
    // INVITE has not disturbed it.
    first.agent.hangup(first.reports.lastCall);
    QTRY_COMPARE_WITH_TIMEOUT(second.reports.states.last(), QStringLiteral("ENDED"), 10000);
}

QTEST_GUILESS_MAIN(TestSipKamailio)
#include "test_sip_kamailio.moc"
