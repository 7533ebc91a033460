// The application's SIP agent with its telephony thread, against the
// stand-in SIP server over ws and wss: where and when reports arrive, runs
// that end, trusted and untrusted certificates, and quitting.
#include "platform/sip/web_socket_sip_agent.h"
#include "sip_test_fixture.h"
#include "stand_in_sip_server.h"
#include "support/recorders.h"
#include "support/test_support.h"

#include <QProcess>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Waits for the agent's start coroutine and hands back its Status, so a test can check it in a
// plain QVERIFY.
Status started(QCoro::Task<Status> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

class TestWebSocketSipAgent : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void reportsArriveOnTheGuiThreadInOrderNeverInsideStart();
    void aStoppedRunReportsNothingMore();
    void aReplacedRunReportsNothingMore();
    void stopBeforeStartIsHarmless();
    void startRefusesUnsafeSettings();
    void secureWebSocketWithTrustedCa();
    void untrustedCertificateSendsNothing();
    void quittingUnregistersAndExitsCleanly();

private:
    // The recorders are declared before the server, so by default destruction they would also
    // outlive it.
    std::unique_ptr<ConsoleRecorder> _console;
    std::unique_ptr<LogRecorder> _log;
    std::unique_ptr<StandInSipServer> _server;
};

void TestWebSocketSipAgent::init()
{
    // The recorders come first, so that what the server and the agent print or log during the test
    // is captured for the password checks in cleanup.
    _console = std::make_unique<ConsoleRecorder>();
    _log = std::make_unique<LogRecorder>();
    _server = std::make_unique<StandInSipServer>();
    _server->addAccount("201", sipPassword);
}

void TestWebSocketSipAgent::cleanup()
{
    // The server is destroyed while both recorders still listen, so the two password checks also
    // cover what is written as it closes.
    _server.reset();
    QVERIFY(!_console->containsText(sipPassword));
    QVERIFY(!_log->containsText(sipPassword));
    _console.reset();
    _log.reset();
}

void TestWebSocketSipAgent::reportsArriveOnTheGuiThreadInOrderNeverInsideStart()
{
    QVERIFY(_server->start() != 0);
    WebSocketSipAgent agent;
    ReportRecorder reports;
    agent.addListener(&reports);
    // The telephony thread is made by the first start, not by the constructor.
    QVERIFY(!agent.hasThread());
    QVERIFY(started(agent.start(sipSettings(_server->url()))));
    // Nothing was reported inside start, whatever the thread did meanwhile.
    QThread::msleep(200);
    // The 200 ms sleep blocks this thread without running its event loop. The agent has time to
    // work, but a queued report cannot be delivered, so one found here would have been made
    // directly.
    QVERIFY(reports.reports.isEmpty());
    QVERIFY(agent.hasThread());
    QTRY_VERIFY(agent.isRegistered());
    QCOMPARE(reports.reports, (QStringList{"transport CONNECTING", "transport CONNECTED", "registration REGISTERED"}));
    // The recorder notes the thread a report arrived on, which must be the thread running the test
    // and not the telephony thread.
    for (QThread *thread : std::as_const(reports.threads))
        QCOMPARE(thread, QThread::currentThread());
}

void TestWebSocketSipAgent::aStoppedRunReportsNothingMore()
{
    QVERIFY(_server->start() != 0);
    StandInSipServer silent;
    // This server never answers a REGISTER, so the second run can connect but not register. A
    // registration report seen later could then only come from the first run.
    silent.scriptAlways("REGISTER", SipServerAnswer::silence());
    QVERIFY(silent.start() != 0);

    WebSocketSipAgent agent;
    ReportRecorder reports;
    agent.addListener(&reports);
    QVERIFY(started(agent.start(sipSettings(_server->url()))));
    QTRY_VERIFY(agent.isRegistered());
    agent.stop();
    QVERIFY(!agent.isRegistered());
    // Cleared between stop and the second start, so the list compared below holds nothing the
    // first run reported while it was active.
    reports.reports.clear();
    QVERIFY(started(agent.start(sipSettings(silent.url()))));
    // The first run unregisters and closes; the second connects.
    QTRY_COMPARE(_server->requests("REGISTER").size(), 3);
    // In SIP, an Expires of 0 removes a registration, so the last REGISTER is the farewell of the
    // stopped run.
    QCOMPARE(_server->requests("REGISTER").last().message->header("expires"), QByteArray("0"));
    QTRY_COMPARE(_server->openConnections(), 0);
    QTRY_COMPARE(silent.requests("REGISTER").size(), 1);
    // The pause lets a late report of the first run arrive before the exact comparison; without it
    // the test could pass too early.
    QTest::qWait(200);
    QCOMPARE(reports.reports, (QStringList{"transport CONNECTING", "transport CONNECTED"}));
    QVERIFY(!agent.isRegistered());
}

void TestWebSocketSipAgent::aReplacedRunReportsNothingMore()
{
    QVERIFY(_server->start() != 0);
    WebSocketSipAgent agent;
    ReportRecorder reports;
    agent.addListener(&reports);
    QVERIFY(started(agent.start(sipSettings(_server->url()))));
    QTRY_VERIFY(agent.isRegistered());
    // A new start while registered: the old run's Expires 0 and close are
    // not reported, the new run registers on a second connection.
    reports.reports.clear();
    QVERIFY(started(agent.start(sipSettings(_server->url()))));
    // Right after the second start the agent must already answer for the new run, although the old
    // registration may still be open at the server.
    QVERIFY(!agent.isRegistered());
    QTRY_VERIFY(agent.isRegistered());
    // One open connection out of two ever made shows that the replaced run closed its own and the
    // new run kept the other.
    QTRY_COMPARE(_server->openConnections(), 1);
    QCOMPARE(_server->connectionCount(), 2);
    QTest::qWait(100);
    QCOMPARE(reports.reports, (QStringList{"transport CONNECTING", "transport CONNECTED", "registration REGISTERED"}));
    const QList<SipServerRecord> sent = _server->requests("REGISTER");
    // Searches by connection instead of taking the last REGISTER, because the old run's farewell
    // and the new run's registration may reach the server in either order.
    const auto unregister = std::find_if(sent.cbegin(), sent.cend(), [](const SipServerRecord &record) {
        return record.connection == 1 && record.message->header("expires") == "0";
    });
    QVERIFY(unregister != sent.cend());
}

void TestWebSocketSipAgent::stopBeforeStartIsHarmless()
{
    WebSocketSipAgent agent;
    ReportRecorder reports;
    agent.addListener(&reports);
    // With no run to end, stop must neither create the thread nor report anything, and the same
    // holds for the shutdown below.
    agent.stop();
    QVERIFY(!agent.hasThread());
    QVERIFY(!agent.isRegistered());
    agent.shutdown();
    QTest::qWait(50);
    QVERIFY(reports.reports.isEmpty());
}

void TestWebSocketSipAgent::startRefusesUnsafeSettings()
{
    QVERIFY(_server->start() != 0);
    WebSocketSipAgent agent;
    SipAgentSettings settings = sipSettings(_server->url());
    // CR LF ends a header line in SIP, so this name, copied into a message, would add a Contact
    // header of its own.
    settings.displayName = QStringLiteral("Dana\r\nContact: <sip:evil@attacker.test>");
    const Status status = started(agent.start(settings));
    QVERIFY(!status);
    QCOMPARE(status.error(), QStringLiteral("The SIP display name holds a line break or NUL"));
    QVERIFY(!agent.hasThread());
    // Gives a connection attempt time to show up, so the zero below means that the refusal came
    // before any network use.
    QTest::qWait(50);
    QCOMPARE(_server->connectionCount(), 0);
}

void TestWebSocketSipAgent::secureWebSocketWithTrustedCa()
{
    QVERIFY(_server->startSecure(StandInSipServer::trustedServerConfiguration()) != 0);
    QVERIFY(_server->url().startsWith(QLatin1String("wss://")));
    // Declared before the agent and so destroyed after it: the CA stays trusted for as long as the
    // agent can connect.
    const TrustedCa trusted(StandInSipServer::testCaCertificate());
    WebSocketSipAgent agent;
    ReportRecorder reports;
    agent.addListener(&reports);
    QVERIFY(started(agent.start(sipSettings(_server->url()))));
    QTRY_VERIFY(agent.isRegistered());
    const OsipMessage first = *_server->requests("REGISTER").first().message;
    // The secure transport must be named in both places: as WSS in the Via and as a lower-case
    // parameter ending the Contact URI.
    QCOMPARE(first.vias.first().transport, QByteArray("WSS"));
    QVERIFY(first.contacts.first().uri.endsWith(";transport=wss"));
}

void TestWebSocketSipAgent::untrustedCertificateSendsNothing()
{
    QVERIFY(_server->startSecure(StandInSipServer::untrustedServerConfiguration()) != 0);
    const TrustedCa trusted(StandInSipServer::testCaCertificate()); // trusts the CA, which did not sign this one
    WebSocketSipAgent agent;
    ReportRecorder reports;
    agent.addListener(&reports);
    // Start still succeeds, because the certificate is only seen later, in the TLS handshake; the
    // failure therefore arrives as a report.
    QVERIFY(started(agent.start(sipSettings(_server->url()))));
    QTRY_COMPARE(reports.registrations(), QStringList{"registration REGISTRATION_FAILED"});
    QCOMPARE(_server->connectionCount(), 0);
    QVERIFY(_server->records().isEmpty());
    QVERIFY(!agent.isRegistered());
}

void TestWebSocketSipAgent::quittingUnregistersAndExitsCleanly()
{
    QVERIFY(_server->start() != 0);
    // Quitting ends a whole process, so it is tried in a separate program. Its merged output lets
    // one search cover both standard output and standard error.
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(SIP_QUIT_PROBE_PATH), {_server->url(), sipPassword});
    QVERIFY2(probe.waitForStarted(10000), qPrintable(probe.errorString()));
    QByteArray output;
    // Polls with the event loop running, since this process must go on serving the probe; up to 60
    // seconds are allowed.
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += probe.readAll();
            return probe.state() == QProcess::NotRunning;
        },
        60000));
    // The probe may write between the last read and its end, so what remains is fetched once more.
    output += probe.readAll();
    QVERIFY2(output.contains("registered"), output.constData());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QVERIFY2(probe.exitCode() == 0, output.constData());
    const QList<SipServerRecord> sent = _server->requests("REGISTER");
    QVERIFY(sent.size() >= 3);
    QCOMPARE(sent.last().message->header("expires"), QByteArray("0"));
    // The farewell must carry valid credentials too, or the server would have no reason to accept
    // the removal.
    QVERIFY(sent.last().credentialsValid);
    QVERIFY(!output.contains(sipPassword.toUtf8()));
}

// Uses a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestWebSocketSipAgent)
#include "test_web_socket_sip_agent.moc"
