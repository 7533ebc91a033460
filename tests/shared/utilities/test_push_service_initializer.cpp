/*
 * Runs PushServiceInitializer::initialize() once and checks that it finishes without suspending,
 * logs one notice per service in order, and causes no tap signal.
 */
#include "modules/notification/services/local_notification_service.h"
#include "shared/utilities/push_service_initializer.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QStringList captured;

void capture(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Messages of other categories are dropped, since one stray line would break the exact
    // comparison of the list.
    if (QLatin1String(context.category) == QLatin1String("orvane.notifications"))
        captured.append(message);
}

} // namespace

class TestPushServiceInitializer : public QObject {
    Q_OBJECT
private slots:
    void initializeStartsBothServices();
};

void TestPushServiceInitializer::initializeStartsBothServices()
{
    QSignalSpy tapped(&LocalNotificationService::instance(), &LocalNotificationService::notificationTapped);
    // The handler is needed only around the call: a QCoro task starts running when called, and
    // this one is done when the call returns.
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    QCoro::Task<> initialize = PushServiceInitializer::initialize();
    qInstallMessageHandler(previous);

    // Both desktop services finish at once, each saying what it cannot do.
    QVERIFY(initialize.isReady());
    QCOMPARE(captured, (QStringList{QStringLiteral("🔕 Push Notifications not supported on this platform"),
                                    QStringLiteral("Local notifications are not supported on this platform.")}));

    // Delivers whatever is still queued, so a tap posted for later would be counted too.
    QCoreApplication::processEvents();
    QCOMPARE(tapped.count(), 0);
}

QTEST_GUILESS_MAIN(TestPushServiceInitializer)
#include "test_push_service_initializer.moc"
