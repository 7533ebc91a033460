/*
 * Checks the lines that ErrorHandler writes through AppLogger: one tagged warning per failure
 * kind, a warning with a free text and tag, and a fixed information line. init() gives each test a
 * temporary home, a silenced log sink and a logger whose clock stands still. The tests then
 * compare the complete log file with the expected text, so a surplus line fails as well as a wrong
 * one. cleanup() undoes the set-up in reverse order.
 */
#include "shared/local/app_logger.h"
#include "shared/local/hive_service.h"
#include "shared/local/log_sink.h"
#include "shared/utilities/error_handler.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QTest>

#include <chrono>
#include <memory>

using Failure = ErrorHandler::Failure;
// The data table has a column of this type, and QTest can store and fetch only types known to the
// meta-type system.
Q_DECLARE_METATYPE(Failure)

class TestErrorHandler : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void failuresAreWarnedUnderTheirTags_data();
    void failuresAreWarnedUnderTheirTags();
    void infoLine();

private:
    QString written();

    std::unique_ptr<TemporaryHome> _home;
    std::unique_ptr<AppLogger> _logger;
    LogSink::Handler _savedSink;
};

void TestErrorHandler::init()
{
    _home = std::make_unique<TemporaryHome>();
    // The box's own lines are not under test here.
    _savedSink = LogSink::setHandler([](const QString &, const QString &) {});
    QCoro::waitFor(HiveService::resetForTesting(_home->path()));
    // Clock fixed at a time with microseconds, for a known line.
    const auto at = std::chrono::system_clock::time_point(
        std::chrono::milliseconds(QDateTime(QDate(2026, 3, 5), QTime(9, 4, 7, 123)).toMSecsSinceEpoch()) +
        std::chrono::microseconds(45));
    // The clock captures the time by value, because the logger calls it after init() has returned.
    _logger = std::make_unique<AppLogger>(_home->path() + QStringLiteral("/logs"), [at] { return at; });
}

void TestErrorHandler::cleanup()
{
    // The logger goes before the home, since its log directory lies inside it.
    _logger.reset();
    QCoro::waitFor(HiveService::resetForTesting());
    LogSink::setHandler(_savedSink);
    _home.reset();
}

QString TestErrorHandler::written()
{
    return QString::fromUtf8(readFile(QCoro::waitFor(_logger->getLogFile())));
}

void TestErrorHandler::failuresAreWarnedUnderTheirTags_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("line");
    QTest::newRow("tray set-up") << Failure::TraySetup << "TraySetup: Error setting up tray manager: boom";
    QTest::newRow("notification navigation")
        << Failure::NotificationNavigation << "NotificationNavigation: Error handling notification navigation: boom";
    QTest::newRow("exit") << Failure::AppExit << "AppExit: Error exiting application: boom";
    QTest::newRow("tray menu") << Failure::TrayMenu << "TrayMenu: Error showing tray menu: boom";
    QTest::newRow("window") << Failure::WindowManager << "WindowManager: Error showing window: boom";
    QTest::newRow("tray tooltip") << Failure::TrayNotification << "TrayNotification: Error updating tray tooltip: boom";
}

void TestErrorHandler::failuresAreWarnedUnderTheirTags()
{
    QFETCH(Failure, failure);
    QFETCH(QString, line);
    ErrorHandler reporter(_logger.get());
    QVERIFY(QCoro::waitFor(reporter.report(failure, QStringLiteral("boom"))).ok());
    // 123 milliseconds plus 45 microseconds print as .123045, so the microseconds are padded to
    // six digits.
    QCOMPARE(written(), "2026-03-05T09:04:07.123045: [WARN] " + line + "\n");
}

void TestErrorHandler::infoLine()
{
    ErrorHandler reporter(_logger.get());
    QVERIFY(QCoro::waitFor(reporter.logWarning(QStringLiteral("plain message"), QStringLiteral("TraySetup"))).ok());
    QVERIFY(QCoro::waitFor(reporter.logInfo()).ok());
    // Both lines stand in call order, which shows that the second write appends.
    QCOMPARE(written(),
             QStringLiteral("2026-03-05T09:04:07.123045: [WARN] TraySetup: plain message\n"
                            "2026-03-05T09:04:07.123045: [INFO] AppInit: User token exists, loading home screen\n"));
}

QTEST_GUILESS_MAIN(TestErrorHandler)

#include "test_error_handler.moc"
