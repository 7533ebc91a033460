// The log viewer: its file list, copying, sharing, the ZIP export and deletion.
#include "log_screen_fixture.h"
#include "modules/logs/log_screen.h"
#include "support/zip_reader.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// Strips the folders and keeps the order, so the expected lists can be written as bare file names.
QStringList names(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths)
        result.append(QFileInfo(path).fileName());
    return result;
}

} // namespace

class TestLogScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filesListedNewestFirstByDateThenNumber();
    void rowsShowNameAndSize();
    void copyTakesTheFirstHundredLines();
    void viewShowsTheFileAndCopiesIt();
    void shareHandsOnTheCurrentFile();
    void exportZipsExactlyTheTickedFiles();
    void exportWithoutTicksIsRefused();
    void exportOfAVanishedFileReportsTheFailure();
    void deletionAsksFirstAndKeepsOtherFiles();

private:
    LogScreen *open();
    QWidget *row(LogScreen *screen, const QString &name) const;
    void tick(LogScreen *screen, const QString &name);
    void press(QWidget *within, const QString &name);

    LogScreenFixture _fixture;
};

void TestLogScreen::init()
{
    _fixture.setUp();
    // The writer's start makes today's first file before the screen looks.
    QCoro::waitFor(AppLogger::instance().init());
}

void TestLogScreen::cleanup()
{
    _fixture.tearDown();
}

// Returns once the navigator has taken the screen. The lines of the current file may arrive later,
// which is why tests wait for loadedLines() with QTRY.
LogScreen *TestLogScreen::open()
{
    auto *screen = new LogScreen;
    _fixture.navigator->open(screen);
    return screen;
}

// A row carries its file's name as its object name. The result is null when the file is not
// listed.
QWidget *TestLogScreen::row(LogScreen *screen, const QString &name) const
{
    return screen->findChild<QWidget *>(name);
}

// Clicks the box and so toggles it: a second call for the same file takes the tick off.
void TestLogScreen::tick(LogScreen *screen, const QString &name)
{
    QWidget *line = row(screen, name);
    QVERIFY2(line, qPrintable(name));
    line->findChild<QCheckBox *>(QStringLiteral("select"))->click();
}

// Searches only below the given widget. Buttons such as "view" and "share" are looked up by row,
// so the caller passes the row to reach the right one.
void TestLogScreen::press(QWidget *within, const QString &name)
{
    auto *button = within->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

void TestLogScreen::filesListedNewestFirstByDateThenNumber()
{
    // Eight files are made but only seven are expected beside today's: debug.md is left out
    // because it does not end in .txt.
    for (const char *name : {"2025-11-03_1.txt", "2025-11-03_2.txt", "2025-11-03_9.txt", "2025-11-03_10.txt",
                             "2025-11-02_11.txt", "2025-12-01_1.txt", "notes.txt", "debug.md"})
        _fixture.makeFile(QString::fromLatin1(name), "x");
    LogScreen *screen = open();
    // Numbers are compared as numbers, so _10 stands before _9, which plain text order would turn
    // round. The date weighs more than the number: 2025-11-02_11 comes after 2025-11-03_1. A name
    // without a date goes last.
    const QStringList expected = {LogScreenFixture::today() + QStringLiteral("_1.txt"),
                                  QStringLiteral("2025-12-01_1.txt"),
                                  QStringLiteral("2025-11-03_10.txt"),
                                  QStringLiteral("2025-11-03_9.txt"),
                                  QStringLiteral("2025-11-03_2.txt"),
                                  QStringLiteral("2025-11-03_1.txt"),
                                  QStringLiteral("2025-11-02_11.txt"),
                                  QStringLiteral("notes.txt")};
    QTRY_COMPARE(names(screen->logFiles()), expected);
    // The rows stand in the same order.
    QStringList shown;
    // The labels are gathered in the order of the widget tree, so this checks the rows themselves
    // and not just the list behind them.
    for (QLabel *label : screen->findChildren<QLabel *>(QStringLiteral("fileName")))
        shown.append(label->text());
    QCOMPARE(shown, expected);
}

void TestLogScreen::rowsShowNameAndSize()
{
    _fixture.makeFile(QStringLiteral("2025-11-03_1.txt"), QByteArray(1536, 'a'));
    LogScreen *screen = open();
    QWidget *line = row(screen, QStringLiteral("2025-11-03_1.txt"));
    QVERIFY(line);
    // 1536 / 1024 = 1.5, shown with two decimals.
    QCOMPARE(line->findChild<QLabel *>(QStringLiteral("fileSize"))->text(), QStringLiteral("1.50 KB"));
    QCOMPARE(LogScreen::sizeText(0), QStringLiteral("0.00 KB"));
    // The unit stays KB however large the file is: 5 * 1024 * 1024 bytes are 5120 KB, not 5 MB.
    QCOMPARE(LogScreen::sizeText(5 * 1024 * 1024), QStringLiteral("5120.00 KB"));
}

void TestLogScreen::copyTakesTheFirstHundredLines()
{
    QStringList lines;
    QByteArray text;
    for (int n = 1; n <= 250; ++n) {
        lines.append(QStringLiteral("line %1").arg(n));
        // Each numbered line is followed by one made of two blanks, so the file has 500 lines of
        // which 250 are expected back: blank lines are dropped on loading.
        text += "line " + QByteArray::number(n) + "\n  \n";
    }
    // Replaces the content of the file which the writer created in init(), so the screen loads
    // this text as today's log.
    _fixture.makeFile(LogScreenFixture::today() + QStringLiteral("_1.txt"), text);
    LogScreen *screen = open();
    // Lines the stores log meanwhile come after these.
    QTRY_VERIFY(screen->loadedLines().size() >= 250);
    QCOMPARE(screen->loadedLines().mid(0, 250), lines);
    press(screen, QStringLiteral("copyLogs"));
    QCOMPARE(QGuiApplication::clipboard()->text(), lines.mid(0, 100).join(QLatin1Char('\n')));
    QCOMPARE(_fixture.messenger->bars.last().text, QStringLiteral("Logs copied to clipboard"));
}

void TestLogScreen::viewShowsTheFileAndCopiesIt()
{
    const QByteArray content = "2025-11-03T10:00:00.000: [INFO] started\n2025-11-03T10:00:01.000: [ERROR] failed\n";
    _fixture.makeFile(QStringLiteral("2025-11-03_1.txt"), content);
    LogScreen *screen = open();
    press(row(screen, QStringLiteral("2025-11-03_1.txt")), QStringLiteral("view"));
    // The dialog is opened within the click, so it is already on top here without waiting.
    QWidget *dialog = _fixture.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("logDialog"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("logTitle"))->text(), QStringLiteral("2025-11-03_1.txt"));
    auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("logText"));
    // The text is shown unchanged, including the line break at its end.
    QCOMPARE(text->toPlainText(), QString::fromUtf8(content));
    QVERIFY(text->isReadOnly());

    press(dialog, QStringLiteral("copyContent"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(content));
    QCOMPARE(_fixture.messenger->bars.last().text, QStringLiteral("Content copied to clipboard"));
    // Copying also closes the dialog, which brings the log screen back to the top.
    QCOMPARE(_fixture.navigator->top(), screen);
}

void TestLogScreen::shareHandsOnTheCurrentFile()
{
    LogScreen *screen = open();
    press(screen, QStringLiteral("shareLogs"));
    QTRY_COMPARE(_fixture.sheet->shared.size(), 1);
    // The button of the screen shares the file the writer is using now, whichever files are
    // listed.
    QCOMPARE(_fixture.sheet->shared[0].path, QCoro::waitFor(AppLogger::instance().getLogFile()));
    QCOMPARE(_fixture.sheet->shared[0].text, QStringLiteral("Logs from my app"));

    _fixture.makeFile(QStringLiteral("2025-11-03_1.txt"), "old");
    QCoro::waitFor(AppLogger::instance().clearLogs()); // keeps only today's new file
    // Written again because clearLogs() has just removed it as a dated file of another day.
    _fixture.makeFile(QStringLiteral("2025-11-03_1.txt"), "old");
    // A second screen is opened so that its list is read after the file was put back.
    LogScreen *again = open();
    press(row(again, QStringLiteral("2025-11-03_1.txt")), QStringLiteral("share"));
    // The recorder still holds the first share, so the one from the row is entry 1.
    QTRY_COMPARE(_fixture.sheet->shared.size(), 2);
    QCOMPARE(_fixture.sheet->shared[1].path, LogScreenFixture::logFolder() + QStringLiteral("/2025-11-03_1.txt"));
    // A share from a row is described by the file's name, while the screen's button uses a fixed
    // text.
    QCOMPARE(_fixture.sheet->shared[1].text, QStringLiteral("2025-11-03_1.txt"));
    QCOMPARE(_fixture.sheet->shared[1].bytes, QByteArray("old"));
}

void TestLogScreen::exportZipsExactlyTheTickedFiles()
{
    _fixture.makeFile(QStringLiteral("2025-11-01_1.txt"), "first day\n");
    _fixture.makeFile(QStringLiteral("2025-11-02_1.txt"), "second day\n");
    _fixture.makeFile(QStringLiteral("2025-11-03_1.txt"), "third day, not ticked\n");
    const QString older = LogScreenFixture::logFolder() + QStringLiteral("/2025-11-01_1.txt");
    // Sets mode 0640, so that the check on the archive entry below has a known value to find.
    QFile::setPermissions(older, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // A stale archive of an earlier export is replaced.
    QFile stale(QDir::tempPath() + QStringLiteral("/selected_logs.zip"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    LogScreen *screen = open();
    tick(screen, QStringLiteral("2025-11-02_1.txt"));
    tick(screen, QStringLiteral("2025-11-01_1.txt"));
    tick(screen, QStringLiteral("2025-11-03_1.txt"));
    tick(screen, QStringLiteral("2025-11-03_1.txt")); // ticked off again
    // The file ticked twice is absent, so only two of the three reach the export.
    QCOMPARE(names(screen->selectedFiles()),
             (QStringList{QStringLiteral("2025-11-02_1.txt"), QStringLiteral("2025-11-01_1.txt")}));

    press(screen, QStringLiteral("downloadAsZip"));
    QTRY_COMPARE(_fixture.sheet->shared.size(), 1);
    const RecordingShareSheet::Shared &shared = _fixture.sheet->shared[0];
    QCOMPARE(QFileInfo(shared.path).fileName(), QStringLiteral("selected_logs.zip"));
    // This is the fixture's own temporary folder, reached through TMPDIR.
    QCOMPARE(QFileInfo(shared.path).path(), QDir::tempPath());
    QCOMPARE(shared.text, QStringLiteral("Selected Logs ZIP"));
    struct stat archive {};
    QCOMPARE(::stat(QFile::encodeName(shared.path).constData(), &archive), 0);
    // The archive must be readable and writable by its owner only. The mask removes the file type
    // bits, which st_mode holds as well.
    QCOMPARE(archive.st_mode & 0777, 0600u);

    // Reads the bytes the recorder took at the moment of sharing, not the file as it is now.
    const ZipContents archived = readZip(shared.bytes);
    QCOMPARE(archived.error, QString());
    const QList<ZipEntry> &entries = archived.entries;
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].name, QStringLiteral("2025-11-02_1.txt"));
    QCOMPARE(entries[0].content, QByteArray("second day\n"));
    QCOMPARE(entries[1].name, QStringLiteral("2025-11-01_1.txt"));
    QCOMPARE(entries[1].content, QByteArray("first day\n"));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(older).constData(), &info), 0);
    // ZIP keeps the time in steps of 2 s.
    const qint64 late = qint64(info.st_mtime) - entries[1].mtime;
    // A file time with an even second is kept exactly and gives 0; an odd one, say 13, is stored
    // as 12 and gives 1. A negative value would mean that the entry is newer than its file.
    QVERIFY2(late >= 0 && late <= 1, qPrintable(QString::number(late)));
    // Compared without a mask, so the entry must carry the file type bits too: 0100640 for a
    // regular file.
    QCOMPARE(entries[1].mode, quint32(info.st_mode));
    QCOMPARE(entries[1].mode & 0777, 0640u);

    // The ticks are gone afterwards.
    QVERIFY(screen->selectedFiles().isEmpty());
    // The boxes are checked besides selectedFiles(), since clearing the list alone would leave
    // ticks on display.
    for (QCheckBox *box : screen->findChildren<QCheckBox *>(QStringLiteral("select")))
        QVERIFY(!box->isChecked());
}

void TestLogScreen::exportWithoutTicksIsRefused()
{
    LogScreen *screen = open();
    press(screen, QStringLiteral("downloadAsZip"));
    // The refusal is reported within the click, so no waiting is needed.
    QCOMPARE(_fixture.messenger->bars.size(), 1);
    QCOMPARE(_fixture.messenger->bars[0].text, QStringLiteral("No files selected"));
    QVERIFY(_fixture.sheet->shared.isEmpty());
    // The temporary folder is new for each test, so an archive found here could only come from
    // this click.
    QVERIFY(!QFile::exists(QDir::tempPath() + QStringLiteral("/selected_logs.zip")));
}

void TestLogScreen::exportOfAVanishedFileReportsTheFailure()
{
    _fixture.makeFile(QStringLiteral("2025-11-01_1.txt"), "gone soon\n");
    LogScreen *screen = open();
    tick(screen, QStringLiteral("2025-11-01_1.txt"));
    // Removed after the screen has listed and ticked it, so the export fails on reading and not
    // for want of a choice.
    QVERIFY(QFile::remove(LogScreenFixture::logFolder() + QStringLiteral("/2025-11-01_1.txt")));
    press(screen, QStringLiteral("downloadAsZip"));
    QCOMPARE(_fixture.messenger->bars.size(), 1);
    // Only the start of the message is fixed; what follows it is left open.
    QVERIFY(_fixture.messenger->bars[0].text.startsWith(QStringLiteral("The ZIP file could not be written")));
    QVERIFY(_fixture.sheet->shared.isEmpty());
    // The tick survives a failed export, while a successful one clears it, so the user can try
    // again with the same choice.
    QCOMPARE(screen->selectedFiles().size(), 1);
}

void TestLogScreen::deletionAsksFirstAndKeepsOtherFiles()
{
    const QString todayFirst = LogScreenFixture::today() + QStringLiteral("_1.txt");
    for (const char *name : {"2025-11-01_1.txt", "2025-11-01_2.txt", "keep.txt", "notes.md"})
        _fixture.makeFile(QString::fromLatin1(name), "content\n");
    // Gives today's file some content, so that a size of 0 at the end proves it was emptied.
    QCoro::waitFor(AppLogger::instance().log(QStringLiteral("today")));
    LogScreen *screen = open();
    QTRY_VERIFY(!screen->loadedLines().isEmpty());

    // Cancelled: nothing goes.
    press(screen, QStringLiteral("clearLogs"));
    QCOMPARE(_fixture.navigator->top()->objectName(), QStringLiteral("clearLogsDialog"));
    press(_fixture.navigator->top(), QStringLiteral("cancelClear"));
    QTRY_COMPARE(_fixture.navigator->top(), screen);
    // The four files made above and today's own.
    QCOMPARE(LogScreenFixture::filesOnDisk().size(), 5);
    QVERIFY(_fixture.messenger->bars.isEmpty());

    press(screen, QStringLiteral("clearLogs"));
    press(_fixture.navigator->top(), QStringLiteral("confirmClear"));
    QTRY_COMPARE(_fixture.messenger->bars.size(), 1);
    QCOMPARE(_fixture.messenger->bars[0].text, QStringLiteral("Logs cleared"));
    // Only the dated files of other days are deleted. Files whose names do not follow the log
    // pattern stay, whatever their ending.
    QCOMPARE(LogScreenFixture::filesOnDisk(),
             (QStringList{todayFirst, QStringLiteral("keep.txt"), QStringLiteral("notes.md")}));
    // Today's file is still there but holds nothing, so the writer has a file to go on with.
    QCOMPARE(QFileInfo(LogScreenFixture::logFolder() + QLatin1Char('/') + todayFirst).size(), 0);
    // notes.md is still on disk but missing here, because the screen lists .txt files only.
    QCOMPARE(names(screen->logFiles()), (QStringList{todayFirst, QStringLiteral("keep.txt")}));
    QVERIFY(screen->loadedLines().isEmpty());
}

QTEST_MAIN(TestLogScreen)
#include "test_log_screen.moc"
