// The camera's viewfinder dialog driven with frames fed into its video
// sink, as a camera would: the photo is the frame shown when "Take photo" is
// pressed, written as an owner-only JPEG into the client's temporary folder;
// cancelling takes nothing; a photo that cannot be written is an error.
#include "platform/audio/camera_viewfinder.h"
#include "shared/utilities/document_download.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <sys/stat.h>

#include <cstring>
#include <memory>

namespace {

// A frame of one colour, laid out as a camera's BGRX frame.
QVideoFrame cameraFrame(const QColor &colour, QSize size = QSize(64, 48))
{
    // RGB32 stores blue, green, red and a filler byte in that order on a little-endian machine,
    // which is the BGRX layout, so whole rows can be copied without conversion.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRX8888));
    // A helper outside the test class cannot fail a test with a return value of its own, so it
    // ends the program instead.
    if (!frame.map(QVideoFrame::WriteOnly))
        qFatal("cannot map a video frame");
    // Copied row by row because a frame's rows may be padded: for 64 pixels, 256 bytes are copied
    // while the step to the next row is bytesPerLine.
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), picture.constScanLine(y), size.width() * 4);
    // The frame must be unmapped before the sink can use the written pixels.
    frame.unmap();
    return frame;
}

// Turns the shared outcome into a task that QCoro::waitFor can run. The outcome is taken by value,
// so the coroutine holds its own handle; the target must live until the task has finished.
QCoro::Task<> awaitInto(BoxAwait::Shared<CameraViewfinder::Outcome> outcome, CameraViewfinder::Outcome *into)
{
    *into = co_await outcome;
}

// Runs the event loop until the viewfinder has ended.
CameraViewfinder::Outcome waitFor(const BoxAwait::Shared<CameraViewfinder::Outcome> &outcome)
{
    // A starting value that is replaced by the real outcome; its text would show that none was
    // stored.
    CameraViewfinder::Outcome ended = Error{QStringLiteral("never ended")};
    QCoro::waitFor(awaitInto(outcome, &ended));
    return ended;
}

// Returns the permission bits without the file type, so a file only its owner may read and write
// gives 0600. A failing stat gives -1, which matches no mode.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Accepts a difference of up to 11 per channel: for a blue of 220, values from 209 to 231 pass.
bool near(const QColor &a, const QColor &b)
{
    // JPEG keeps a flat colour within a few steps.
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
}

} // namespace

class TestCameraViewfinder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void photoIsTheFrameShownWhenPressed();
    void cancelTakesNothing_data();
    void cancelTakesNothing();
    void unwritablePhotoIsAnError();

private:
    // A viewfinder without a camera, open over the window.
    CameraViewfinder *openViewfinder();
    QStringList captures() const;

    std::unique_ptr<TemporaryHome> _home;
    std::unique_ptr<QTemporaryDir> _temporary;
    std::unique_ptr<QWidget> _window;
};

void TestCameraViewfinder::init()
{
    _home = std::make_unique<TemporaryHome>();
    _temporary = std::make_unique<QTemporaryDir>();
    // Sends the client's captures into this test's own folder, so they can be listed and vanish
    // with it.
    DocumentDownload::setFoldersForTesting(DocumentDownload::Folders{_temporary->path(), std::nullopt});
    _window = std::make_unique<QWidget>();
    _window->resize(800, 600);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestCameraViewfinder::cleanup()
{
    // The window goes first and takes a viewfinder still open with it. The event loop then settles
    // before the folder setting and the folders themselves are withdrawn.
    _window.reset();
    settleEventLoop();
    DocumentDownload::setFoldersForTesting(std::nullopt);
    _temporary.reset();
    _home.reset();
}

CameraViewfinder *TestCameraViewfinder::openViewfinder()
{
    // The window is the parent and owns the viewfinder. Callers keep a QPointer, because the
    // dialog deletes itself some time after it ends.
    auto *viewfinder = new CameraViewfinder({}, CameraCapture::Mode::Photo, _window.get());
    // Shows the dialog and returns at once, so the test can go on feeding frames and pressing
    // buttons.
    viewfinder->open();
    return viewfinder;
}

QStringList TestCameraViewfinder::captures() const
{
    const Result<QString> folder = DocumentDownload::folder();
    // A folder that cannot be had counts as no captures.
    return folder ? QDir(folder.value()).entryList(QDir::Files) : QStringList();
}

void TestCameraViewfinder::photoIsTheFrameShownWhenPressed()
{
    const QPointer<CameraViewfinder> viewfinder(openViewfinder());
    QVERIFY(QTest::qWaitForWindowExposed(viewfinder.data()));
    QVERIFY(viewfinder->isModal());
    QPushButton *take = viewfinder->captureButton();
    QCOMPARE(take->text(), QStringLiteral("Take photo"));
    QCOMPARE(viewfinder->findChild<QPushButton *>(QStringLiteral("cancel"))->text(), QStringLiteral("Cancel"));
    // One camera or none: no chooser.
    QVERIFY(!viewfinder->findChild<QWidget *>(QStringLiteral("cameraChooser")));
    // Nothing shown yet, nothing to take; an empty frame takes it away again.
    QVERIFY(!take->isEnabled());
    viewfinder->videoSink()->setVideoFrame(cameraFrame(Qt::red));
    QVERIFY(take->isEnabled());
    viewfinder->videoSink()->setVideoFrame(QVideoFrame());
    QVERIFY(!take->isEnabled());

    // Red comes first and is then replaced by a blue frame of another size, so both the colour and
    // the 96 by 64 size prove that the latest frame was taken.
    viewfinder->videoSink()->setVideoFrame(cameraFrame(Qt::red));
    const QColor shown(20, 90, 220);
    viewfinder->videoSink()->setVideoFrame(cameraFrame(shown, QSize(96, 64)));
    // Fetched before the click, since the viewfinder may be gone by the time the outcome is read.
    const BoxAwait::Shared<CameraViewfinder::Outcome> outcome = viewfinder->outcome();
    QTest::mouseClick(take, Qt::LeftButton);
    const CameraViewfinder::Outcome taken = waitFor(outcome);
    QVERIFY2(taken.ok(), qPrintable(taken.error()));
    // Success has two forms: a path when a photo was taken, and no value when the user cancelled.
    QVERIFY(taken.value());
    QTRY_VERIFY(!viewfinder);

    const QString path = *taken.value();
    const QFileInfo file(path);
    QCOMPARE(file.absolutePath(), QFileInfo(DocumentDownload::folder().value()).absoluteFilePath());
    QVERIFY(file.absolutePath().startsWith(QFileInfo(_temporary->path()).absoluteFilePath() + QLatin1Char('/')));
    QCOMPARE(file.suffix(), QStringLiteral("jpg"));
    QCOMPARE(modeOf(path), 0600);
    // The folder is closed to others as well, so not even the names of the photos can be listed.
    QCOMPARE(modeOf(file.absolutePath()), 0700);
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage photo = reader.read();
    QCOMPARE(photo.size(), QSize(96, 64));
    // Samples the middle of the 96 by 64 picture.
    QVERIFY2(near(photo.pixelColor(48, 32), shown), qPrintable(photo.pixelColor(48, 32).name()));
    QCOMPARE(captures(), QStringList{file.fileName()});
}

void TestCameraViewfinder::cancelTakesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("its window closed") << "window";
}

void TestCameraViewfinder::cancelTakesNothing()
{
    QFETCH(QString, how);
    const QPointer<CameraViewfinder> viewfinder(openViewfinder());
    QVERIFY(QTest::qWaitForWindowExposed(viewfinder.data()));
    // With a frame shown, a photo could have been taken, so the empty folder below is the result
    // of cancelling.
    viewfinder->videoSink()->setVideoFrame(cameraFrame(Qt::green));
    const BoxAwait::Shared<CameraViewfinder::Outcome> outcome = viewfinder->outcome();
    // In the last case the parent window is destroyed and its child dialog with it; the outcome
    // must still be completed, or the wait below would not end.
    if (how == QLatin1String("cancel"))
        QTest::mouseClick(viewfinder->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(viewfinder.data(), Qt::Key_Escape);
    else
        _window.reset();
    const CameraViewfinder::Outcome cancelled = waitFor(outcome);
    // Cancelling is a success without a value, not an error.
    QVERIFY2(cancelled.ok(), qPrintable(cancelled.error()));
    QVERIFY(!cancelled.value());
    QTRY_VERIFY(!viewfinder);
    QVERIFY(captures().isEmpty());
}

void TestCameraViewfinder::unwritablePhotoIsAnError()
{
    // A file stands where the temporary folder should be: the capture folder cannot be made.
    const QString blocked = _temporary->filePath(QStringLiteral("not-a-folder"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Replaces the folder set in init; cleanup withdraws it again.
    DocumentDownload::setFoldersForTesting(DocumentDownload::Folders{blocked, std::nullopt});

    const QPointer<CameraViewfinder> viewfinder(openViewfinder());
    QVERIFY(QTest::qWaitForWindowExposed(viewfinder.data()));
    viewfinder->videoSink()->setVideoFrame(cameraFrame(Qt::blue));
    const BoxAwait::Shared<CameraViewfinder::Outcome> outcome = viewfinder->outcome();
    QTest::mouseClick(viewfinder->captureButton(), Qt::LeftButton);
    const CameraViewfinder::Outcome failed = waitFor(outcome);
    QVERIFY(!failed.ok());
    // Only the beginning is compared, because the rest of the message depends on the temporary
    // path.
    QVERIFY2(failed.error().startsWith(QStringLiteral("cannot create the folder ")), qPrintable(failed.error()));
    QTRY_VERIFY(!viewfinder);
    // The blocking file is still the only entry, so the failed attempt left nothing behind.
    QCOMPARE(QDir(_temporary->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("not-a-folder")});
}

QTEST_MAIN(TestCameraViewfinder)

#include "test_camera_viewfinder.moc"
