// Starts the real application offscreen and asks it to quit.
#include "support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QTest>

// Starts the built application as a child process, so that what it prints, the libraries it maps
// and its exit status can be checked from outside.
class TestAppSmoke : public QObject {
    Q_OBJECT
private slots:
    void startsShowsWindowAndQuitsCleanly();
};

void TestAppSmoke::startsShowsWindowAndQuitsCleanly()
{
    // Declared before the process and so destroyed after it: a failed check returns early, and
    // QProcess then kills a still running application in its own destructor.
    TemporaryHome home;
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(ORVANE_APP_PATH), {});
    QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));

    QByteArray output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // readAll drains the channel, so the pieces are joined in case the awaited text
            // arrives split. An exit also ends the wait, sparing the full 60 seconds; the next
            // check then fails with the output collected.
            output += app.readAll();
            return output.contains("Orvane started") || app.state() == QProcess::NotRunning;
        },
        60000));
    QVERIFY2(app.state() == QProcess::Running, output.constData());

    // The sign-in screen is painted without the libraries that only charts,
    // audio playback, documents and phone numbers use.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(app.processId()));
    // The kernel lists the mapped libraries here only while the process lives, so this comes
    // before terminate.
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char *library :
         {"libQt6Charts", "libQt6OpenGL", "libQt6Multimedia", "libQt6Pdf", "libphonenumber", "libprotobuf", "libpulse"})
        QVERIFY2(!mapped.contains(library), library);

    // On Unix this sends SIGTERM, whose default action would count as a crash exit; the checks
    // below pass only if the application handles it and returns 0.
    app.terminate();
    QVERIFY(app.waitForFinished(30000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestAppSmoke)
#include "test_app_smoke.moc"
