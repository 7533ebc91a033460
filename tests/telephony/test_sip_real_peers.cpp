// The phone service on the application's agent and audio engine against
// peers this project did not write, all on loopback: Kamailio, rtpengine
// bridging our WebRTC leg to plain RTP, and baresip as extension 1002 (a
// 440 Hz sine as its microphone, what it hears recorded), driven over its
// control socket. Every case runs once with baresip limited to Opus and once
// to PCMU. Calls through the real capture element take their sound from a
// PulseAudio null sink that the test plays a tone into.
#include "modules/calls/services/phone_service.h"
#include "platform/app_session.h"
#include "platform/media/webrtc_call_media.h"
#include "platform/sip/web_socket_sip_agent.h"
#include "shared/local/cache_helper.h"
#include "stand_in_backend.h"

#include "platform/media/media_session_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtEndian>

#include <atomic>

namespace {

// Used to look for websocket.so and rtpengine.so; where one is not under this folder, the tests
// are skipped.
const QString modulesFolder = QStringLiteral("/usr/lib/x86_64-linux-gnu/kamailio/modules/");

// Where a call's sound comes from.
enum class Capture {
    Tone,       // a test tone element in place of the microphone
    Microphone, // the system's default source, PulseAudio's null sink here
    Silent,     // a live source that never gives a buffer
};
// The two tones differ so that a check cannot be met by one's own sound coming back: the recording
// is searched for 1000 Hz and our speaker for 440 Hz. The second value has to match the sine that
// baresip plays.
constexpr int ourTone = 1000;
constexpr int baresipTone = 440;

// TCP and UDP ports are numbered separately, so the probe has to use the protocol the port is
// meant for. The socket closes on return; 0 means that no port could be had.
quint16 freePort(bool udp)
{
    if (udp) {
        QUdpSocket socket;
        return socket.bind(QHostAddress::LocalHost, 0) ? socket.localPort() : 0;
    }
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// One event of baresip's control socket.
struct BaresipEvent {
    QString type;
    QString param;
};

// baresip's ctrl_tcp socket: JSON commands and events in netstrings.
class Baresip {
public:
    // Starts over with no events and an empty buffer, so a case that connects first can compare
    // event counts with exact numbers such as 1 or 2. A former connection is dropped without
    // waiting.
    bool connectTo(quint16 port)
    {
        _events.clear();
        _buffer.clear();
        _socket.abort();
        _socket.connectToHost(QHostAddress::LocalHost, port);
        if (!_socket.waitForConnected(10000))
            return false;
        QObject::connect(&_socket, &QTcpSocket::readyRead, [this] { _read(); });
        return true;
    }
    // A netstring is the byte length, a colon, the bytes and a comma: "hold" without parameters
    // goes out as 33:{"command":"hold","token":"hold"}, with the comma included. No reply is
    // awaited; the tests look for the effect in the events or in the phone's state.
    void command(const QString &name, const QString &params = {})
    {
        QJsonObject request{{QStringLiteral("command"), name}, {QStringLiteral("token"), name}};
        if (!params.isEmpty())
            request.insert(QStringLiteral("params"), params);
        const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
        _socket.write(QByteArray::number(json.size()) + ':' + json + ',');
        _socket.flush();
    }
    // The call events (CALL_…), in order.
    QStringList types() const
    {
        QStringList out;
        for (const BaresipEvent &event : _events)
            out.append(event.type);
        return out;
    }
    // The parameters of one type of event in order of arrival, such as the keys of the
    // CALL_DTMF_START events.
    QStringList params(const QString &type) const
    {
        QStringList out;
        for (const BaresipEvent &event : _events) {
            if (event.type == type)
                out.append(event.param);
        }
        return out;
    }
    int count(const QString &type) const { return int(types().count(type)); }

private:
    // TCP may deliver half a message or several at once, so only whole netstrings are taken and
    // the rest waits in _buffer. With "2:{},5:{" the colon is at 1 and 1 + 1 + 2 + 1 = 5 bytes are
    // used; the remaining "5:{" needs 8 bytes and stays.
    void _read()
    {
        _buffer += _socket.readAll();
        for (;;) {
            const int colon = int(_buffer.indexOf(':'));
            // Without a colon the length is still incomplete, and a colon in front of any digit
            // gives no length at all.
            if (colon <= 0)
                return;
            const int length = _buffer.left(colon).toInt();
            if (_buffer.size() < colon + 1 + length + 1)
                return;
            const QJsonObject message = QJsonDocument::fromJson(_buffer.mid(colon + 1, length)).object();
            _buffer.remove(0, colon + 1 + length + 1);
            // Messages without a true "event" member, such as replies to commands, are read off
            // the buffer but not stored.
            if (message.value(QStringLiteral("event")).toBool())
                _events.append({message.value(QStringLiteral("type")).toString(),
                                message.value(QStringLiteral("param")).toString()});
        }
    }

    QTcpSocket _socket;
    QByteArray _buffer;
    QList<BaresipEvent> _events;
};

// The newest WAV file sndfile writes for what baresip hears: its samples
// (first channel) since the last read.
class Recording {
public:
    explicit Recording(QString folder) : _folder(std::move(folder)) {}

    // Forgets the open file but keeps _previous, so the next read waits for a new recording and
    // does not pick up the last call's file again.
    void reset()
    {
        _path.clear();
        _offset = 0;
    }
    // Reads the growing file again as a whole and returns only the samples behind _offset. Empty
    // while there is no new file, the header is incomplete or nothing was added.
    QVector<qint16> fresh()
    {
        if (_path.isEmpty() && !_find())
            return {};
        QFile file(_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = file.readAll();
        if (_offset == 0) {
            const qsizetype data = all.indexOf("data");
            const qsizetype format = all.indexOf("fmt ");
            if (data < 0 || format < 0 || all.size() < data + 8)
                return {};
            // The "fmt " chunk has four bytes of tag, four of size and two of format before the
            // channel count at 10 and the sample rate at 12. The samples start 8 bytes after
            // "data", behind tag and size. That size is not used: the end of the file is the
            // limit, which also works while baresip is still writing.
            _rate = int(qFromLittleEndian<quint32>(all.constData() + format + 12));
            _channels = qFromLittleEndian<quint16>(all.constData() + format + 10);
            _offset = data + 8;
        }
        const qsizetype frame = 2 * qMax(1, _channels);
        // Only whole frames are taken. In stereo a frame is 4 bytes, so of 10 new bytes 8 are
        // used, giving two samples of the first channel; the other 2 bytes are left for the next
        // read.
        const qsizetype usable = (all.size() - _offset) / frame * frame;
        QVector<qint16> samples;
        for (qsizetype at = _offset; at < _offset + usable; at += frame)
            samples.append(qFromLittleEndian<qint16>(all.constData() + at));
        _offset += usable;
        return samples;
    }
    // What it heard over the next stretch.
    QVector<qint16> listen(int milliseconds)
    {
        // Throws away what was recorded before the call, so the result holds only sound that
        // arrives from now on.
        fresh();
        QVector<qint16> heard;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            // qWait keeps the event loop running, so the call, the control socket and the phone
            // service go on while this listens.
            QTest::qWait(50);
            heard += fresh();
        }
        return heard;
    }
    // Needs a ratio of at least 20 and more than a quarter of a second of samples, for example
    // more than 2000 at 8000 Hz, so a short scrap of sound cannot pass. Callers repeat it, so a
    // test that passes may still have logged a few warnings.
    bool heard(double frequency, int milliseconds = 1000)
    {
        const QVector<qint16> samples = listen(milliseconds);
        const double ratio = toneRatio(samples, frequency, _rate);
        if (ratio < 20)
            qWarning() << "baresip heard" << frequency << "ratio" << ratio << "over" << samples.size() << "samples";
        return _rate > 0 && samples.size() > _rate / 4 && ratio >= 20;
    }
    int rate() const { return _rate; }

private:
    bool _find()
    {
        const QFileInfoList files = QDir(_folder).entryInfoList({QStringLiteral("*-dec.wav")}, QDir::Files, QDir::Time);
        // QDir::Time puts the newest file first. If that is still the one used last, the new
        // call's recording does not exist yet and the next read looks again.
        if (files.isEmpty() || files.first().fileName() == _previous)
            return false;
        _path = files.first().filePath();
        _previous = files.first().fileName();
        return true;
    }

    QString _folder;
    QString _path;
    QString _previous;
    qsizetype _offset = 0;
    int _rate = 0;
    int _channels = 1;
};

} // namespace

// The peers run for the whole test program, while settings folder, backend, agent and phone
// service are made anew for each data row. A case calls useCodec() first, which clears the events
// and the recording, and then startPhone(), which returns after the registration wait.
class TestSipRealPeers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void callToBaresip_data();
    void callToBaresip();
    void callFromBaresip_data();
    void callFromBaresip();
    void tenCallsThroughTheMicrophone();
    void silentMicrophoneIsReported();

private:
    bool peers(const QStringList &arguments);
    void useCodec(const QString &codec);
    // The phone service on the real agent, registered as 201; with TURN, the
    // settings name coturn and the test's media takes relayed pairs only.
    void startPhone(bool turn = false, Capture capture = Capture::Tone);
    // Plays our tone into the null sink the default source records, while it lives.
    bool playIntoMicrophone();
    WebRtcStats stats();

    QTemporaryDir _folder;
    QString _pulseSocket; // empty without PulseAudio
    // Started by the first playIntoMicrophone() and left playing until cleanupTestCase().
    GstElement *_microphoneTone = nullptr;
    quint16 _ws = 0;
    quint16 _control = 0;
    quint16 _turn = 0;
    // The codec baresip is running with at present, so that useCodec() restarts it only for a
    // change.
    QString _codec;

    std::unique_ptr<QTemporaryDir> _prefs;
    std::unique_ptr<StandInBackend> _backend;
    MediaSession *_ear = nullptr;
    std::unique_ptr<MediaSession> _speaker;
    std::unique_ptr<WebSocketSipAgent> _agent;
    // Refers to *_agent, so it is declared after it and reset before it.
    std::unique_ptr<PhoneService> _phone;
    Baresip _baresip;
    std::unique_ptr<Recording> _recording;
    QMutex _mutex;
    // The media made last. It is set in the media factory and read by stats() on the test's
    // thread, under _mutex; the QPointer turns null when the media is destroyed.
    QPointer<WebRtcCallMedia> _media;
};

// Waits up to 180 s, as a single start has to bring up Kamailio and the other peers; a script
// still running then counts as failed.
bool TestSipRealPeers::peers(const QStringList &arguments)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(SIP_PEERS_SCRIPT), arguments);
    const bool done = script.waitForFinished(180000);
    if (!done || script.exitCode() != 0)
        qWarning().noquote() << "sip_peers.sh" << arguments.join(QLatin1Char(' ')) << "failed:" << script.readAll();
    return done && script.exitCode() == 0;
}

void TestSipRealPeers::initTestCase()
{
    // Turns the standard locations to test folders, so a user's own settings stay untouched; it
    // has to come before anything asks for such a path.
    QStandardPaths::setTestModeEnabled(true);
    if (QStandardPaths::findExecutable(QStringLiteral("kamailio"), {QStringLiteral("/usr/sbin")}).isEmpty() ||
        !QFile::exists(modulesFolder + QStringLiteral("websocket.so")) ||
        !QFile::exists(modulesFolder + QStringLiteral("rtpengine.so")))
        QSKIP("kamailio with its websocket and rtpengine modules is not installed");
    for (const char *tool : {"rtpengine", "baresip", "turnserver"}) {
        // No folder is given here, so PATH is searched, unlike the lookup of kamailio in
        // /usr/sbin.
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    }
    if (const Status ready = WebRtcCallMedia::initialize(); !ready)
        QSKIP(qPrintable(ready.error()));
    const quint16 udp = freePort(true);
    _ws = freePort(false);
    const quint16 wss = freePort(false);
    const quint16 ng = freePort(true);
    const quint16 sip = freePort(true);
    _control = freePort(false);
    _turn = freePort(true);
    QVERIFY(udp && _ws && wss && ng && sip && _control && _turn);
    QVERIFY(peers({QStringLiteral("start"), _folder.path(), QString::number(udp), QString::number(_ws),
                   QString::number(wss), QString::number(ng), QString::number(sip), QString::number(_control),
                   QString::number(_turn)}));
    // Has to name the codec that "start" leaves baresip with; otherwise useCodec() would leave out
    // a restart that is needed.
    _codec = QStringLiteral("opus");
    _recording = std::make_unique<Recording>(_folder.filePath(QStringLiteral("recordings")));
    // The socket exists only if the script has brought up a PulseAudio server. PULSE_SERVER holds
    // for the whole process, so the tone's pulsesink and the real capture element both reach that
    // server.
    if (QFile::exists(_folder.filePath(QStringLiteral("pulse/native")))) {
        _pulseSocket = _folder.filePath(QStringLiteral("pulse/native"));
        qputenv("PULSE_SERVER", "unix:" + _pulseSocket.toUtf8());
    }
}

void TestSipRealPeers::cleanupTestCase()
{
    if (_microphoneTone) {
        // GStreamer requires an element to be in the NULL state before its last reference goes.
        // This happens before "stop", while the sound server it plays into is still there.
        gst_element_set_state(_microphoneTone, GST_STATE_NULL);
        gst_object_unref(std::exchange(_microphoneTone, nullptr));
    }
    if (_ws)
        peers({QStringLiteral("stop"), _folder.path()});
}

void TestSipRealPeers::init()
{
    // The stored "link" and "token" the phone settings are fetched with.
    _prefs = std::make_unique<QTemporaryDir>();
    CacheHelper::resetForTesting(_prefs->path());
    QCoro::waitFor(CacheHelper::init());
    _backend = std::make_unique<StandInBackend>();
    // The backend has to be listening before "link" is stored, because the stored address is taken
    // from the running server.
    QVERIFY(_backend->start() != 0);
    QVERIFY(QCoro::waitFor(
        CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(_backend->baseUrl().toString()))));
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("token"), Json::Value("tok"))));
}

void TestSipRealPeers::cleanup()
{
    if (QTest::currentTestFailed()) {
        // What the peers said, for the failure report.
        for (const char *tool : {"baresip", "rtpengine"}) {
            QFile log(_folder.filePath(QLatin1String(tool) + QStringLiteral(".log")));
            // Only the last 6000 bytes are shown, which keeps the report readable.
            if (log.open(QIODevice::ReadOnly))
                qWarning().noquote() << tool << "log:\n" << log.readAll().right(6000);
        }
    }
    // Taken down from user to used: the service refers to the agent, and the agent's shutdown ends
    // the media that plays into the speaker's sink. Only then may the speaker go.
    _phone.reset();
    if (_agent)
        _agent->shutdown();
    _agent.reset();
    _speaker.reset();
    // Lets events still queued for this thread run while the backend and the settings are there.
    QCoreApplication::processEvents();
    AppSession::instance().resetForTesting();
    _backend.reset();
    CacheHelper::resetForTesting();
    _prefs.reset();
}

void TestSipRealPeers::useCodec(const QString &codec)
{
    if (codec != _codec)
        QVERIFY(peers({QStringLiteral("baresip"), _folder.path(), codec}));
    // Reached only if the restart went well; after a failure the old name stays and the next call
    // tries again.
    _codec = codec;
    // Connects anew even when the codec is unchanged, because that is what sets the event counts
    // back to zero for the case.
    QVERIFY(_baresip.connectTo(_control));
    _recording->reset();
}

// Can be called repeatedly: a tone that already exists is kept. False if the pipeline cannot be
// built or refuses to start.
bool TestSipRealPeers::playIntoMicrophone()
{
    if (_microphoneTone)
        return true;
    GError *error = nullptr;
    const QByteArray description = "audiotestsrc is-live=true volume=0.5 freq=" + QByteArray::number(ourTone) +
                                   " ! audioconvert ! pulsesink device=orvane_mic";
    _microphoneTone = gst_parse_launch(description.constData(), &error);
    if (error) {
        qWarning() << "The microphone's tone did not start:" << error->message;
        g_clear_error(&error);
        return false;
    }
    // A start that completes later counts as success here; if no sound comes of it, the test
    // notices when baresip does not hear the tone.
    return gst_element_set_state(_microphoneTone, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void TestSipRealPeers::startPhone(bool turn, Capture capture)
{
    _speaker = std::make_unique<MediaSession>(0);
    GstElement *speaker = _speaker->sink;
    // The sink is captured as a plain pointer and the capture mode by value, since the factory
    // runs later, when a call needs its media. The speaker therefore has to outlive the agent, as
    // cleanup() arranges.
    _agent = std::make_unique<WebSocketSipAgent>([this, speaker, capture](const SipCallOptions &options) {
        WebRtcMediaOptions media;
        media.iceServers = options.iceServers;
        media.localAddresses = {QStringLiteral("127.0.0.1")};
        // ICE servers come with the options only when the phone settings name a TURN server.
        // Relayed pairs are then the only ones allowed, as a direct loopback pair would otherwise
        // connect without using TURN.
        media.relayOnly = !options.iceServers.isEmpty();
        // Capture::Microphone matches neither branch: media.capture stays unset and
        // WebRtcCallMedia uses its own capture element.
        if (capture == Capture::Tone) {
            media.capture = [] {
                GstElement *tone = gst_element_factory_make("audiotestsrc", nullptr);
                g_object_set(tone, "freq", double(ourTone), "volume", 0.5, "is-live", TRUE, nullptr);
                return tone;
            };
        } else if (capture == Capture::Silent) {
            media.capture = [] {
                // Nothing is ever pushed into this appsrc. Its caps are fixed, so the format is
                // known although no buffer arrives, which is just what a dead microphone looks
                // like.
                GstElement *nothing = gst_element_factory_make("appsrc", nullptr);
                GstCaps *caps =
                    gst_caps_from_string("audio/x-raw,format=S16LE,layout=interleaved,rate=8000,channels=1");
                g_object_set(nothing, "is-live", TRUE, "format", GST_FORMAT_TIME, "caps", caps, nullptr);
                // The property holds its own reference to the caps, so the one from
                // gst_caps_from_string is released.
                gst_caps_unref(caps);
                return nothing;
            };
        }
        media.playback = [speaker] { return GST_ELEMENT(gst_object_ref(speaker)); };
        auto made = std::make_unique<WebRtcCallMedia>(std::move(media));
        QMutexLocker lock(&_mutex);
        // A later call replaces the pointer, so stats() asks the media of the newest call.
        _media = made.get();
        return std::unique_ptr<CallMedia>(std::move(made));
    });
    _phone = std::make_unique<PhoneService>(PhoneApiService(), *_agent);
    Json::Object data{
        {"enabled", 1},
        {"pbx_status_enabled", 0},
        {"username", "201"},
        {"password", "kamailio-201-secret"},
        {"extension", "201"},
        {"caller_id", "Dana Whitfield"},
        {"sip_server", Json::fromQString(QStringLiteral("ws://127.0.0.1:%1/ws").arg(_ws))},
        {"domain", "pbx.test"},
        {"organization_phone_enabled", true},
    };
    if (turn) {
        data["turn_server"] = Json::fromQString(QStringLiteral("turn:127.0.0.1:%1?transport=udp").arg(_turn));
        data["turn_username"] = "u";
        // The password contains characters that have a meaning in URLs, so the TURN row also
        // checks that it reaches the server unaltered.
        data["turn_password"] = "p@ss:w/rd";
    }
    // The answer has to be in place before initialize(), which fetches these settings.
    _backend->script("GET", QStringLiteral("/api/getPhoneSettings"),
                     ScriptedAnswer::json(200, Json::Object{{"data", std::move(data)}}));
    QCoro::waitFor(_phone->initialize());
    // Without the registration Kamailio would have nowhere to send a call for 201, so no case goes
    // on to dial before this wait.
    QTRY_COMPARE_WITH_TIMEOUT(_phone->registrationState(), SipRegistrationState::Registered, 30000);
}

// Gives default values, with zero packets, if there is no media or the answer takes longer than 10
// s.
WebRtcStats TestSipRealPeers::stats()
{
    QPointer<WebRtcCallMedia> media;
    {
        // Held only to copy the pointer, never during the wait, so the factory on the other thread
        // is not blocked.
        QMutexLocker lock(&_mutex);
        media = _media;
    }
    // Shared with the coroutine, so an answer that comes after the timeout still has somewhere to
    // be written.
    auto result = std::make_shared<std::pair<std::atomic<bool>, WebRtcStats>>();
    result->first = false;
    if (!media)
        return {};
    // The media lives on the telephony thread: ask there.
    QMetaObject::invokeMethod(media, [media, result] {
        // The inner lambda captures nothing and takes its values as parameters, because a
        // coroutine keeps copies of its parameters; captures would be gone with the lambda object
        // at the first suspension.
        [](QPointer<WebRtcCallMedia> media,
           std::shared_ptr<std::pair<std::atomic<bool>, WebRtcStats>> result) -> QCoro::Task<> {
            // The media may have been destroyed before this ran; the default values are then
            // returned.
            if (media)
                result->second = co_await media->stats();
            // Set last: the atomic flag makes the finished stats visible to the waiting thread,
            // which reads them only after seeing true.
            result->first = true;
        }(media, result);
    });
    if (!QTest::qWaitFor([&] { return result->first.load(); }, 10000))
        return {};
    return result->second;
}

void TestSipRealPeers::callToBaresip_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("turn");
    // baresip pairs Opus with a telephone event at 8000 Hz only, so an Opus
    // call carries no keypad digits.
    QTest::addColumn<bool>("events");
    QTest::newRow("Opus") << "opus" << false << false;
    QTest::newRow("PCMU") << "pcmu" << false << true;
    QTest::newRow("Opus through TURN") << "opus" << true << false;
}

void TestSipRealPeers::callToBaresip()
{
    QFETCH(QString, codec);
    QFETCH(bool, turn);
    QFETCH(bool, events);
    // baresip has to run with the right codec and the control socket has to be connected before
    // the call, or its events would be missed.
    useCodec(codec);
    startPhone(turn);
    QVERIFY(QCoro::waitFor(_phone->makeCall(QStringLiteral("1002"))));
    QTRY_VERIFY_WITH_TIMEOUT(_baresip.types().contains(QStringLiteral("CALL_ESTABLISHED")), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(_phone->statusText(), QStringLiteral("Audio connected"), 30000);

    // Sound both ways, and RTP counted both ways.
    QVERIFY(QTest::qWaitFor([&] { return heardTone(*_speaker, baresipTone); }, 15000));
    QVERIFY(QTest::qWaitFor([&] { return _recording->heard(ourTone); }, 15000));
    const WebRtcStats before = stats();
    QVERIFY(before.packetsSent > 0 && before.packetsReceived > 0);
    WebRtcStats after;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     after = stats();
                     // Two readings are compared because counts above zero could stem from the
                     // first moments alone; both have to go on growing. If sent goes from 100 to
                     // 150 while received stays at 90, the wait continues.
                     return after.packetsSent > before.packetsSent && after.packetsReceived > before.packetsReceived;
                 },
                 10000),
             qPrintable(QStringLiteral("sent %1 then %2, received %3 then %4")
                            .arg(before.packetsSent)
                            .arg(after.packetsSent)
                            .arg(before.packetsReceived)
                            .arg(after.packetsReceived)));
    // "relay" shows that the TURN row really runs through coturn, and "host" that the others
    // connect directly.
    QCOMPARE(after.localCandidateType, turn ? QStringLiteral("relay") : QStringLiteral("host"));

    // Keypad digits as telephone events, in order.
    if (events) {
        _phone->sendDtmf(QStringLiteral("5"));
        // The next key once the far end saw this one end, as a user presses them.
        QTRY_COMPARE_WITH_TIMEOUT(_baresip.count(QStringLiteral("CALL_DTMF_END")), 1, 10000);
        _phone->sendDtmf(QStringLiteral("#"));
        // The start events have to list exactly these two keys in this order, so a doubled or
        // swapped key fails.
        QTRY_COMPARE_WITH_TIMEOUT(_baresip.params(QStringLiteral("CALL_DTMF_START")), (QStringList{"5", "#"}), 10000);
    }

    // A muted stretch is silent in the recording; unmuted, the tone is back.
    const double loud = tonePower(_recording->listen(600), ourTone, _recording->rate());
    _phone->toggleMute();
    QTRY_VERIFY_WITH_TIMEOUT(_phone->isMuted(), 10000);
    QCOMPARE(_phone->statusText(), QStringLiteral("Microphone muted"));
    double muted = loud;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     // The first stretch may still contain tone from before the mute, so stretches
                     // of 800 ms are measured until one falls below a thousandth of the loud
                     // value.
                     muted = tonePower(_recording->listen(800), ourTone, _recording->rate());
                     return muted < loud / 1000;
                 },
                 10000),
             qPrintable(QStringLiteral("%1 vs %2").arg(muted).arg(loud)));
    _phone->toggleMute();
    QTRY_VERIFY_WITH_TIMEOUT(!_phone->isMuted(), 10000);
    QCOMPARE(_phone->statusText(), QStringLiteral("Microphone unmuted"));
    QVERIFY(QTest::qWaitFor([&] { return _recording->heard(ourTone); }, 10000));

    // baresip holds and resumes.
    _baresip.command(QStringLiteral("hold"));
    QTRY_COMPARE_WITH_TIMEOUT(_phone->statusText(), QStringLiteral("Call on hold"), 15000);
    _baresip.command(QStringLiteral("resume"));
    QTRY_COMPARE_WITH_TIMEOUT(_phone->statusText(), QStringLiteral("Call resumed"), 15000);
    // Resuming sets the media up again, so the status text is not enough and the tone has to be
    // heard once more.
    QVERIFY(QTest::qWaitFor([&] { return heardTone(*_speaker, baresipTone); }, 15000));

    _phone->hangupCall();
    QTRY_COMPARE_WITH_TIMEOUT(_baresip.count(QStringLiteral("CALL_CLOSED")), 1, 15000);
    QCOMPARE(_phone->statusText(), QStringLiteral("Call ended"));
    QVERIFY(!_phone->currentCall());
}

void TestSipRealPeers::callFromBaresip_data()
{
    QTest::addColumn<QString>("codec");
    QTest::newRow("Opus") << "opus";
    QTest::newRow("PCMU") << "pcmu";
}

void TestSipRealPeers::callFromBaresip()
{
    QFETCH(QString, codec);
    useCodec(codec);
    startPhone();
    _baresip.command(QStringLiteral("dial"), QStringLiteral("sip:201@pbx.test"));
    // The wait also covers the way through Kamailio; only an incoming call that the service knows
    // of can be answered.
    QTRY_VERIFY_WITH_TIMEOUT(_phone->isIncomingCall(), 30000);
    _phone->answerCall();
    QTRY_VERIFY_WITH_TIMEOUT(_baresip.types().contains(QStringLiteral("CALL_ESTABLISHED")), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(_phone->statusText(), QStringLiteral("Audio connected"), 30000);
    QVERIFY(QTest::qWaitFor([&] { return heardTone(*_speaker, baresipTone); }, 15000));
    QVERIFY(QTest::qWaitFor([&] { return _recording->heard(ourTone); }, 15000));
    _baresip.command(QStringLiteral("hangup"));
    QTRY_COMPARE_WITH_TIMEOUT(_phone->statusText(), QStringLiteral("Call ended"), 15000);
    QVERIFY(!_phone->currentCall());

    // The server drops our WebSocket: the agent connects and registers again,
    // and baresip's next call rings here again.
    QTRY_COMPARE_WITH_TIMEOUT(_baresip.count(QStringLiteral("CALL_CLOSED")), 1, 15000);
    QList<SipRegistrationState> registrations;
    // changed also fires for other reasons, so equal neighbours are merged: Unregistered,
    // Unregistered, Registered is stored as two entries. Connected before the drop, so a short
    // Unregistered is not missed.
    connect(_phone.get(), &PhoneService::changed, this, [&] {
        if (registrations.isEmpty() || registrations.last() != _phone->registrationState())
            registrations.append(_phone->registrationState());
    });
    QVERIFY(peers({QStringLiteral("drop"), _folder.path()}));
    QTRY_VERIFY_WITH_TIMEOUT(registrations.contains(SipRegistrationState::Unregistered), 30000);
    // The list cannot be empty here, since the line before has found Unregistered in it. A last
    // entry of Registered therefore means that the registration came back.
    QTRY_COMPARE_WITH_TIMEOUT(registrations.last(), SipRegistrationState::Registered, 60000);
    _baresip.command(QStringLiteral("dial"), QStringLiteral("sip:201@pbx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(_phone->isIncomingCall(), 30000);
    _phone->answerCall();
    // The control socket has stayed connected since useCodec(), so the first call is counted too
    // and this one makes two.
    QTRY_COMPARE_WITH_TIMEOUT(_baresip.count(QStringLiteral("CALL_ESTABLISHED")), 2, 30000);
    _phone->hangupCall();
    QTRY_COMPARE_WITH_TIMEOUT(_baresip.count(QStringLiteral("CALL_CLOSED")), 2, 15000);
    // The lambda refers to the local list, while _phone lives on until cleanup(); the connection
    // has to end before the list does.
    disconnect(_phone.get(), &PhoneService::changed, this, nullptr);
}

void TestSipRealPeers::tenCallsThroughTheMicrophone()
{
    if (_pulseSocket.isEmpty())
        QSKIP("PulseAudio is not installed");
    // PCMU: baresip pairs key events with it.
    useCodec(QStringLiteral("pcmu"));
    // Started before the phone, so there is sound in the default source when the first call opens
    // it.
    QVERIFY(playIntoMicrophone());
    startPhone(false, Capture::Microphone);
    // One agent and one service carry all ten calls, so anything a call fails to release shows in
    // a later one. The event counts run on: in call 3 exactly 3 are expected, and an extra event
    // fails the comparison.
    for (int call = 1; call <= 10; ++call) {
        const QString which = QStringLiteral("call %1").arg(call);
        // Makes this call's check wait for its own recording file and not read on in the last
        // one's.
        _recording->reset();
        QVERIFY2(QCoro::waitFor(_phone->makeCall(QStringLiteral("1002"))), qPrintable(which));
        QTRY_COMPARE_WITH_TIMEOUT(_baresip.count(QStringLiteral("CALL_ESTABLISHED")), call, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(_phone->statusText(), QStringLiteral("Audio connected"), 30000);
        // The peer hears the microphone, and our key.
        QVERIFY2(QTest::qWaitFor([&] { return _recording->heard(ourTone); }, 15000), qPrintable(which));
        _phone->sendDtmf(QStringLiteral("5"));
        QTRY_COMPARE_WITH_TIMEOUT(_baresip.count(QStringLiteral("CALL_DTMF_END")), call, 10000);
        QCOMPARE(_baresip.params(QStringLiteral("CALL_DTMF_START")).last(), QStringLiteral("5"));
        QVERIFY2(_phone->statusText() != QStringLiteral("No sound from the microphone"), qPrintable(which));
        _phone->hangupCall();
        // The next call may be dialled only when baresip has closed this one.
        QTRY_COMPARE_WITH_TIMEOUT(_baresip.count(QStringLiteral("CALL_CLOSED")), call, 15000);
    }
}

void TestSipRealPeers::silentMicrophoneIsReported()
{
    useCodec(QStringLiteral("pcmu"));
    startPhone(false, Capture::Silent);
    QVERIFY(QCoro::waitFor(_phone->makeCall(QStringLiteral("1002"))));
    // The call has to connect first: the silence is reported during a running call and then
    // replaces this text.
    QTRY_COMPARE_WITH_TIMEOUT(_phone->statusText(), QStringLiteral("Audio connected"), 30000);
    // The service speaks up only after captureWait has passed without sound, so the limit is that
    // time, counted in milliseconds, plus 5 s of slack.
    QTRY_COMPARE_WITH_TIMEOUT(_phone->statusText(), QStringLiteral("No sound from the microphone"),
                              int(WebRtcCallMedia::captureWait.count()) + 5000);
    // Said, not ended: the call goes on.
    QCOMPARE(_phone->callState(), SipCallState::MicrophoneSilent);
    QVERIFY(_phone->currentCall());
    // The other direction does not depend on the microphone, so baresip's tone must still be
    // heard.
    QVERIFY(QTest::qWaitFor([&] { return heardTone(*_speaker, baresipTone); }, 15000));
    _phone->hangupCall();
    QTRY_COMPARE_WITH_TIMEOUT(_baresip.count(QStringLiteral("CALL_CLOSED")), 1, 15000);
}

QTEST_GUILESS_MAIN(TestSipRealPeers)
#include "test_sip_real_peers.moc"
