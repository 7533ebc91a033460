// Two of the application's SIP agents with the real audio engine, calling
// each other through Kamailio on loopback: each hears the other's tone,
// keypad digits arrive as telephone events, mute and hang-up.
#include "platform/media/webrtc_call_media.h"
#include "platform/sip/sip_test_fixture.h"
#include "platform/sip/web_socket_sip_agent.h"

#include "platform/media/media_session_fixture.h"

#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace {

// This is the multiarch path of Debian-style systems on x86-64. Where websocket.so is not found
// under it, initTestCase skips the tests.
const QString modulesFolder = QStringLiteral("/usr/lib/x86_64-linux-gnu/kamailio/modules/");

// Binding to port 0 makes the system pick an unused port. The socket closes on return, so the
// number is only known to have been free a moment ago; 0 means that binding failed.
quint16 freePort(bool udp)
{
    if (udp) {
        QUdpSocket socket;
        return socket.bind(QHostAddress::LocalHost, 0) ? socket.localPort() : 0;
    }
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// One user's agent: its tone as microphone, an appsink as speaker, the
// telephone events its media received, and its call reports.
class Phone : public ReportRecorder {
public:
    // The media factory reads _ear, which is declared after agent and so constructed later: it may
    // run only once this constructor is done.
    explicit Phone(double frequency)
        : agent([this, frequency](const SipCallOptions &options) -> std::unique_ptr<CallMedia> {
              WebRtcMediaOptions media;
              media.iceServers = options.iceServers;
              media.localAddresses = {QStringLiteral("127.0.0.1")};
              media.capture = [frequency] {
                  GstElement *tone = gst_element_factory_make("audiotestsrc", nullptr);
                  g_object_set(tone, "freq", frequency, "volume", 0.5, "is-live", TRUE, nullptr);
                  return tone;
              };
              GstElement *speaker = _ear.sink;
              // The sink goes out with a reference of its own, so _ear still holds one when the
              // media lets go of it.
              media.playback = [speaker] { return GST_ELEMENT(gst_object_ref(speaker)); };
              auto made = std::make_unique<WebRtcCallMedia>(std::move(media));
              QObject::connect(made.get(), &WebRtcCallMedia::dtmfReceived, made.get(), [this](int event) {
                  // The media is the connection's context object, so this runs on the media's
                  // thread while the test reads events() from its own; hence the mutex.
                  QMutexLocker lock(&_mutex);
                  _events.append(event);
              });
              return made;
          })
    {
        agent.addListener(this);
    }
    // Members die in reverse order: _events, _mutex and _ear before agent. Shutting the agent down
    // here, while they still exist, keeps a late key event from reaching a destroyed list.
    ~Phone()
    {
        agent.removeListener(this);
        // The media, on the telephony thread, ends before what it reports into.
        agent.shutdown();
    }

    // Keeps the newest call handle, which answer, mute, sendDtmf and hangup take, and the history
    // of state names that the tests compare or search.
    void callStateChanged(const SipCall &call, SipCallState state) override
    {
        ReportRecorder::callStateChanged(call, state);
        lastCall = call;
        states.append(identifierText(state));
    }
    QList<int> events() const
    {
        QMutexLocker lock(&_mutex);
        return _events;
    }
    QVector<qint16> listen(int milliseconds) { return _ear.listen(milliseconds); }
    MediaSession &ear() { return _ear; }

    WebSocketSipAgent agent;
    SipCall lastCall;
    QStringList states;

private:
    // Only its speaker is used; its own media stays unused.
    MediaSession _ear{0};
    mutable QMutex _mutex;
    QList<int> _events;
};

} // namespace

class TestSipCallAudio : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void callCarriesSoundBothWays();
    void quittingDuringACallSaysBye();

private:
    // Dana (201) calls Omar (202), who answers; true once both hear.
    bool establish(Phone &dana, Phone &omar);
    bool peers(const QStringList &arguments);
    QTemporaryDir _folder;
    // Stays 0 until initTestCase has picked the ports; cleanupTestCase reads 0 as nothing to stop.
    quint16 _ws = 0;
};

// False when the script cannot start, runs longer than 30 s or exits with a code other than 0; its
// output, stderr included, is then logged.
bool TestSipCallAudio::peers(const QStringList &arguments)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(SIP_PEERS_SCRIPT), arguments);
    const bool done = script.waitForFinished(30000);
    if (!done || script.exitCode() != 0)
        qWarning().noquote() << "sip_peers.sh failed:" << script.readAll();
    return done && script.exitCode() == 0;
}

void TestSipCallAudio::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("kamailio"), {QStringLiteral("/usr/sbin")}).isEmpty() ||
        !QFile::exists(modulesFolder + QStringLiteral("websocket.so")))
        QSKIP("kamailio with its websocket module is not installed");
    if (const Status ready = WebRtcCallMedia::initialize(); !ready)
        QSKIP(qPrintable(ready.error()));
    const quint16 udp = freePort(true);
    _ws = freePort(false);
    const quint16 wss = freePort(false);
    // The two TCP ports come from separate probes, one closed before the next opens, so they could
    // be equal. UDP ports are numbered apart from TCP ones, so udp needs no such comparison.
    QVERIFY(udp && _ws && wss && _ws != wss);
    QVERIFY(peers(
        {QStringLiteral("start"), _folder.path(), QString::number(udp), QString::number(_ws), QString::number(wss)}));
}

void TestSipCallAudio::cleanupTestCase()
{
    if (_ws)
        peers({QStringLiteral("stop"), _folder.path()});
}

// Waits in the order the call needs: both registered, so that Kamailio knows where 202 is, then
// Omar ringing, then both streaming. The tones checked at the end require dana to be built with
// 440 Hz and omar with 1000 Hz.
bool TestSipCallAudio::establish(Phone &dana, Phone &omar)
{
    const QString url = QStringLiteral("ws://127.0.0.1:%1/ws").arg(_ws);
    SipAgentSettings second = sipSettings(url, QStringLiteral("kamailio-202-secret"));
    second.uri = QStringLiteral("sip:202@pbx.test");
    second.authorizationUser = QStringLiteral("202");
    if (!QCoro::waitFor(dana.agent.start(sipSettings(url, QStringLiteral("kamailio-201-secret")))) ||
        !QCoro::waitFor(omar.agent.start(second)) ||
        !QTest::qWaitFor([&] { return dana.agent.isRegistered() && omar.agent.isRegistered(); }, 15000))
        return false;
    if (!QCoro::waitFor(dana.agent.call(QStringLiteral("sip:202@pbx.test"), SipCallOptions())) ||
        !QTest::qWaitFor(
            [&] {
                return omar.states == QStringList{"NEW", "PROGRESS"};
            },
            15000))
        return false;
    omar.agent.answer(omar.lastCall, SipCallOptions());
    return QTest::qWaitFor(
               [&] {
                   return dana.states.contains(QStringLiteral("STREAM")) &&
                          omar.states.contains(QStringLiteral("STREAM"));
               },
               15000) &&
           heardTone(omar.ear(), 440) && heardTone(dana.ear(), 1000);
}

void TestSipCallAudio::callCarriesSoundBothWays()
{
    Phone dana(440);
    Phone omar(1000);
    QVERIFY(establish(dana, omar));

    dana.agent.sendDtmf(dana.lastCall, QStringLiteral("5"));
    dana.agent.sendDtmf(dana.lastCall, QStringLiteral("#"));
    // Telephone events number the digits 0 to 9, then 10 for * and 11 for #, so "5" and "#" arrive
    // as 5 and 11.
    QTRY_COMPARE_WITH_TIMEOUT(omar.events(), (QList<int>{5, 11}), 5000);

    QVERIFY(QTest::qWaitFor([&] { return heardTone(omar.ear(), 440); }, 10000));
    const double loud = tonePower(omar.listen(400), 440, MediaSession::rate);
    dana.agent.mute(dana.lastCall);
    QTRY_COMPARE_WITH_TIMEOUT(dana.states.last(), QStringLiteral("MUTED"), 5000);
    double muted = loud;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     // Sound sent before the mute can still be on its way, so new 500 ms stretches
                     // are measured until one falls below a thousandth of the loud reading: with
                     // loud at 5000, below 5.
                     muted = tonePower(omar.listen(500), 440, MediaSession::rate);
                     return muted < loud / 1000;
                 },
                 10000),
             qPrintable(QStringLiteral("%1 vs %2").arg(muted).arg(loud)));
    dana.agent.unmute(dana.lastCall);
    QTRY_COMPARE_WITH_TIMEOUT(dana.states.last(), QStringLiteral("UNMUTED"), 5000);
    // The tone coming back shows that the silence was the mute's doing and not a broken call.
    QVERIFY(QTest::qWaitFor([&] { return heardTone(omar.ear(), 440); }, 10000));

    dana.agent.hangup(dana.lastCall);
    QTRY_COMPARE_WITH_TIMEOUT(omar.states.last(), QStringLiteral("ENDED"), 10000);
    QTRY_COMPARE(dana.states.last(), QStringLiteral("ENDED"));
    // A last state of ENDED does not rule out a FAILED before it, so the whole histories are
    // searched.
    QVERIFY(!dana.states.contains(QStringLiteral("FAILED")));
    QVERIFY(!omar.states.contains(QStringLiteral("FAILED")));
}

// Dana's agent is finished after shutdown(), so Omar's ENDED rests on what it sent before its
// thread was joined. ~Phone calls shutdown() a second time, which therefore has to work on an
// agent already shut down.
void TestSipCallAudio::quittingDuringACallSaysBye()
{
    Phone dana(440);
    Phone omar(1000);
    QVERIFY(establish(dana, omar));
    // As at aboutToQuit: the BYE goes out, the thread is joined.
    dana.agent.shutdown();
    QVERIFY(!dana.agent.hasThread());
    QTRY_COMPARE_WITH_TIMEOUT(omar.states.last(), QStringLiteral("ENDED"), 10000);
}

QTEST_GUILESS_MAIN(TestSipCallAudio)
#include "test_sip_call_audio.moc"
