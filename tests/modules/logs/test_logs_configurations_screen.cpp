// The log settings screen: what it shows, what it stores, and what the log
// writer makes of the stored values at its next start.
#include "log_screen_fixture.h"
#include "modules/logs/logs_configurations_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>

using std::chrono::system_clock;

// Lets the data table hold JSON values of different kinds, such as a boolean, a number or a text,
// in one and the same column.
Q_DECLARE_METATYPE(Json::Value)

class TestLogsConfigurationsScreen : public QObject {
    Q_OBJECT
private slots:
    void init() { _fixture.setUp(); }
    void cleanup() { _fixture.tearDown(); }

    void freshInstallShowsWhatTheWriterUses();
    void storedValuesAreShown_data();
    void storedValuesAreShown();
    void choicesAreStoredAndUsedAtTheNextStart();
    void switchingCleaningOffKeepsTheDays();

private:
    LogsConfigurationsScreen *open();
    static void choose(QComboBox *box, qint64 value);
    // Reads from the store and not from the screen, so it shows what was really saved. A key that
    // was never written gives null.
    static Json::Value stored(const QString &key) { return QCoro::waitFor(HiveService::readData(key)); }

    LogScreenFixture _fixture;
};

// Loading may be over before the spy exists, and its signal would then never come, so loaded() is
// asked first. Otherwise the event loop runs until the signal arrives or 5 seconds have passed.
LogsConfigurationsScreen *TestLogsConfigurationsScreen::open()
{
    auto *screen = new LogsConfigurationsScreen;
    _fixture.navigator->open(screen);
    if (!screen->loaded()) {
        QSignalSpy loaded(screen, &LogsConfigurationsScreen::settingsLoaded);
        loaded.wait(5000);
    }
    return screen;
}

// Picks by the value behind an entry, not by its text or position. setCurrentIndex alone does not
// send activated(), which Qt keeps for choices made by the user, so it is sent by hand.
void TestLogsConfigurationsScreen::choose(QComboBox *box, qint64 value)
{
    const int index = box->findData(value);
    QVERIFY2(index >= 0, qPrintable(QString::number(value)));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void TestLogsConfigurationsScreen::freshInstallShowsWhatTheWriterUses()
{
    LogsConfigurationsScreen *screen = open();
    QVERIFY(screen->loaded());
    auto *clean = screen->findChild<QCheckBox *>(QStringLiteral("autoClean"));
    auto *days = screen->findChild<QComboBox *>(QStringLiteral("retentionDays"));
    auto *size = screen->findChild<QComboBox *>(QStringLiteral("maxFileSizeMB"));
    // The writer cleans nothing unless told to: the switch says so too.
    QVERIFY(!clean->isChecked());
    // The days make sense only with cleaning on, so their section is hidden although the box
    // inside already holds its default of 3.
    QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("retention"))->isVisible());
    QCOMPARE(days->currentData().toLongLong(), 3);
    QCOMPARE(size->currentData().toLongLong(), 5);
    QCOMPARE(days->count(), 4);
    QCOMPARE(size->count(), 4);
    QCOMPARE(size->itemText(0), QStringLiteral("1 Mb"));
    QCOMPARE(days->itemText(3), QStringLiteral("30 Days"));
    // Nothing is stored until a control is used.
    for (const char *key : {"autoClean", "retentionDays", "maxFileSizeMB"})
        QVERIFY(stored(QString::fromLatin1(key)).is_null());
    // A separate writer with its own folder reads the same empty settings, so screen and writer
    // must agree on the default.
    AppLogger writer(_fixture.home->path() + QStringLiteral("/logs"));
    QCoro::waitFor(writer.init());
    QCOMPARE(writer.autoClean(), screen->autoClean());
}

void TestLogsConfigurationsScreen::storedValuesAreShown_data()
{
    QTest::addColumn<Json::Value>("clean");
    QTest::addColumn<Json::Value>("days");
    QTest::addColumn<Json::Value>("size");
    QTest::addColumn<bool>("shownClean");
    QTest::addColumn<qint64>("shownDays");
    QTest::addColumn<qint64>("shownSize");
    QTest::newRow("choices") << Json::Value(true) << Json::Value(30) << Json::Value(10) << true << qint64(30)
                             << qint64(10);
    // 4 days and 20 MB are not among the four entries offered, yet they are usable values and must
    // be shown as stored, not moved to the nearest choice.
    QTest::newRow("outside the choices") << Json::Value(true) << Json::Value(4) << Json::Value(20) << true
                                         << qint64(4) << qint64(20);
    // What the writer would not use is shown as the value it uses instead.
    QTest::newRow("unusable") << Json::Value("yes") << Json::Value("7") << Json::Value(0) << false << qint64(3)
                              << qint64(5);
}

void TestLogsConfigurationsScreen::storedValuesAreShown()
{
    QFETCH(Json::Value, clean);
    QFETCH(Json::Value, days);
    QFETCH(Json::Value, size);
    QFETCH(bool, shownClean);
    QFETCH(qint64, shownDays);
    QFETCH(qint64, shownSize);
    // All three values are written before the screen opens, since it reads them while loading.
    QCoro::waitFor(HiveService::writeData(QStringLiteral("autoClean"), clean));
    QCoro::waitFor(HiveService::writeData(QStringLiteral("retentionDays"), days));
    QCoro::waitFor(HiveService::writeData(QStringLiteral("maxFileSizeMB"), size));
    LogsConfigurationsScreen *screen = open();
    QCOMPARE(screen->findChild<QCheckBox *>(QStringLiteral("autoClean"))->isChecked(), shownClean);
    QCOMPARE(screen->findChild<QWidget *>(QStringLiteral("retention"))->isVisible(), shownClean);
    // In the "unusable" row the text "7" is not taken for the number 7, so the default 3 is shown;
    // in the same way a size of 0 gives 5.
    QCOMPARE(screen->findChild<QComboBox *>(QStringLiteral("retentionDays"))->currentData().toLongLong(), shownDays);
    QCOMPARE(screen->findChild<QComboBox *>(QStringLiteral("maxFileSizeMB"))->currentData().toLongLong(), shownSize);
}

void TestLogsConfigurationsScreen::choicesAreStoredAndUsedAtTheNextStart()
{
    LogsConfigurationsScreen *screen = open();
    screen->findChild<QCheckBox *>(QStringLiteral("autoClean"))->click();
    choose(screen->findChild<QComboBox *>(QStringLiteral("retentionDays")), 1);
    choose(screen->findChild<QComboBox *>(QStringLiteral("maxFileSizeMB")), 1);
    // The size was chosen last, so the test waits for it and then reads the two earlier settings
    // directly.
    QTRY_COMPARE(stored(QStringLiteral("maxFileSizeMB")), Json::Value(1));
    QCOMPARE(stored(QStringLiteral("autoClean")), Json::Value(true));
    QCOMPARE(stored(QStringLiteral("retentionDays")), Json::Value(1));

    // The next start of the writer: a full 1 MB file of today is followed by
    // file 2, and files dated two or more days back are cleaned away.
    const QString folder = _fixture.home->path() + QStringLiteral("/next-start");
    // A fixed day, handed to the writer as its clock below, keeps the file names and the cleaning
    // independent of the day the test runs on.
    const QDate today(2026, 3, 5);
    QVERIFY(QDir().mkpath(folder));
    const auto make = [&](const QDate &date, int n, qint64 bytes) {
        QFile file(folder + QLatin1Char('/') + date.toString(QStringLiteral("yyyy-MM-dd")) +
                   QStringLiteral("_%1.txt").arg(n));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(bytes));
    };
    // Exactly 1048576 bytes, the limit itself: a file that has reached it counts as full, so the
    // next line must go to file 2.
    make(today, 1, 1024 * 1024);
    make(today.addDays(-1), 1, 10);
    // With 1 day of retention the file of 2026-03-04 stays and this one, of 2026-03-03, goes.
    make(today.addDays(-2), 1, 10);
    AppLogger writer(folder, [today] {
        return system_clock::time_point(std::chrono::milliseconds(QDateTime(today, QTime(10, 0)).toMSecsSinceEpoch()));
    });
    // init() is not called here, so this first log() has to bring in the stored settings, clean up
    // and choose the file by itself.
    QVERIFY(QCoro::waitFor(writer.log(QStringLiteral("after the change"))).ok());
    QCOMPARE(writer.sizeLimit(), 1048576);
    QCOMPARE(QCoro::waitFor(writer.getLogFile()), folder + QStringLiteral("/2026-03-05_2.txt"));
    QStringList left = QDir(folder).entryList(QDir::Files);
    left.sort();
    // Both files of today are kept, the full one too: cleaning goes by date and not by size.
    QCOMPARE(left, (QStringList{QStringLiteral("2026-03-04_1.txt"), QStringLiteral("2026-03-05_1.txt"),
                                QStringLiteral("2026-03-05_2.txt")}));
}

// Switches cleaning on, off and on again, and checks that the chosen 7 days survive in the store
// and in the box.
void TestLogsConfigurationsScreen::switchingCleaningOffKeepsTheDays()
{
    LogsConfigurationsScreen *screen = open();
    auto *clean = screen->findChild<QCheckBox *>(QStringLiteral("autoClean"));
    auto *days = screen->findChild<QComboBox *>(QStringLiteral("retentionDays"));
    auto *retention = screen->findChild<QWidget *>(QStringLiteral("retention"));
    clean->click();
    // The section appears only once the click has been handled, so the test waits for it before
    // using the box inside.
    QTRY_VERIFY(retention->isVisible());
    choose(days, 7);
    clean->click();
    QTRY_VERIFY(!retention->isVisible());
    QTRY_COMPARE(stored(QStringLiteral("autoClean")), Json::Value(false));
    // Switching off stores false under its own key and leaves the number of days alone.
    QCOMPARE(stored(QStringLiteral("retentionDays")), Json::Value(7));
    clean->click();
    QTRY_VERIFY(retention->isVisible());
    // Without a kept choice the box would fall back to the default of 3.
    QCOMPARE(days->currentData().toLongLong(), 7);
}

QTEST_MAIN(TestLogsConfigurationsScreen)
#include "test_logs_configurations_screen.moc"
