// The demo's front desk through the application's agent and audio engine:
// 1002 answers with a 440 Hz tone, other numbers get 404, and an ended or
// cancelled call leaves no media behind.
#include "demo_front_desk.h"
#include "demo_phone.h"
#include "platform/media/webrtc_call_media.h"
#include "platform/sip/sip_test_fixture.h"
#include "platform/sip/web_socket_sip_agent.h"
#include "stand_in_sip_server.h"

#include "platform/media/media_session_fixture.h"

// Each test gets its own SIP server, front desk, agent and GStreamer session, all in this process.
// Tests check both ends of a call: the states the agent reported and the calls the desk still
// holds.
class TestDemoFrontDesk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void frontDeskAnswersWithATone();
    void otherNumbersAreNotFound_data();
    void otherNumbersAreNotFound();
    void callCancelledWhileRinging();

private:
    // Dana's agent, registered with the demo's SIP server.
    void registerDana();

    // What the agent reported, in order.
    class Calls : public ReportRecorder {
    public:
        // last keeps the call that hangup() needs later. states only grows during a test, so
        // contains() also finds a state that has already passed.
        void callStateChanged(const SipCall &call, SipCallState state) override
        {
            ReportRecorder::callStateChanged(call, state);
            last = call;
            states.append(identifierText(state));
        }
        SipCall last;
        QStringList states;
    };

    std::unique_ptr<StandInSipServer> _sip;
    std::unique_ptr<DemoFrontDesk> _desk;
    std::unique_ptr<MediaSession> _ear;
    std::unique_ptr<WebSocketSipAgent> _agent;
    std::unique_ptr<Calls> _calls;
};

void TestDemoFrontDesk::initTestCase()
{
    // A skip in initTestCase skips the whole class, so a machine where the media library cannot
    // start reports no failures.
    if (const Status ready = WebRtcCallMedia::initialize(); !ready)
        QSKIP(qPrintable(ready.error()));
}

void TestDemoFrontDesk::init()
{
    _calls = std::make_unique<Calls>();
    _sip = std::make_unique<StandInSipServer>();
    configureDemoSipServer(*_sip);
    _desk = std::make_unique<DemoFrontDesk>(*_sip);
    QVERIFY(_sip->start() != 0);
    _ear = std::make_unique<MediaSession>(0);
    // The agent's media factory keeps this raw pointer for later calls, so _ear must outlive the
    // agent.
    GstElement *speaker = _ear->sink;
    _agent = std::make_unique<WebSocketSipAgent>([speaker](const SipCallOptions &options) {
        WebRtcMediaOptions media;
        media.iceServers = options.iceServers;
        media.localAddresses = {QStringLiteral("127.0.0.1")};
        media.capture = [] { return gst_element_factory_make("audiotestsrc", nullptr); };
        // gst_object_ref gives each call a reference of its own, so releasing it leaves the
        // session's sink alive.
        media.playback = [speaker] { return GST_ELEMENT(gst_object_ref(speaker)); };
        return std::unique_ptr<CallMedia>(std::make_unique<WebRtcCallMedia>(std::move(media)));
    });
    _agent->addListener(_calls.get());
}

void TestDemoFrontDesk::cleanup()
{
    if (_agent) {
        // The listener is removed first so that nothing shutdown() reports reaches _calls. The
        // agent then goes before _ear, whose sink its media plays into, and the desk before the
        // server it was built on.
        _agent->removeListener(_calls.get());
        _agent->shutdown();
    }
    _agent.reset();
    _desk.reset();
    _sip.reset();
    _ear.reset();
}

void TestDemoFrontDesk::registerDana()
{
    const DemoSipAccount &dana = demoSipAccounts().at(0);
    // The password is taken from the first demo account while the number 201 is written out below,
    // so the two must stay a pair.
    SipAgentSettings settings = sipSettings(_sip->url(), dana.password);
    settings.uri = QStringLiteral("sip:201@pbx.northwind.example");
    settings.registrarServer = QStringLiteral("pbx.northwind.example");
    settings.host = QStringLiteral("pbx.northwind.example");
    QVERIFY(QCoro::waitFor(_agent->start(settings)));
    // start() succeeding does not yet mean registered, so that is awaited separately. A failed
    // check here returns from this helper only, and the calling test runs on.
    QTRY_VERIFY_WITH_TIMEOUT(_agent->isRegistered(), 15000);
}

void TestDemoFrontDesk::frontDeskAnswersWithATone()
{
    registerDana();
    QVERIFY(QCoro::waitFor(_agent->call(QStringLiteral("sip:1002@pbx.northwind.example"), SipCallOptions())));
    QTRY_VERIFY_WITH_TIMEOUT(_calls->states.contains(QStringLiteral("STREAM")), 20000);
    QVERIFY(_calls->states.contains(QStringLiteral("PROGRESS")));
    // STREAM alone is a reported state; the tone reaching _ear shows that audio really flows.
    QVERIFY(QTest::qWaitFor([&] { return heardTone(*_ear, DemoFrontDesk::tone); }, 15000));
    QCOMPARE(_desk->activeCalls(), 1);

    _agent->hangup(_calls->last);
    QTRY_COMPARE_WITH_TIMEOUT(_calls->states.last(), QStringLiteral("ENDED"), 10000);
    // The desk learns of the hangup over its own connection, so its count can fall later than the
    // agent reports ENDED.
    QTRY_COMPARE_WITH_TIMEOUT(_desk->activeCalls(), 0, 10000);
    QVERIFY(!_calls->states.contains(QStringLiteral("FAILED")));
}

void TestDemoFrontDesk::otherNumbersAreNotFound_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("another extension") << "sip:1003@pbx.northwind.example";
    QTest::newRow("a colleague") << "sip:202@pbx.northwind.example";
    // 10021 begins with 1002, so a desk that compared only the start of the number would answer
    // it.
    QTest::newRow("1002 as a prefix") << "sip:10021@pbx.northwind.example";
}

void TestDemoFrontDesk::otherNumbersAreNotFound()
{
    QFETCH(QString, target);
    registerDana();
    QVERIFY(QCoro::waitFor(_agent->call(target, SipCallOptions())));
    QTRY_VERIFY_WITH_TIMEOUT(_calls->states.contains(QStringLiteral("FAILED")), 15000);
    QVERIFY(!_calls->states.contains(QStringLiteral("STREAM")));
    QCOMPARE(_desk->activeCalls(), 0);
}

void TestDemoFrontDesk::callCancelledWhileRinging()
{
    registerDana();
    QVERIFY(QCoro::waitFor(_agent->call(QStringLiteral("sip:1002@pbx.northwind.example"), SipCallOptions())));
    QTRY_VERIFY_WITH_TIMEOUT(_calls->states.contains(QStringLiteral("PROGRESS")), 15000);
    _agent->hangup(_calls->last);
    QTRY_COMPARE_WITH_TIMEOUT(_calls->states.last(), QStringLiteral("ENDED"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(_desk->activeCalls(), 0, 15000);
}

QTEST_GUILESS_MAIN(TestDemoFrontDesk)
#include "test_demo_front_desk.moc"
