// The audio engine as a module: found and loaded by the telephony thread
// when the agent first starts, never before; without it, calls fail with
// the plain reason and the agent still starts.
#include "platform/sip/call_media_module.h"
#include "platform/sip/web_socket_sip_agent.h"

#include "finish_task.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool gstreamerLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libgstreamer-1.0");
}

} // namespace

class TestCallMediaModule : public QObject {
    Q_OBJECT
private slots:
    void loadsOnTheFirstStart();
    void missingModuleFailsCallsPlainly();
};

void TestCallMediaModule::loadsOnTheFirstStart()
{
    QVERIFY(!gstreamerLoaded());
    WebSocketSipAgent agent;
    QVERIFY(!gstreamerLoaded());
    SipAgentSettings settings;
    settings.webSocketUrl = QStringLiteral("ws://127.0.0.1:9/ws");
    settings.uri = QStringLiteral("sip:201@pbx.test");
    settings.authorizationUser = QStringLiteral("201");
    settings.password = QStringLiteral("secret");
    settings.registrarServer = settings.host = QStringLiteral("pbx.test");
    QVERIFY(finish(agent.start(settings)));
    QTRY_VERIFY_WITH_TIMEOUT(gstreamerLoaded(), 10000);
    agent.shutdown();

    const CallMediaFactory factory = CallMediaModule::load({QStringLiteral(ORVANE_MEDIA_DIR)});
    std::unique_ptr<CallMedia> media = factory(SipCallOptions());
    QCOMPARE(media->metaObject()->className(), "WebRtcCallMedia");
    const Result<QByteArray> offer = finish(media->createOffer());
    QVERIFY2(offer, qPrintable(offer.error()));
    QVERIFY(offer.value().contains("a=setup:actpass"));
    media->close();
}

void TestCallMediaModule::missingModuleFailsCallsPlainly()
{
    QTemporaryDir empty;
    const CallMediaFactory factory = CallMediaModule::load({empty.path()});
    std::unique_ptr<CallMedia> media = factory(SipCallOptions());
    const Result<QByteArray> offer = finish(media->createOffer());
    QVERIFY(!offer);
    QCOMPARE(offer.error(), QStringLiteral("Calls need the audio engine, which this build lacks"));
}

QTEST_GUILESS_MAIN(TestCallMediaModule)
#include "test_call_media_module.moc"
