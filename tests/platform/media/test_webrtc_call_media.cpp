// Two call media sessions in one process, on loopback, without SIP: tones
// both ways, telephone events, mute, hold by a sendonly re-offer, and the
// far end's SDP as a table of usable and unusable descriptions.
#include "media_session_fixture.h"
#include "platform/media/call_sdp.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace {

// The m-line's formats and rtpmap lines of one codec family left out.
QByteArray without(const QByteArray &sdp, const QByteArray &encoding)
{
    QList<QByteArray> dropped;
    for (const QByteArray &line : sdp.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("a=rtpmap:") && trimmed.toUpper().contains(' ' + encoding + '/'))
            dropped.append(trimmed.mid(9, trimmed.indexOf(' ') - 9));
    }
    return editSdp(sdp, [&](const QByteArray &line) -> std::optional<QByteArray> {
        for (const QByteArray &pt : dropped) {
            if (line.startsWith("a=rtpmap:" + pt + ' ') || line.startsWith("a=fmtp:" + pt + ' ') ||
                line.startsWith("a=rtcp-fb:" + pt + ' '))
                return std::nullopt;
        }
        if (line.startsWith("m=audio")) {
            QList<QByteArray> fields = line.split(' ');
            for (const QByteArray &pt : dropped)
                fields.removeAll(pt);
            return fields.join(' ');
        }
        return line;
    });
}

quint16 freeUdpPort()
{
    QUdpSocket socket;
    return socket.bind(QHostAddress::LocalHost, 0) ? socket.localPort() : 0;
}

// coturn on loopback with one user, until destroyed; its database and pid
// file are its own, not the system's.
class TurnServer {
public:
    // Each try takes ports of its own: one taken meanwhile ends the server at once.
    bool start(const QString &user, const QString &password)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (_startOnce(user, password))
                return true;
            qWarning().noquote() << "turnserver did not come up:" << _process.readAll().right(2000);
            _stop();
        }
        return false;
    }
    ~TurnServer() { _stop(); }

    quint16 port = 0;

private:
    bool _startOnce(const QString &user, const QString &password)
    {
        port = freeUdpPort();
        const int relayFrom = 40000 + int(QRandomGenerator::global()->bounded(20000));
        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.start(QStringLiteral("turnserver"),
                       {QStringLiteral("-n"), QStringLiteral("--listening-ip=127.0.0.1"),
                        QStringLiteral("--relay-ip=127.0.0.1"), QStringLiteral("--listening-port=%1").arg(port),
                        QStringLiteral("--min-port=%1").arg(relayFrom),
                        QStringLiteral("--max-port=%1").arg(relayFrom + 50), QStringLiteral("--lt-cred-mech"),
                        QStringLiteral("--user=%1:%2").arg(user, password), QStringLiteral("--realm=orvane.test"),
                        QStringLiteral("--no-tls"), QStringLiteral("--no-dtls"), QStringLiteral("--no-cli"),
                        QStringLiteral("--allow-loopback-peers"), QStringLiteral("--log-file=stdout"),
                        QStringLiteral("--userdb=%1").arg(_files.filePath(QStringLiteral("turndb"))),
                        QStringLiteral("--pidfile=%1").arg(_files.filePath(QStringLiteral("turnserver.pid"))),
                        QStringLiteral("--simple-log")});
        return _process.waitForStarted(30000) && _answersStun();
    }

    void _stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.terminate();
        if (!_process.waitForFinished(3000))
            _process.kill();
        _process.waitForFinished(1000);
    }

    // A STUN binding request answered while the server runs: it is up. A slow
    // machine may take a while to start it.
    bool _answersStun()
    {
        QUdpSocket socket;
        socket.bind(QHostAddress::LocalHost, 0);
        QByteArray request = QByteArray::fromHex("000100002112a442");
        request += QByteArray(12, 'o');
        QElapsedTimer waited;
        waited.start();
        while (_process.state() == QProcess::Running && waited.elapsed() < 30000) {
            socket.writeDatagram(request, QHostAddress::LocalHost, port);
            if (socket.waitForReadyRead(200))
                return true;
        }
        return false;
    }

    QTemporaryDir _files;
    QProcess _process;
};

} // namespace

class TestWebRtcCallMedia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void tonesBothWaysWithEventsMuteAndHold();
    void iceAgentsAskNoRouterForPorts();
    void farEndDescriptions_data();
    void farEndDescriptions();
    void alteredFingerprintFailsWithoutAudio();
    void deviceThatDoesNotOpen_data();
    void deviceThatDoesNotOpen();
    void relaysThroughTurn_data();
    void relaysThroughTurn();
    void turnUriEncodesTheCredentials_data();
    void turnUriEncodesTheCredentials();
    void descriptionsNameTheirDefaultCandidate_data();
    void descriptionsNameTheirDefaultCandidate();
};

void TestWebRtcCallMedia::initTestCase()
{
    const Status ready = WebRtcCallMedia::initialize();
    if (!ready)
        QSKIP(qPrintable(ready.error()));
}

void TestWebRtcCallMedia::tonesBothWaysWithEventsMuteAndHold()
{
    MediaSession a(440);
    MediaSession b(1000);
    QByteArray answer;
    QVERIFY(connectSessions(a, b, &answer));
    QVERIFY(answer.contains("a=setup:active") || answer.contains("a=setup:passive"));
    QTRY_COMPARE_WITH_TIMEOUT(a.started, 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(b.started, 1, 10000);
    QVERIFY(heardTone(b, 440));
    QVERIFY(heardTone(a, 1000));
    const WebRtcStats first = a.stats();
    const WebRtcStats second = b.stats();
    QVERIFY2(first.packetsSent > 0 && first.packetsReceived > 0,
             qPrintable(QStringLiteral("%1 %2").arg(first.packetsSent).arg(first.packetsReceived)));
    QVERIFY(second.packetsSent > 0 && second.packetsReceived > 0);
    QCOMPARE(first.localCandidateType, QStringLiteral("host"));

    for (QChar key : {QLatin1Char('1'), QLatin1Char('*'), QLatin1Char('#')})
        QVERIFY(finish(a.media->sendDtmf(key)));
    QTRY_COMPARE_WITH_TIMEOUT(b.events, (QList<int>{1, 10, 11}), 5000);
    QVERIFY(a.events.isEmpty());
    QVERIFY(heardTone(b, 440)); // the events were not played as voice

    // Muted: silence at B while A's packets keep going.
    const double loud = tonePower(b.listen(400), 440, MediaSession::rate);
    QVERIFY(finish(a.media->setMuted(true)));
    QTest::qWait(300);
    const quint64 sentBefore = a.stats().packetsSent;
    const double muted = tonePower(b.listen(500), 440, MediaSession::rate);
    QVERIFY2(muted < loud / 1000, qPrintable(QStringLiteral("%1 vs %2").arg(muted).arg(loud)));
    QVERIFY(a.stats().packetsSent > sentBefore + 10);
    QVERIFY(finish(a.media->setMuted(false)));
    QTest::qWait(300);
    QVERIFY(heardTone(b, 440));

    // B holds: its re-offer is sendonly, and A stops sending.
    QByteArray reoffer = editSdp(answer, [](const QByteArray &line) -> std::optional<QByteArray> {
        if (line.startsWith("a=setup:"))
            return QByteArray("a=setup:actpass");
        if (line == "a=sendrecv")
            return QByteArray("a=sendonly");
        if (line.startsWith("o=")) {
            QList<QByteArray> fields = line.split(' ');
            fields[2] = QByteArray::number(fields.at(2).toLongLong() + 1);
            return fields.join(' ');
        }
        return line;
    });
    const Result<QByteArray> held = finish(a.media->renegotiate(reoffer));
    QVERIFY2(held, qPrintable(held.error()));
    QVERIFY(held.value().contains("a=recvonly"));
    QTest::qWait(300);
    const quint64 heldAt = a.stats().packetsSent;
    QTest::qWait(500);
    QVERIFY2(a.stats().packetsSent <= heldAt + 1,
             qPrintable(QStringLiteral("%1 → %2").arg(heldAt).arg(a.stats().packetsSent)));
    QVERIFY(heardTone(a, 1000)); // B still sends
    QVERIFY(a.failures.isEmpty());
    QVERIFY(b.failures.isEmpty());
}

void TestWebRtcCallMedia::iceAgentsAskNoRouterForPorts()
{
    MediaSession a(440);
    MediaSession b(1000);
    QCOMPARE(a.media->iceAgentUsesUpnp(), std::nullopt);
    QVERIFY(connectSessions(a, b));
    QCOMPARE(a.media->iceAgentUsesUpnp(), std::optional<bool>(false));
    QCOMPARE(b.media->iceAgentUsesUpnp(), std::optional<bool>(false));
}

void TestWebRtcCallMedia::farEndDescriptions_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("failure");
    QTest::newRow("Opus and PCMU") << ""
                                   << "opus"
                                   << "";
    QTest::newRow("Opus only") << "no pcmu"
                               << "opus"
                               << "";
    QTest::newRow("PCMU only") << "no opus"
                               << "pcmu"
                               << "";
    QTest::newRow("no audio line") << "video"
                                   << ""
                                   << "The far end's description has no audio";
    QTest::newRow("no common codec") << "g722"
                                     << ""
                                     << "The far end offers no codec in common (Opus or PCMU)";
    QTest::newRow("no fingerprint") << "no fingerprint"
                                    << ""
                                    << "The far end's description has no DTLS fingerprint";
    QTest::newRow("not SDP") << "text"
                             << ""
                             << "The far end's description is not SDP";
}

void TestWebRtcCallMedia::farEndDescriptions()
{
    QFETCH(QString, edit);
    QFETCH(QString, codec);
    QFETCH(QString, failure);
    MediaSession a(440);
    MediaSession b(1000);
    const Result<QByteArray> made = finish(a.media->createOffer());
    QVERIFY2(made, qPrintable(made.error()));
    QByteArray offer = made.value();
    QVERIFY(offer.contains("a=setup:actpass"));
    QVERIFY(offer.contains("a=rtcp-mux"));
    QVERIFY(offer.contains("a=fingerprint:"));
    for (const char *format : {"OPUS/48000/2", "PCMU/8000", "telephone-event/48000", "telephone-event/8000"})
        QVERIFY2(offer.toUpper().contains(QByteArray(format).toUpper()), format);
    QCOMPARE(offer.count("m="), 1);

    if (edit == QLatin1String("no pcmu"))
        offer = without(offer, "PCMU");
    else if (edit == QLatin1String("no opus"))
        offer = without(offer, "OPUS");
    else if (edit == QLatin1String("video"))
        offer.replace("m=audio", "m=video");
    else if (edit == QLatin1String("g722"))
        offer = without(without(offer, "OPUS"), "PCMU").replace("UDP/TLS/RTP/SAVPF", "UDP/TLS/RTP/SAVPF 9");
    else if (edit == QLatin1String("no fingerprint"))
        offer = editSdp(offer, [](const QByteArray &line) -> std::optional<QByteArray> {
            return line.startsWith("a=fingerprint:") ? std::nullopt : std::optional(line);
        });
    else if (edit == QLatin1String("text"))
        offer = "INVITE is not a description\r\n";

    const Result<QByteArray> answer = finish(b.media->createAnswer(offer));
    if (!failure.isEmpty()) {
        QVERIFY(!answer);
        QCOMPARE(answer.error(), failure);
        return;
    }
    QVERIFY2(answer, qPrintable(answer.error()));
    QVERIFY(finish(a.media->applyAnswer(answer.value())));
    QCOMPARE(b.media->codec()->kind == CallSdpCodec::Kind::Opus, codec == QLatin1String("opus"));
    QCOMPARE(a.media->codec()->kind, b.media->codec()->kind);
    QVERIFY(a.media->codec()->telephoneEvent);
    QTRY_COMPARE_WITH_TIMEOUT(b.started, 1, 10000);
    QVERIFY(heardTone(b, 440));
    // A key goes out at the codec's event rate, though the offer had both.
    QVERIFY(finish(a.media->sendDtmf(QLatin1Char('7'))));
    QTRY_COMPARE_WITH_TIMEOUT(b.events, QList<int>{7}, 5000);
    QCOMPARE(a.failures, QStringList());
    QCOMPARE(b.failures, QStringList());
}

void TestWebRtcCallMedia::alteredFingerprintFailsWithoutAudio()
{
    MediaSession a(440);
    MediaSession b(1000);
    const Result<QByteArray> offer = finish(a.media->createOffer());
    QVERIFY(offer);
    const Result<QByteArray> answer = finish(b.media->createAnswer(offer.value()));
    QVERIFY(answer);
    // One octet of B's certificate digest changed.
    const QByteArray altered = editSdp(answer.value(), [](const QByteArray &line) -> std::optional<QByteArray> {
        if (!line.startsWith("a=fingerprint:"))
            return line;
        QByteArray changed = line;
        const qsizetype last = changed.size() - 1;
        changed[last] = changed.at(last) == '0' ? '1' : '0';
        return changed;
    });
    QVERIFY(finish(a.media->applyAnswer(altered)));
    QTRY_COMPARE_WITH_TIMEOUT(a.failures, QStringList{"The far end's DTLS certificate does not match its fingerprint"},
                              10000);
    const QVector<qint16> heard = a.listen(500);
    QVERIFY(heard.isEmpty());
    QCOMPARE(a.started, 0);
}

void TestWebRtcCallMedia::deviceThatDoesNotOpen_data()
{
    QTest::addColumn<QByteArray>("microphone");
    QTest::addColumn<QByteArray>("speaker");
    QTest::newRow("speaker") << QByteArray() << QByteArray("osssink");
    QTest::newRow("microphone") << QByteArray("osssrc") << QByteArray();
}

// A sound device that fails to open once the call is answered fails the
// call, and the media name the device as the reason.
void TestWebRtcCallMedia::deviceThatDoesNotOpen()
{
    QFETCH(QByteArray, microphone);
    QFETCH(QByteArray, speaker);
    for (const QByteArray &factory : {microphone, speaker}) {
        if (GstElementFactory *found = factory.isEmpty() ? nullptr : gst_element_factory_find(factory.constData()))
            gst_object_unref(found);
        else if (!factory.isEmpty())
            QSKIP(qPrintable(factory + " is not installed"));
    }
    const auto missing = [](const QByteArray &factory) {
        return [factory] {
            GstElement *device = gst_element_factory_make(factory.constData(), nullptr);
            g_object_set(device, "device", "/nonexistent/dsp", nullptr);
            return device;
        };
    };
    WebRtcMediaOptions options;
    options.localAddresses = {QStringLiteral("127.0.0.1")};
    options.capture = microphone.isEmpty() ? std::function<GstElement *()>([] {
        GstElement *tone = gst_element_factory_make("audiotestsrc", nullptr);
        g_object_set(tone, "is-live", TRUE, nullptr);
        return tone;
    })
                                           : missing(microphone);
    options.playback = speaker.isEmpty()
                           ? std::function<GstElement *()>([] { return gst_element_factory_make("fakesink", nullptr); })
                           : missing(speaker);
    WebRtcCallMedia a(options);
    QStringList failures;
    connect(&a, &CallMedia::failed, this, [&failures](const QString &reason) { failures.append(reason); });
    MediaSession b(1000);
    QCOMPARE(a.failureReason(), SipCallFailure::Reason::Other);
    const Result<QByteArray> offer = finish(a.createOffer());
    QVERIFY(offer);
    const Result<QByteArray> answer = finish(b.media->createAnswer(offer.value()));
    QVERIFY(answer);
    finish(a.applyAnswer(answer.value()));
    QTRY_VERIFY_WITH_TIMEOUT(!failures.isEmpty(), 10000);
    QCOMPARE(a.failureReason(), SipCallFailure::Reason::NoAudioDevice);
    // Another fault is not taken for a device.
    QCOMPARE(b.media->failureReason(), SipCallFailure::Reason::Other);
}

void TestWebRtcCallMedia::relaysThroughTurn_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("connects");
    QTest::newRow("the user's password") << "p@ss:w/rd" << true;
    QTest::newRow("a wrong password") << "p@ss:w/rx" << false;
}

void TestWebRtcCallMedia::relaysThroughTurn()
{
    QFETCH(QString, password);
    QFETCH(bool, connects);
    if (QStandardPaths::findExecutable(QStringLiteral("turnserver")).isEmpty())
        QSKIP("coturn (turnserver) is not installed");
    TurnServer turn;
    QVERIFY(turn.start(QStringLiteral("u"), QStringLiteral("p@ss:w/rd")));
    WebRtcMediaOptions relayed;
    relayed.iceServers = {
        SipIceServer{QStringLiteral("turn:127.0.0.1:%1?transport=udp").arg(turn.port), QStringLiteral("u"), password}};
    relayed.relayOnly = true;
    MediaSession a(440, relayed);
    MediaSession b(1000);
    const Result<QByteArray> offer = finish(a.media->createOffer());
    if (!connects) {
        QVERIFY(!offer);
        QCOMPARE(offer.error(), QStringLiteral("The TURN server gave the call no relayed address"));
        return;
    }
    QVERIFY2(offer, qPrintable(offer.error()));
    QVERIFY(offer.value().contains(" typ relay"));
    QVERIFY(!offer.value().contains(" typ host"));
    const Result<QByteArray> answer = finish(b.media->createAnswer(offer.value()));
    QVERIFY2(answer, qPrintable(answer.error()));
    QVERIFY(finish(a.media->applyAnswer(answer.value())));
    QTRY_COMPARE_WITH_TIMEOUT(b.started, 1, 10000);
    QVERIFY(heardTone(b, 440));
    QVERIFY(heardTone(a, 1000));
    QCOMPARE(a.stats().localCandidateType, QStringLiteral("relay"));
    QVERIFY(a.failures.isEmpty());
}

void TestWebRtcCallMedia::turnUriEncodesTheCredentials_data()
{
    QTest::addColumn<QString>("urls");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("credential");
    QTest::addColumn<QString>("uri");
    QTest::newRow("reserved characters") << "turn:127.0.0.1:3478"
                                         << "u"
                                         << "p@ss:w/rd"
                                         << "turn://u:p%40ss%3Aw%2Frd@127.0.0.1:3478";
    QTest::newRow("with transport") << "turn:turn.example:3478?transport=tcp"
                                    << "a b"
                                    << "x"
                                    << "turn://a%20b:x@turn.example:3478?transport=tcp";
    QTest::newRow("turns") << "turns:turn.example:5349"
                           << "u"
                           << "p"
                           << "turns://u:p@turn.example:5349";
    QTest::newRow("no credentials") << "turn:turn.example"
                                    << ""
                                    << ""
                                    << "turn://turn.example";
    QTest::newRow("stun") << "stun:stun.example:3478"
                          << "u"
                          << "p"
                          << "";
}

void TestWebRtcCallMedia::turnUriEncodesTheCredentials()
{
    QFETCH(QString, urls);
    QFETCH(QString, user);
    QFETCH(QString, credential);
    QFETCH(QString, uri);
    SipIceServer server{urls, user.isEmpty() ? std::nullopt : std::optional(user),
                        credential.isEmpty() ? std::nullopt : std::optional(credential)};
    const std::optional<QByteArray> made = WebRtcCallMedia::turnUri(server);
    QCOMPARE(made.value_or(QByteArray()), uri.toUtf8());
}

void TestWebRtcCallMedia::descriptionsNameTheirDefaultCandidate_data()
{
    QTest::addColumn<QByteArray>("sdp");
    QTest::addColumn<QByteArray>("mline");
    QTest::addColumn<QByteArray>("connection");
    const QByteArray head = "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n";
    QTest::newRow("first UDP host") << head + "m=audio 9 UDP/TLS/RTP/SAVPF 111 0\r\nc=IN IP4 0.0.0.0\r\n"
                                              "a=candidate:2 1 TCP 1015022591 127.0.0.1 9 typ host tcptype active\r\n"
                                              "a=candidate:1 1 UDP 2015364095 127.0.0.1 50094 typ host\r\n"
                                              "a=candidate:3 1 UDP 2015364000 127.0.0.1 50096 typ host\r\n"
                                    << QByteArray("m=audio 50094 UDP/TLS/RTP/SAVPF 111 0")
                                    << QByteArray("c=IN IP4 127.0.0.1");
    QTest::newRow("relay, no c= line") << head + "m=audio 9 UDP/TLS/RTP/SAVPF 0\r\n"
                                                 "a=candidate:1 1 udp 16777215 10.0.0.7 61000 typ relay\r\n"
                                       << QByteArray("m=audio 61000 UDP/TLS/RTP/SAVPF 0")
                                       << QByteArray("c=IN IP4 10.0.0.7");
    QTest::newRow("IPv6") << head + "m=audio 9 UDP/TLS/RTP/SAVPF 0\r\nc=IN IP4 0.0.0.0\r\n"
                                    "a=candidate:1 1 UDP 2015364095 ::1 40000 typ host\r\n"
                          << QByteArray("m=audio 40000 UDP/TLS/RTP/SAVPF 0") << QByteArray("c=IN IP6 ::1");
    QTest::newRow("only TCP or RTCP candidates: unchanged")
        << head + "m=audio 9 UDP/TLS/RTP/SAVPF 0\r\nc=IN IP4 0.0.0.0\r\n"
                  "a=candidate:2 1 TCP 1015022591 127.0.0.1 9 typ host tcptype active\r\n"
                  "a=candidate:1 2 UDP 2015364095 127.0.0.1 50095 typ host\r\n"
        << QByteArray("m=audio 9 UDP/TLS/RTP/SAVPF 0") << QByteArray("c=IN IP4 0.0.0.0");
}

void TestWebRtcCallMedia::descriptionsNameTheirDefaultCandidate()
{
    QFETCH(QByteArray, sdp);
    QFETCH(QByteArray, mline);
    QFETCH(QByteArray, connection);
    const QList<QByteArray> lines = CallSdp::withDefaultCandidate(sdp).split('\n');
    const auto line = [&](const char *prefix) {
        for (const QByteArray &each : lines) {
            if (each.startsWith(prefix))
                return each.trimmed();
        }
        return QByteArray();
    };
    QCOMPARE(line("m=audio"), mline);
    QCOMPARE(line("c="), connection);
}

QTEST_GUILESS_MAIN(TestWebRtcCallMedia)
#include "test_webrtc_call_media.moc"
