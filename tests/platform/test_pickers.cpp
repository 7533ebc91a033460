// The file picker and the camera: the desktop dialog, the desktop camera on
// a machine without one, and the recording stand-ins the screens' tests use.
#include "platform/account_screens.h"
#include "support/picker_fakes.h"
#include "support/test_support.h"

#include <QApplication>
#include <QCoroTask>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <memory>

// These types fill columns of the tables below, so Qt's meta-type system has to know them.
Q_DECLARE_METATYPE(FilePicker::Kind)
Q_DECLARE_METATYPE(QFileDialog::FileMode)
Q_DECLARE_METATYPE(CameraCapture::Mode)
Q_DECLARE_METATYPE(std::optional<QStringList>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// An empty files value can mean a cancelled pick or one that is still running; done tells the two
// apart.
struct Picked {
    bool done = false;
    std::optional<QStringList> files;
};

// Starts a pick; the answer lands in the outcome once the picker ends.
QCoro::Task<> pickInto(FilePicker::Request request, QPointer<QObject> context, std::shared_ptr<Picked> outcome)
{
    // The coroutine runs on after its caller has returned, so its parameters are taken by value.
    // The shared outcome stays valid even if the test has already dropped its own pointer. done is
    // set last, so whoever sees it true can read files.
    outcome->files = co_await FilePicker::instance().pick(request, context);
    outcome->done = true;
}

// A dialog with a parent is still a top-level widget, so it is found here. Hidden ones are passed
// over, so a closed dialog that is not yet deleted does not count as open.
QFileDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Linux lists the files mapped into the process here, so a loaded library shows up by name. False
// can also mean that the list could not be opened.
bool mappedLibrary(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Creates the file empty, or empties one that exists, and hands the path back so that calls can be
// nested. A failure ends the whole run, as the tests could not go on without the file.
QString touch(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// What the camera of the run answers.
Result<std::optional<QString>> capture(CameraCapture::Mode mode, QPointer<QObject> context)
{
    // Holds an error until the coroutine has assigned the real answer.
    Result<std::optional<QString>> captured = Error{};
    // waitFor runs the event loop until the task has ended, so the lambda can safely refer to the
    // locals of this function.
    QCoro::waitFor([&]() -> QCoro::Task<> { captured = co_await CameraCapture::instance().capture(mode, context); }());
    return captured;
}

FilePicker::Request request(FilePicker::Kind kind, QStringList extensions, bool multiple)
{
    FilePicker::Request asked;
    asked.kind = kind;
    asked.extensions = std::move(extensions);
    asked.multiple = multiple;
    return asked;
}

} // namespace

class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void desktopDialogOpensWithoutBlocking_data();
    void desktopDialogOpensWithoutBlocking();
    void chosenFilesAreAnsweredInOrder();
    void cancelledOrVanishedDialogAnswersNothing();
    void goneContextOpensNothing();
    void desktopCameraRefusesEveryCapture_data();
    void desktopCameraRefusesEveryCapture();
    void fakesRecordWhatWasAsked();
    void profilePictureGoesThroughThePicker_data();
    void profilePictureGoesThroughThePicker();

private:
    std::unique_ptr<TemporaryHome> _home;
    std::unique_ptr<QWidget> _window;
};

void TestPickers::init()
{
    _home = std::make_unique<TemporaryHome>();
    _window = std::make_unique<QWidget>();
    _window->resize(800, 600);
    _window->show();
    // The pickers' dialogs belong to this window, so it must really be on screen before a test
    // opens one.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestPickers::cleanup()
{
    // Takes any dialog still open on it along, and does nothing if a test has already destroyed
    // the window. Pending events are then handled before the temporary folder goes.
    _window.reset();
    settleEventLoop();
    _home.reset();
}

void TestPickers::desktopDialogOpensWithoutBlocking_data()
{
    QTest::addColumn<FilePicker::Kind>("kind");
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QFileDialog::FileMode>("mode");
    QTest::addColumn<QStringList>("filters");

    using Kind = FilePicker::Kind;
    // No extensions means the usual list of the kind, here the image types. A single pick goes
    // with ExistingFile, a multiple one with ExistingFiles.
    QTest::newRow("one image") << Kind::Images << QStringList() << false << QFileDialog::ExistingFile
                               << QStringList{"Images (*.bmp *.gif *.jpeg *.jpg *.png)"};
    QTest::newRow("several videos") << Kind::Videos << QStringList() << true << QFileDialog::ExistingFiles
                                    << QStringList{"Videos (*.mp4 *.avi *.mkv *.mov *.webm)"};
    // Given extensions replace the usual list and keep its order, while the kind still supplies
    // the label.
    QTest::newRow("documents by extension") << Kind::Documents << QStringList{"pdf", "docx"} << true
                                            << QFileDialog::ExistingFiles << QStringList{"Documents (*.pdf *.docx)"};
    QTest::newRow("usual documents") << Kind::Documents << QStringList() << false << QFileDialog::ExistingFile
                                     << QStringList{"Documents (*.pdf *.doc *.docx *.xls *.xlsx *.ppt *.pptx)"};
    QTest::newRow("any file") << Kind::Any << QStringList() << true << QFileDialog::ExistingFiles
                              << QStringList{"All Files (*)"};
    // With extensions given, even this kind is restricted: the filter is Files (*.csv) and no
    // longer All Files (*).
    QTest::newRow("any kind, given extensions")
        << Kind::Any << QStringList{"csv"} << false << QFileDialog::ExistingFile << QStringList{"Files (*.csv)"};
}

void TestPickers::desktopDialogOpensWithoutBlocking()
{
    QFETCH(FilePicker::Kind, kind);
    QFETCH(QStringList, extensions);
    QFETCH(bool, multiple);

    auto outcome = std::make_shared<Picked>();
    // A child and not the window itself, so the parent check below shows that the picker goes from
    // the context up to its window.
    QWidget *context = new QWidget(_window.get());
    // The returned task is dropped; the coroutine goes on by itself and reports through the
    // outcome.
    pickInto(request(kind, extensions, multiple), context, outcome);
    // The call came back with the dialog up: it runs in the application's event loop.
    QFileDialog *dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY(!outcome->done);
    // Only Qt's own dialog is made of widgets that these tests can find and operate.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->parentWidget(), _window.get());
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QTEST(dialog->fileMode(), "mode");
    QTEST(dialog->nameFilters(), "filters");
    dialog->reject();
    QTRY_VERIFY(outcome->done);
    // Cancelling gives no list at all, which differs from an empty list.
    QVERIFY(!outcome->files);
}

void TestPickers::chosenFilesAreAnsweredInOrder()
{
    const QString folder = _home->path();
    // Made and later typed with b before a, so an answer sorted by name would not pass.
    const QString second = touch(folder + QStringLiteral("/b.png"));
    const QString first = touch(folder + QStringLiteral("/a.png"));

    auto outcome = std::make_shared<Picked>();
    pickInto(request(FilePicker::Kind::Images, {}, true), _window.get(), outcome);
    QFileDialog *dialog = openDialog();
    QVERIFY(dialog);
    dialog->setDirectory(folder);
    // fileNameEdit is the name Qt gives the input line inside its own dialog. Several names are
    // typed in quotes with spaces between them, and they are looked up in the folder set above.
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"b.png\" \"a.png\""));
    // QFileDialog makes accept protected while QDialog has it public. The call is virtual, so it
    // still runs the file dialog's own version.
    static_cast<QDialog *>(dialog)->accept();
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->files, std::optional<QStringList>(QStringList{second, first}));

    // One file when only one is allowed.
    outcome = std::make_shared<Picked>();
    pickInto(request(FilePicker::Kind::Images, {}, false), _window.get(), outcome);
    // The assignment is repeated until a visible dialog is found, which also replaces the pointer
    // to the first one.
    QTRY_VERIFY((dialog = openDialog()) != nullptr);
    dialog->selectFile(first);
    static_cast<QDialog *>(dialog)->accept();
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->files, std::optional<QStringList>(QStringList{first}));
}

void TestPickers::cancelledOrVanishedDialogAnswersNothing()
{
    const QString file = touch(_home->path() + QStringLiteral("/a.pdf"));
    auto outcome = std::make_shared<Picked>();
    pickInto(request(FilePicker::Kind::Documents, {}, false), _window.get(), outcome);
    QFileDialog *dialog = openDialog();
    QVERIFY(dialog);
    // A file is marked before cancelling, to show that the selection does not slip into the
    // answer.
    dialog->selectFile(file);
    dialog->reject();
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->files);

    // The dialog goes with its window: the pick ends too.
    outcome = std::make_shared<Picked>();
    pickInto(request(FilePicker::Kind::Documents, {}, false), _window.get(), outcome);
    QVERIFY(openDialog());
    // Destroys the dialog as a child of the window, with neither accept nor reject called. The
    // pick must notice this, or its coroutine would wait forever.
    _window.reset();
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->files);
}

void TestPickers::goneContextOpensNothing()
{
    auto outcome = std::make_shared<Picked>();
    // A null pointer looks just like a QPointer whose object has died before the pick began.
    pickInto(request(FilePicker::Kind::Images, {}, false), nullptr, outcome);
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->files);
    QVERIFY(!openDialog());
}

void TestPickers::desktopCameraRefusesEveryCapture_data()
{
    QTest::addColumn<CameraCapture::Mode>("mode");
    QTest::newRow("photo") << CameraCapture::Mode::Photo;
    QTest::newRow("video") << CameraCapture::Mode::Video;
}

void TestPickers::desktopCameraRefusesEveryCapture()
{
    QFETCH(CameraCapture::Mode, mode);
    // Camera nodes are device files, which QDir lists only with the System filter. With a camera
    // present the refusal could not be expected, so the test is skipped.
    if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
        QSKIP("this machine has a camera");
    const Result<std::optional<QString>> captured = capture(mode, _window.get());
    // Qt Multimedia was asked and found no video input.
    QVERIFY(mappedLibrary("libQt6Multimedia"));
    // The error has a fixed text for each mode; the two checks after this one pin the exact
    // wording.
    QCOMPARE(captured.error(), CameraCapture::unavailable(mode));
    QCOMPARE(CameraCapture::unavailable(CameraCapture::Mode::Photo),
             QStringLiteral("camera capture is not available on this device"));
    QCOMPARE(CameraCapture::unavailable(CameraCapture::Mode::Video),
             QStringLiteral("video recording is not available on this device"));
    // A refusal consists of the returned error alone, so no dialog may be visible afterwards.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<QDialog *>(widget) || !widget->isVisible(), qPrintable(widget->objectName()));
}

void TestPickers::fakesRecordWhatWasAsked()
{
    {
        // While this object lives, FilePicker::instance() leads to it; the camera below does the
        // same for CameraCapture. Both are made in a block of their own so that their end can be
        // checked too.
        RecordingFilePicker picker;
        picker.answer = QStringList{QStringLiteral("/x/a.mp4")};
        RecordingCamera camera;
        camera.answer = Error{QStringLiteral("busy")};

        // Belongs to the block; the outcome further down is a separate one for the desktop picker.
        auto outcome = std::make_shared<Picked>();
        pickInto(request(FilePicker::Kind::Videos, {"mp4", "mov"}, true), _window.get(), outcome);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->files, picker.answer);
        // Each pick gets the same answer.
        outcome = std::make_shared<Picked>();
        pickInto(request(FilePicker::Kind::Documents, {}, false), _window.get(), outcome);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->files, picker.answer);
        // Checked before the entries are read, since indexing past the end of the list is not
        // allowed.
        QCOMPARE(picker.requests.size(), 2);
        QCOMPARE(picker.requests[0].kind, FilePicker::Kind::Videos);
        QCOMPARE(picker.requests[0].extensions, (QStringList{"mp4", "mov"}));
        QVERIFY(picker.requests[0].multiple);
        QCOMPARE(picker.requests[1].kind, FilePicker::Kind::Documents);
        QVERIFY(picker.requests[1].extensions.isEmpty());
        QVERIFY(!picker.requests[1].multiple);
        // value(0) gives a null pointer if nothing was recorded, so a missing entry fails the
        // comparison instead of stopping the program.
        QCOMPARE(picker.contexts.value(0), QPointer<QObject>(_window.get()));

        const Result<std::optional<QString>> captured = capture(CameraCapture::Mode::Video, _window.get());
        QCOMPARE(captured.error(), QStringLiteral("busy"));
        QCOMPARE(camera.modes, QList<CameraCapture::Mode>{CameraCapture::Mode::Video});
        QVERIFY(!openDialog());
    }
    // Gone again: the desktop ones are back.
    auto outcome = std::make_shared<Picked>();
    pickInto(request(FilePicker::Kind::Any, {}, false), _window.get(), outcome);
    QVERIFY(openDialog());
    // Closes the dialog so that the last pick ends within this test and leaves no window to the
    // next one.
    openDialog()->reject();
    QTRY_VERIFY(outcome->done);
}

void TestPickers::profilePictureGoesThroughThePicker_data()
{
    QTest::addColumn<std::optional<QStringList>>("answer");
    QTest::addColumn<std::optional<QString>>("chosen");
    // The picker answers with a list, but the screen wants a single path: a list holding /p/me.png
    // becomes that path, and no list becomes no path.
    QTest::newRow("one picture") << std::optional<QStringList>(QStringList{"/p/me.png"})
                                 << std::optional<QString>("/p/me.png");
    QTest::newRow("none") << std::optional<QStringList>() << std::optional<QString>();
}

void TestPickers::profilePictureGoesThroughThePicker()
{
    QFETCH(std::optional<QStringList>, answer);
    RecordingFilePicker picker;
    picker.answer = answer;
    AccountScreens screens;
    const QPointer<QObject> context(_window.get());
    QTEST(QCoro::waitFor(screens.choosePicture(context)), "chosen");
    QCOMPARE(picker.requests.size(), 1);
    QCOMPARE(picker.requests[0].kind, FilePicker::Kind::Images);
    // No extensions and no multiple choice: the usual image types apply, and one picture is asked
    // for.
    QVERIFY(picker.requests[0].extensions.isEmpty());
    QVERIFY(!picker.requests[0].multiple);
    QCOMPARE(picker.contexts.value(0), context);
}

QTEST_MAIN(TestPickers)
#include "test_pickers.moc"
