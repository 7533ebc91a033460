// The application's SIP agent against a real registrar: Kamailio on
// loopback over ws and wss, digest registration, an OPTIONS routed to the
// agent through Kamailio, and the connection dropped by the server or lost
// to a restart.
#include "osip_message_view.h"
#include "platform/sip/sip_test_fixture.h"
#include "platform/sip/web_socket_sip_agent.h"
#include "support/recorders.h"
#include "support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

namespace {

const QString password201 = QStringLiteral("kamailio-201-secret");
const QString modulesFolder = QStringLiteral("/usr/lib/x86_64-linux-gnu/kamailio/modules/");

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

QByteArray token()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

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

private:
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
    if (QStandardPaths::findExecutable(QStringLiteral("kamailio"), {QStringLiteral("/usr/sbin")}).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("kamcmd"), {QStringLiteral("/usr/sbin")}).isEmpty() ||
        !QFile::exists(modulesFolder + QStringLiteral("websocket.so")) ||
        !QFile::exists(modulesFolder + QStringLiteral("tls.so")))
        QSKIP("kamailio with its websocket and tls modules is not installed");
    QVERIFY(_folder.isValid());
    _udp = freeUdpPort();
    _ws = freeTcpPort();
    _wss = freeTcpPort();
    QVERIFY(_udp && _ws && _wss && _ws != _wss);
    QVERIFY(peers(
        {QStringLiteral("start"), _folder.path(), QString::number(_udp), QString::number(_ws), QString::number(_wss)}));
}

void TestSipKamailio::cleanupTestCase()
{
    if (_folder.isValid())
        peers({QStringLiteral("stop"), _folder.path()});
}

void TestSipKamailio::init()
{
    _console = std::make_unique<ConsoleRecorder>();
}

void TestSipKamailio::cleanup()
{
    QVERIFY(!_console->containsText(password201));
    _console.reset();
}

QString TestSipKamailio::url(bool secure) const
{
    return secure ? QStringLiteral("wss://127.0.0.1:%1/ws").arg(_wss) : QStringLiteral("ws://127.0.0.1:%1/ws").arg(_ws);
}

std::optional<OsipMessage> TestSipKamailio::options()
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 0))
        return std::nullopt;
    const QByteArray callId = token() + "@127.0.0.1";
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
    std::optional<OsipMessage> final;
    (void)QTest::qWaitFor(
        [&] {
            while (socket.hasPendingDatagrams()) {
                QByteArray datagram(qsizetype(socket.pendingDatagramSize()), '\0');
                socket.readDatagram(datagram.data(), datagram.size());
                std::optional<OsipMessage> answer = OsipMessage::parse(datagram);
                if (answer && answer->callId == callId && answer->status >= 200)
                    final = std::move(answer);
            }
            return final.has_value();
        },
        5000);
    return final;
}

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
    const TrustedCa trusted(QSslCertificate(readFile(_folder.filePath(QStringLiteral("ca.crt"))), QSsl::Pem));
    WebSocketSipAgent agent;
    ReportRecorder reports;
    agent.addListener(&reports);
    QVERIFY(QCoro::waitFor(agent.start(sipSettings(url(secure), password201))));
    QVERIFY2(reported(reports, QStringLiteral("registration REGISTERED"), 0), qPrintable(reports.reports.join(", ")));

    // Kamailio finds the agent's WebSocket from the registration; the agent answers.
    const auto answeredByAgent = [this] {
        const std::optional<OsipMessage> answer = options();
        return answer && answer->status == 200 && answer->header("server") == "Orvane App";
    };
    QVERIFY(answeredByAgent());

    // Dropped by the server: unregistered, then registered again.
    int seen = int(reports.registrations().size());
    QVERIFY(peers({QStringLiteral("drop"), _folder.path()}));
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
    QVERIFY(!reports.registrations().contains(QStringLiteral("registration REGISTRATION_FAILED")));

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
    QTest::qWait(300);
    QCOMPARE(reports.registrations(), QStringList{"registration REGISTRATION_FAILED"});
    QVERIFY(!agent.isRegistered());
}

QTEST_GUILESS_MAIN(TestSipKamailio)
#include "test_sip_kamailio.moc"
