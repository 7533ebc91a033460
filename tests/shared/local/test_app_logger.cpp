/*
 * Drives AppLogger against a temporary home folder and checks the files it leaves: their names,
 * sizes, permissions and exact text. Time comes from a clock function that reads a test-owned
 * value, so a test moves the writer past midnight by assigning to it. The writer picks its file
 * and reads its settings when it starts, so files, settings and time must be in place before its
 * first use. Most tests use a privately held writer; those that involve the log sink or the cache
 * install one as the shared instance, because other code logs through that.
 */
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/log_sink.h"
#include "shared/utilities/error_handler.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using std::chrono::system_clock;

// Json::Value travels through addColumn and QFETCH as a metatype, which the data tables with
// setting columns rely on.
Q_DECLARE_METATYPE(Json::Value)

namespace {

// QDateTime resolves to milliseconds, so microseconds are added separately: 09:04:07.120 with
// micros 7 is 120007 microseconds past the second. Date and time are taken as local time, and the
// expected log lines show the same local time.
system_clock::time_point at(QDate date, QTime time, int micros = 0)
{
    return system_clock::time_point(std::chrono::milliseconds(QDateTime(date, time).toMSecsSinceEpoch()) +
                                    std::chrono::microseconds(micros));
}

// The fixed day that the expected names and lines are written against. Ages count back from it
// across the month end: 10 days back is 2026-02-23.
const QDate today(2026, 3, 5);
const QString todayText = QStringLiteral("2026-03-05");
// 5242880 bytes, the limit expected when maxFileSizeMB is absent or unusable.
constexpr qint64 defaultLimit = 5 * 1024 * 1024;
constexpr qint64 megabyte = 1024 * 1024;

// Builds the log file name of a day before today: dated(3, 2) gives 2026-03-02_2.txt, and dated(0,
// 1) is today's first file.
QString dated(int daysBack, int n)
{
    return today.addDays(-daysBack).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_%1.txt").arg(n);
}

// Runs a task to its end, or gives up after the time without blocking on it.
template <typename T> bool finishes(QCoro::Task<T> task, int timeoutMs = 10000)
{
    // True means that the task ended in time, not that it succeeded: its result is dropped. Where
    // QCoro::waitFor would hang on a task that never ends, this lets the test fail instead.
    bool done = false;
    // The task and the flag are passed as parameters rather than captured. The lambda object is
    // gone after this statement, so captures would dangle once the coroutine resumes, while
    // parameters live in the coroutine's own frame.
    auto watcher = [](QCoro::Task<T> inner, bool &flag) -> QCoro::Task<> {
        co_await inner;
        flag = true;
    }(std::move(task), done);
    // qWaitFor keeps the event loop running while it polls the flag, and that lets the watched
    // coroutine go on.
    return QTest::qWaitFor([&] { return done; }, timeoutMs);
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and, where a _data function
// supplies rows, around each row, so files and settings of one row do not reach the next.
class TestAppLogger : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lineFormat_data();
    void lineFormat();
    void firstLineCreatesFolderAndOwnerOnlyFile();
    void fileChoiceAtStart_data();
    void fileChoiceAtStart();
    void fileChangesOnlyWhenFull();
    void fileOpenedBeforeMidnightKeepsReceivingLines();
    void cleaningAtStart_data();
    void cleaningAtStart();
    void readLogsGivesTodaysFilesInNameOrder();
    void clearLogsLeavesOnlyANewFirstFile();
    void logFileNames_data();
    void logFileNames();
    void queuedLinesKeepTheirOrder();
    void failedWriteIsReturned();
    void firstLineOnAFreshFolderCompletes();
    void noLogFileEverHoldsAStoredToken();

private:
    AppLogger &logger();
    void restart();
    // The folder handed to the writer explicitly. A writer given an empty folder name goes to
    // Documents/logs under the home instead.
    QString folder() const { return _home->path() + QStringLiteral("/logs"); }
    QStringList files() const;
    void makeFile(const QString &name, qint64 size);
    void setting(const QString &key, Json::Value value);

    std::unique_ptr<TemporaryHome> _home;
    std::unique_ptr<AppLogger> _logger;
    // The time the writers see. Their clock function reads this field at each call, so an
    // assignment takes effect at once, without a restart.
    system_clock::time_point _now;
};

void TestAppLogger::init()
{
    // The home comes first because the settings store is pointed at its path.
    _home = std::make_unique<TemporaryHome>();
    QCoro::waitFor(HiveService::resetForTesting(_home->path()));
    _now = at(today, QTime(10, 0));
}

void TestAppLogger::cleanup()
{
    // The writers go before the home is released: their clock reads this object and their files
    // lie in that folder. The store is likewise turned away from the folder first.
    _logger.reset();
    AppLogger::setInstance(nullptr);
    QCoro::waitFor(HiveService::resetForTesting());
    _home.reset();
}

// Creates the writer on first use and returns the same one afterwards. A test can therefore lay
// out files and settings first and still call this freely.
AppLogger &TestAppLogger::logger()
{
    if (!_logger)
        _logger = std::make_unique<AppLogger>(folder(), [this] { return _now; });
    return *_logger;
}

void TestAppLogger::restart()
{
    // Dropping the writer is enough to simulate a restart: the next logger() call creates a new
    // one, which chooses its file again from what is on disk.
    _logger.reset();
}

QStringList TestAppLogger::files() const
{
    // Folders are left out, and the plain text sort gives a fixed order to compare with.
    QStringList names = QDir(folder()).entryList(QDir::Files);
    names.sort();
    return names;
}

void TestAppLogger::makeFile(const QString &name, qint64 size)
{
    // A failed QVERIFY in a helper returns from the helper alone; the test is marked as failed but
    // its caller carries on.
    QVERIFY(QDir().mkpath(folder()));
    QFile file(folder() + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Sets the length without writing any text, which suffices where only name and size matter.
    QVERIFY(file.resize(size));
}

void TestAppLogger::setting(const QString &key, Json::Value value)
{
    QCoro::waitFor(HiveService::writeData(key, std::move(value)));
}

void TestAppLogger::lineFormat_data()
{
    QTest::addColumn<int>("micros");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");
    QTest::newRow("milliseconds only") << 0 << "INFO"
                                       << "Read data for key \"lang\": en"
                                       << "2026-03-05T09:04:07.120: [INFO] Read data for key \"lang\": en\n";
    QTest::newRow("microseconds when not zero") << 7 << "ERROR"
                                                << "boom"
                                                << "2026-03-05T09:04:07.120007: [ERROR] boom\n";
    QTest::newRow("level is free text") << 450 << "IMPORTANT"
                                        << "Cleared all shared preferences"
                                        << "2026-03-05T09:04:07.120450: [IMPORTANT] Cleared all shared preferences\n";
    QTest::newRow("non-ASCII message") << 0 << "WARN"
                                       << "تم التحديث"
                                       << "2026-03-05T09:04:07.120: [WARN] تم التحديث\n";
}

void TestAppLogger::lineFormat()
{
    QFETCH(int, micros);
    QFETCH(QString, level);
    QFETCH(QString, message);
    QFETCH(QString, line);
    _now = at(today, QTime(9, 4, 7, 120), micros);
    QVERIFY(QCoro::waitFor(logger().log(message, level)).ok());
    // Comparing the whole file also proves that nothing was written before or after the line, such
    // as a header.
    QCOMPARE(QString::fromUtf8(readFile(folder() + QStringLiteral("/2026-03-05_1.txt"))), line);
}

void TestAppLogger::firstLineCreatesFolderAndOwnerOnlyFile()
{
    // Built directly, since logger() would pass a folder. The empty name makes the writer fall
    // back to Documents/logs.
    _logger = std::make_unique<AppLogger>(QString(), [this] { return _now; });
    QVERIFY(QCoro::waitFor(_logger->log(QStringLiteral("first"))).ok());
    const QString expected = _home->path() + QStringLiteral("/Documents/logs/2026-03-05_1.txt");
    QCOMPARE(QCoro::waitFor(_logger->getLogFile()), expected);
    QVERIFY(readFile(expected).endsWith(": [INFO] first\n"));
    // Qt reports the current user's rights next to the owner's, hence two flags for each right.
    // Any group or other bit would break the equality.
    QCOMPARE(QFile::permissions(expected),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// A null setting means that it is never stored, which differs from storing 0 or text. The last
// column is the limit the writer should report.
void TestAppLogger::fileChoiceAtStart_data()
{
    QTest::addColumn<QList<qint64>>("sizes"); // today's files 1, 2, ... as they exist at start
    QTest::addColumn<Json::Value>("maxFileSizeMB");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<qint64>("limit");

    QTest::newRow("nothing yet") << QList<qint64>{} << Json::Value() << "2026-03-05_1.txt" << defaultLimit;
    // Full means size at or above the limit: 5242880 bytes move the line to file 2, while 5242879
    // bytes still leave it in file 1.
    QTest::newRow("file 1 exactly at the limit counts as full")
        << QList<qint64>{defaultLimit} << Json::Value() << "2026-03-05_2.txt" << defaultLimit;
    QTest::newRow("file 1 just below the limit")
        << QList<qint64>{defaultLimit - 1} << Json::Value() << "2026-03-05_1.txt" << defaultLimit;
    // File 1 is 40 bytes over and file 2 holds 100 bytes, so the writer goes on in file 2 and does
    // not start a third.
    QTest::newRow("restart continues in file 2")
        << QList<qint64>{defaultLimit + 40, 100} << Json::Value() << "2026-03-05_2.txt" << defaultLimit;
    QTest::newRow("two full files") << QList<qint64>{defaultLimit, defaultLimit} << Json::Value() << "2026-03-05_3.txt"
                                    << defaultLimit;
    QTest::newRow("limit of 1 MB: full") << QList<qint64>{megabyte} << Json::Value(1) << "2026-03-05_2.txt" << megabyte;
    QTest::newRow("limit of 1 MB: below")
        << QList<qint64>{megabyte - 1} << Json::Value(1) << "2026-03-05_1.txt" << megabyte;
    // The 1 MB size makes the fallback visible: if 0 were taken as the limit, file 1 would count
    // as full and the line would go to file 2.
    QTest::newRow("limit of 0 keeps the default")
        << QList<qint64>{megabyte} << Json::Value(0) << "2026-03-05_1.txt" << defaultLimit;
    // Here too, reading the text as 1 MB would make file 1 full; staying in file 1 shows that only
    // the default applied.
    QTest::newRow("limit stored as text keeps the default")
        << QList<qint64>{megabyte} << Json::Value("1") << "2026-03-05_1.txt" << defaultLimit;
}

void TestAppLogger::fileChoiceAtStart()
{
    QFETCH(QList<qint64>, sizes);
    QFETCH(Json::Value, maxFileSizeMB);
    QFETCH(QString, receiver);
    QFETCH(qint64, limit);
    // Index 0 becomes file 1, because file numbers start at 1.
    for (qsizetype i = 0; i < sizes.size(); ++i)
        makeFile(dated(0, int(i + 1)), sizes[i]);
    if (!maxFileSizeMB.is_null())
        setting(QStringLiteral("maxFileSizeMB"), maxFileSizeMB);

    QVERIFY(QCoro::waitFor(logger().log(QStringLiteral("line"))).ok());
    QCOMPARE(logger().sizeLimit(), limit);
    QCOMPARE(QCoro::waitFor(logger().getLogFile()), folder() + QLatin1Char('/') + receiver);
    QVERIFY(readFile(folder() + QLatin1Char('/') + receiver).endsWith(": [INFO] line\n"));
    // Files other than the receiver must keep their exact size, so a line written to the wrong
    // file as well is noticed.
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (dated(0, int(i + 1)) != receiver)
            QCOMPARE(QFileInfo(folder() + QLatin1Char('/') + dated(0, int(i + 1))).size(), sizes[i]);
    }
}

void TestAppLogger::fileChangesOnlyWhenFull()
{
    setting(QStringLiteral("maxFileSizeMB"), 1);
    // Five bytes of room are left. The 52-byte line still goes in whole and takes the file from
    // 1048571 to 1048623 bytes: the size is checked before a line, without counting that line's
    // length. The following line then finds the file full.
    makeFile(dated(0, 1), megabyte - 5);
    QVERIFY(QCoro::waitFor(logger().log(QStringLiteral("goes past the limit"))).ok());
    QCOMPARE(files(), QStringList{dated(0, 1)});
    QVERIFY(QFileInfo(folder() + QLatin1Char('/') + dated(0, 1)).size() > megabyte);

    QVERIFY(QCoro::waitFor(logger().log(QStringLiteral("next"))).ok());
    QCOMPARE(files(), QStringList({dated(0, 1), dated(0, 2)}));
    QVERIFY(readFile(folder() + QLatin1Char('/') + dated(0, 2)).endsWith(": [INFO] next\n"));
}

// The file name comes from the day the file was opened, the time stamp from the moment of the
// line. A running writer therefore puts lines of March 6 into the file of March 5.
void TestAppLogger::fileOpenedBeforeMidnightKeepsReceivingLines()
{
    _now = at(today, QTime(23, 59, 59, 900));
    QVERIFY(QCoro::waitFor(logger().log(QStringLiteral("before"))).ok());
    _now = at(today.addDays(1), QTime(0, 0, 1));
    QVERIFY(QCoro::waitFor(logger().log(QStringLiteral("after"))).ok());
    QCOMPARE(files(), QStringList{dated(0, 1)});
    QCOMPARE(QString::fromUtf8(readFile(folder() + QLatin1Char('/') + dated(0, 1))),
             QStringLiteral("2026-03-05T23:59:59.900: [INFO] before\n2026-03-06T00:00:01.000: [INFO] after\n"));
    // No file of the new day yet.
    QCOMPARE(QCoro::waitFor(logger().readLogs()), QString());

    // A new writer opens the first file of March 6. readLogs adds a newline after each file's
    // content, so one empty file reads as a single newline, unlike the empty string for no file.
    restart();
    QCOMPARE(QCoro::waitFor(logger().readLogs()), QStringLiteral("\n"));
    QCOMPARE(files(), QStringList({dated(0, 1), QStringLiteral("2026-03-06_1.txt")}));
}

// A file goes when its age in days is greater than the retention, which behaves as 3 when not set:
// age 4 is deleted and age 3 stays. Names outside the log pattern stay at any age, such as the
// .log file from 9 days ago.
void TestAppLogger::cleaningAtStart_data()
{
    QTest::addColumn<Json::Value>("autoClean");
    QTest::addColumn<Json::Value>("retentionDays");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QStringList>("kept");

    const QStringList all{dated(10, 1),
                          dated(4, 1),
                          dated(3, 2),
                          dated(1, 1),
                          dated(0, 1),
                          "notes.txt",
                          dated(9, 1).replace(".txt", ".log")};
    QTest::newRow("off by default") << Json::Value() << Json::Value() << QTime(10, 0) << all;
    QTest::newRow("off") << Json::Value(false) << Json::Value() << QTime(10, 0) << all;
    QTest::newRow("on: 4 days deleted, 3 kept, other names kept")
        << Json::Value(true) << Json::Value() << QTime(10, 0)
        << QStringList{dated(3, 2), dated(1, 1), dated(0, 1), "notes.txt", dated(9, 1).replace(".txt", ".log")};
    QTest::newRow("whole days: just after midnight 4 days is still 4")
        << Json::Value(true) << Json::Value() << QTime(0, 0, 0, 1)
        << QStringList{dated(3, 2), dated(1, 1), dated(0, 1), "notes.txt", dated(9, 1).replace(".txt", ".log")};
    // Late in the day, yesterday's file began almost 48 hours ago but still counts as one day old,
    // so a retention of 1 keeps it.
    QTest::newRow("retention of 1") << Json::Value(true) << Json::Value(1) << QTime(23, 59)
                                    << QStringList{dated(1, 1), dated(0, 1), "notes.txt",
                                                   dated(9, 1).replace(".txt", ".log")};
}

void TestAppLogger::cleaningAtStart()
{
    QFETCH(Json::Value, autoClean);
    QFETCH(Json::Value, retentionDays);
    QFETCH(QTime, time);
    QFETCH(QStringList, kept);
    // Today's file is among them with room left, so starting the writer adds no file and the
    // comparison shows the cleaning alone.
    for (const QString &name : {dated(10, 1), dated(4, 1), dated(3, 2), dated(1, 1), dated(0, 1),
                                QStringLiteral("notes.txt"), dated(9, 1).replace(".txt", ".log")})
        makeFile(name, 10);
    QVERIFY(QDir().mkpath(folder() + QLatin1Char('/') + dated(12, 1))); // a folder is not a log file
    if (!autoClean.is_null())
        setting(QStringLiteral("autoClean"), autoClean);
    if (!retentionDays.is_null())
        setting(QStringLiteral("retentionDays"), retentionDays);
    _now = at(today, time);

    // init() alone must do the cleaning; no line is logged here.
    QCoro::waitFor(logger().init());
    // The rows list files by age, whereas files() returns them in text order.
    kept.sort();
    QCOMPARE(files(), kept);
    QVERIFY(QFileInfo(folder() + QLatin1Char('/') + dated(12, 1)).isDir());
}

// The order is that of text, not of numbers: _10 comes before _2 because '1' sorts before '2'.
// Yesterday's log and the unrelated file are left out.
void TestAppLogger::readLogsGivesTodaysFilesInNameOrder()
{
    const QList<QPair<QString, QByteArray>> contents{{dated(0, 1), "one\n"},
                                                     {dated(0, 2), "two\n"},
                                                     {dated(0, 10), "ten\n"},
                                                     {dated(1, 1), "yesterday\n"},
                                                     {"notes.txt", "unrelated"}};
    QVERIFY(QDir().mkpath(folder()));
    for (const auto &[name, bytes] : contents) {
        QFile file(folder() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Each file already ends in a newline and readLogs adds one more, hence the blank line after
    // each part.
    QCOMPARE(QCoro::waitFor(logger().readLogs()), QStringLiteral("one\n\nten\n\ntwo\n\n"));
}

void TestAppLogger::clearLogsLeavesOnlyANewFirstFile()
{
    const QStringList others = {QStringLiteral("notes.md"), QStringLiteral("export.txt"),
                                QStringLiteral("backup_1.txt.bak")};
    for (const QString &name : QStringList{dated(0, 1), dated(0, 2), dated(5, 1)} + others)
        makeFile(name, 10);
    // Logging first makes file 1 the writer's current file, so the clearing has to deal with a
    // file in use.
    QVERIFY(QCoro::waitFor(logger().log(QStringLiteral("before"))).ok());

    // Only the writer's own files go; what else lies in the folder stays.
    QVERIFY(QCoro::waitFor(logger().clearLogs()).ok());
    QStringList expected = others + QStringList{dated(0, 1)};
    expected.sort();
    QCOMPARE(files(), expected);
    // File 1 held 10 bytes and a line before; size 0 shows that it was started anew rather than
    // kept.
    QCOMPARE(QFileInfo(folder() + QLatin1Char('/') + dated(0, 1)).size(), 0);
    // Asked twice, the writer still names its current file.
    QCOMPARE(QCoro::waitFor(logger().getLogFile()), folder() + QLatin1Char('/') + dated(0, 1));
    QCOMPARE(QCoro::waitFor(logger().getLogFile()), folder() + QLatin1Char('/') + dated(0, 1));
    QCOMPARE(QCoro::waitFor(logger().readLogs()), QStringLiteral("\n"));
}

// An invalid QDate marks a name that must be rejected; its number is then not compared.
void TestAppLogger::logFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("number");
    QTest::newRow("first") << QStringLiteral("2026-03-05_1.txt") << QDate(2026, 3, 5) << 1;
    QTest::newRow("tenth") << QStringLiteral("2025-12-31_10.txt") << QDate(2025, 12, 31) << 10;
    QTest::newRow("no number") << QStringLiteral("2026-03-05.txt") << QDate() << 0;
    QTest::newRow("number 0") << QStringLiteral("2026-03-05_0.txt") << QDate() << 0;
    // The shape is right but February has no 30th day, so matching digits alone is not enough.
    QTest::newRow("not a date") << QStringLiteral("2026-02-30_1.txt") << QDate() << 0;
    QTest::newRow("other ending") << QStringLiteral("2026-03-05_1.log") << QDate() << 0;
    QTest::newRow("prefix") << QStringLiteral("old-2026-03-05_1.txt") << QDate() << 0;
    QTest::newRow("suffix") << QStringLiteral("2026-03-05_1a.txt") << QDate() << 0;
}

void TestAppLogger::logFileNames()
{
    QFETCH(QString, name);
    QFETCH(QDate, date);
    QFETCH(int, number);
    // An empty optional is the whole answer for a foreign name, so date and number are read only
    // after the check.
    const std::optional<AppLogger::FileName> parsed = AppLogger::parseFileName(name);
    QCOMPARE(parsed.has_value(), date.isValid());
    if (parsed) {
        QCOMPARE(parsed->date, date);
        QCOMPARE(parsed->number, number);
    }
}

void TestAppLogger::queuedLinesKeepTheirOrder()
{
    // post() only queues and returns nothing to wait for. The later log() call joins the same
    // queue, so waiting for it also brings out the two earlier lines.
    logger().post(QStringLiteral("queued 1"));
    logger().post(QStringLiteral("queued 2"), QStringLiteral("IMPORTANT"));
    QVERIFY(!QFile::exists(folder())); // nothing done while the caller runs
    QVERIFY(QCoro::waitFor(logger().log(QStringLiteral("direct"))).ok());
    logger().post(QStringLiteral("queued 3"));
    // The third queued line has no later log() call behind it, so the test runs the event loop
    // until the line is in the file.
    QTRY_VERIFY(readFile(folder() + QLatin1Char('/') + dated(0, 1)).endsWith("queued 3\n"));
    // The clock stands still, so all four stamps are equal and the order can come only from the
    // queue.
    QCOMPARE(QString::fromUtf8(readFile(folder() + QLatin1Char('/') + dated(0, 1))),
             QStringLiteral("2026-03-05T10:00:00.000: [INFO] queued 1\n"
                            "2026-03-05T10:00:00.000: [IMPORTANT] queued 2\n"
                            "2026-03-05T10:00:00.000: [INFO] direct\n"
                            "2026-03-05T10:00:00.000: [INFO] queued 3\n"));
}

void TestAppLogger::failedWriteIsReturned()
{
    // The log folder's place is taken by a plain file.
    QFile blocker(folder());
    // Opening for writing creates the file, and with a file at that path the log folder cannot be
    // made.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Status status = QCoro::waitFor(logger().log(QStringLiteral("lost")));
    QVERIFY(!status.ok());
    QVERIFY(!status.error().isEmpty());
    QVERIFY(!QCoro::waitFor(logger().clearLogs()).ok());
    // The obstacle must still be a file: neither call may remove it to make room for the folder.
    QCOMPARE(QFileInfo(folder()).isFile(), true);
}

void TestAppLogger::firstLineOnAFreshFolderCompletes()
{
    // The box has never been opened: the writer's settings read opens it,
    // and the opening logs through the sink into the same writer.
    AppLogger::setInstance(std::make_unique<AppLogger>(folder(), [this] { return _now; }));
    AppLogger &writer = AppLogger::instance();
    QSignalSpy initialised(&writer, &AppLogger::initFinished);

    // The time limit matters here: if the box's line were waited for while the settings read is
    // still under way, each would wait for the other and the task would never end.
    QVERIFY(finishes(writer.log(QStringLiteral("first"))));
    QVERIFY(finishes(writer.log(QStringLiteral("second"))));
    // Two log() calls and the box's own line share one start; a second signal would mean that the
    // settings were read again.
    QCOMPARE(initialised.count(), 1);
    QTRY_VERIFY(QString::fromUtf8(readFile(folder() + QLatin1Char('/') + dated(0, 1))).contains("myBox"));

    const QStringList lines =
        QString::fromUtf8(readFile(folder() + QLatin1Char('/') + dated(0, 1))).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    // The box's line was queued while the settings were read, before the
    // first line was formed.
    QVERIFY(lines[0].contains(": [IMPORTANT] Database initialised"));
    QVERIFY(lines[1].endsWith(": [INFO] first"));
    QVERIFY(lines[2].endsWith(": [INFO] second"));
}

// Runs tokens through saving, reading, removing and clearing while the shared writer records it
// all, then searches the log files for their values. A token's key may appear in the log, its
// value may not.
void TestAppLogger::noLogFileEverHoldsAStoredToken()
{
    const QString token = QStringLiteral("7|TOKENx9Qe2hJf0Lw");
    const QString chatToken = QStringLiteral("chat-SESSION-51c0");
    AppLogger::setInstance(std::make_unique<AppLogger>(folder(), [this] { return _now; }));
    CacheHelper::resetForTesting(_home->path() + QStringLiteral("/store"));
    QCoro::waitFor(CacheHelper::init());

    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("token"), Json::fromQString(token))));
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("chat_session_token"), Json::fromQString(chatToken))));
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("name"), "Visible Name")));
    for (int round = 0; round < 50; ++round) {
        // "link" was never saved, so reading a missing key is covered too.
        for (const char *key : {"token", "chat_session_token", "name", "link"})
            CacheHelper::getData(QString::fromLatin1(key));
        if (round % 10 == 0) {
            QCoro::waitFor(HiveService::writeData(QStringLiteral("user"), Json::Object{{"id", round}}));
            QCoro::waitFor(ErrorHandler(&AppLogger::instance()).report(ErrorHandler::Failure::TrayMenu, "no tray"));
            LogSink::write(QStringLiteral("sink line %1").arg(round));
        }
    }
    QVERIFY(QCoro::waitFor(CacheHelper::removeArrayData({"id", "name", "token", "email", "image", "phone"})));
    // Saved again after its removal, so that clearData() also meets a stored token.
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("token"), Json::fromQString(token))));
    QVERIFY(QCoro::waitFor(CacheHelper::clearData()));
    QCoro::waitFor(HiveService::deleteAllData());
    QCoro::waitFor(AppLogger::instance().readLogs()); // every queued line written

    QByteArray all;
    int logFiles = 0;
    for (QDirIterator it(folder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        all += readFile(it.next());
        ++logFiles;
    }
    // These positive checks give the later ones their meaning: in an empty or missing log, no
    // token would be found either.
    QVERIFY(logFiles > 0);
    QVERIFY(all.contains("Read data for key \"name\": Visible Name"));
    QVERIFY(all.contains("Read data for key \"token\""));
    QVERIFY(all.contains("sink line 40"));
    QVERIFY(!all.contains(token.toUtf8()));
    // Looks for the token without its leading number and bar, so a log that cuts off just that
    // part fails as well.
    QVERIFY(!all.contains("TOKENx9Qe2hJf0Lw"));
    QVERIFY(!all.contains(chatToken.toUtf8()));
    // cleanup() does not touch CacheHelper, so its store is reset here, before the home folder
    // goes.
    CacheHelper::resetForTesting();
}

// A core application without a GUI is enough: the tests need an event loop for coroutines and
// queued lines, but no windows.
QTEST_GUILESS_MAIN(TestAppLogger)

#include "test_app_logger.moc"
