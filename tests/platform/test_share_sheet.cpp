// The desktop share step: a save dialog, then an owner-only copy of the file.
#include "platform/share_sheet.h"
#include "support/recorders.h"
#include "support/test_support.h"

#include <QApplication>
#include <QCoroTask>
#include <QFile>
#include <QFileDialog>
#include <QTest>

#include <sys/stat.h>

#include <memory>

namespace {

// The file object closes, and so flushes, when the helper returns, so the bytes are on disk for
// the next step.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Keeps only the nine permission bits. A file that cannot be looked up gives 0, so a missing copy
// fails a comparison with 0600 as well.
unsigned modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0u;
}

// Shares the file and raises the flag once the share step is done.
QCoro::Task<> shareAndMark(QString source, QString text, QWidget *context, bool &done)
{
    // The coroutine starts at the call and runs on when the caller drops the returned task, so a
    // test starts it and then waits for the flag. The flag is a reference to the test's own
    // variable and has to outlive the share step.
    co_await ShareSheet::instance().shareFile(source, text, context);
    done = true;
}

QFileDialog *openDialog()
{
    // Closed dialogs may linger until they are deleted, so only a visible one counts. Null means
    // none is up yet, which lets a test poll.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestShareSheet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void saveCopyReplacesTheTargetOwnerOnly();
    void saveCopyOfAMissingFileFails();
    void chosenPlaceGetsTheCopy();
    void cancelledDialogWritesNothing();
    void failedSaveIsShown();

private:
    std::unique_ptr<TemporaryHome> _home;
    std::unique_ptr<RecordingMessenger> _messenger;
    std::unique_ptr<QWidget> _window;
    QString _source;
};

void TestShareSheet::init()
{
    _home = std::make_unique<TemporaryHome>();
    _messenger = std::make_unique<RecordingMessenger>();
    Messenger::setApplication(_messenger.get());
    _window = std::make_unique<QWidget>();
    _window->resize(800, 600);
    _window->show();
    _source = _home->path() + QStringLiteral("/2026-03-05_1.txt");
    write(_source, "line one\nline two\n");
}

void TestShareSheet::cleanup()
{
    // The window goes first, while the messenger is still registered. The messenger is then taken
    // out before it is destroyed, as only a raw pointer was handed over.
    _window.reset();
    Messenger::setApplication(nullptr);
    _messenger.reset();
    _home.reset();
}

void TestShareSheet::saveCopyReplacesTheTargetOwnerOnly()
{
    const QString target = _home->path() + QStringLiteral("/copy.txt");
    // The old text has 44 bytes and the source 18, so writing over it without truncating would
    // leave 26 old bytes at the end.
    write(target, "an older, longer file that is replaced whole");
    // This makes the mode 0604. The check for 0600 below therefore fails if the copy keeps the
    // permissions of the file it replaces.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QVERIFY(ShareSheet::saveCopy(_source, target).ok());
    QCOMPARE(readFile(target), QByteArray("line one\nline two\n"));
    QCOMPARE(modeOf(target), 0600u);
}

void TestShareSheet::saveCopyOfAMissingFileFails()
{
    const QString target = _home->path() + QStringLiteral("/copy.txt");
    const Status status = ShareSheet::saveCopy(_home->path() + QStringLiteral("/none.txt"), target);
    QVERIFY(!status.ok());
    QVERIFY(!QFile::exists(target));
}

void TestShareSheet::chosenPlaceGetsTheCopy()
{
    const QString target = _home->path() + QStringLiteral("/exported.txt");
    bool done = false;
    shareAndMark(_source, QStringLiteral("Logs from my app"), _window.get(), done);
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog()) != nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Logs from my app"));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->selectFile(target);
    // QFileDialog makes accept protected while QDialog has it public, so the call goes through the
    // base. It is virtual and still runs the file dialog's own version.
    static_cast<QDialog *>(dialog)->accept();
    QTRY_VERIFY(done);
    QCOMPARE(readFile(target), QByteArray("line one\nline two\n"));
    QCOMPARE(modeOf(target), 0600u);
    QVERIFY(_messenger->bars.isEmpty());
}

void TestShareSheet::cancelledDialogWritesNothing()
{
    bool done = false;
    shareAndMark(_source, QStringLiteral("Selected Logs ZIP"), _window.get(), done);
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog()) != nullptr);
    // A name is chosen before the reject, so a share step that ignored the dialog's result would
    // leave this file behind.
    dialog->selectFile(_home->path() + QStringLiteral("/never.txt"));
    dialog->reject();
    QTRY_VERIFY(done);
    QVERIFY(!QFile::exists(_home->path() + QStringLiteral("/never.txt")));

    // The dialog goes with its window: the share step ends too.
    done = false;
    // The flag is still true from the first round, and the wait at the end would pass at once
    // without this reset.
    shareAndMark(_source, QStringLiteral("Selected Logs ZIP"), _window.get(), done);
    QTRY_VERIFY(openDialog() != nullptr);
    _window.reset();
    QTRY_VERIFY(done);
}

void TestShareSheet::failedSaveIsShown()
{
    bool done = false;
    shareAndMark(_source, QStringLiteral("Logs from my app"), _window.get(), done);
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog()) != nullptr);
    // The source vanishes while the dialog is open, so the failure comes from the copy after a
    // place was chosen.
    QFile::remove(_source);
    dialog->selectFile(_home->path() + QStringLiteral("/exported.txt"));
    static_cast<QDialog *>(dialog)->accept();
    QTRY_VERIFY(done);
    QCOMPARE(_messenger->bars.size(), 1);
    // Only the fixed start of the message is compared; what follows the colon is left open.
    QVERIFY(_messenger->bars[0].text.startsWith(QStringLiteral("The file could not be saved: ")));
    QVERIFY(!QFile::exists(_home->path() + QStringLiteral("/exported.txt")));
}

QTEST_MAIN(TestShareSheet)
#include "test_share_sheet.moc"
