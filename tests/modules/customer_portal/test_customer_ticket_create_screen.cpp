// The customer's new-ticket form against the stand-in backend: the checks,
// the uploads on the wire, the body the outbox holds, what a failed upload
// or a refused outbox leaves, and the pickers.
#include "modules/customer_portal/customer_ticket_create_screen.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"
#include "support/picker_fakes.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

// Data columns carry their values through the meta-type system, so ScriptedAnswer has to be
// declared here, at global scope, before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Each path serves both to script an answer and to look up the recorded requests, so the two can't
// drift apart.
const QString imagePath = QStringLiteral("/api/upload-image");
const QString typesPath = QStringLiteral("/api/getTicketTypes");
const QString priorityPath = QStringLiteral("/api/getTicketPriority");

} // namespace

// Qt Test runs init() and cleanup() around each test slot, and around each row where a matching
// _data() slot supplies rows, so nothing queued or counted in one case reaches the next. The usual
// path is to script answers, open() the form, fill() it, press create, then read what the
// fixture's server, outbox and messenger recorded.
class TestCustomerTicketCreateScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void failedLookupsLeaveNothingToChoose();
    void subjectChecks_data();
    void subjectChecks();
    void subjectHoldsAtMost255Characters();
    void imagesGoUpThenTheTicketIsQueued();
    void pathWithoutSlashIsTheFileName();
    void imageTwiceAndRemovedImage();
    void noImageNoUpload();
    void failedUploadStopsBeforeQueueing_data();
    void failedUploadStopsBeforeQueueing();
    void refusedOutboxKeepsTheForm();
    void busyDialogIgnoresEscape();
    void sheetAndPicker();
    void camera_data();
    void camera();

private:
    // Gives null when the lookups don't finish in time, so callers check the result before
    // touching the form.
    CustomerTicketCreateScreen *open();
    // Gives the full path, or an empty string when the file can't be opened or written completely.
    QString writeFile(const QString &name, const QByteArray &bytes = QByteArray("bytes"));
    // "Chair broken", type 7, priority "high".
    static void fill(CustomerTicketCreateScreen *form);
    // True once the form has been destroyed. After that the pointer passed in must not be used
    // again.
    bool createAndClose(CustomerTicketCreateScreen *form);
    // The body of the single queued item, or an empty string when the outbox holds none or more
    // than one.
    QString queuedBody();

    OutboxFixture _fx;
    // Counts runs of the callback given to the form: 1 after a queued ticket, 0 while the form
    // stays open.
    int _created = 0;
};

void TestCustomerTicketCreateScreen::init()
{
    // A failed check here makes Qt Test skip the test function, so no test runs on a half-built
    // fixture.
    QVERIFY(_fx.setUp());
    _created = 0;
    // The keys are what the form holds and sends; the values are the texts to show. Choosing "7"
    // ends up as "list_ticket_types":"7" in the queued body.
    _fx.server->script("GET", typesPath, ScriptedAnswer::jsonText(200, R"({"data":{"7":"Hardware","8":"Network"}})"));
    _fx.server->script("GET", priorityPath, ScriptedAnswer::jsonText(200, R"({"high":"High","low":"Low"})"));
}

void TestCustomerTicketCreateScreen::cleanup()
{
    _fx.tearDown();
}

CustomerTicketCreateScreen *TestCustomerTicketCreateScreen::open()
{
    // The callback writes to this object's counter. No test deletes the form itself; a successful
    // create ends with it destroyed, which createAndClose() waits for.
    auto *form = new CustomerTicketCreateScreen([this] { ++_created; });
    _fx.navigator->open(form);
    // The dropdowns have nothing to choose from until both lookups have ended, so the form is
    // handed out only when no load is running, whether the loads succeeded or failed.
    if (!QTest::qWaitFor([form] { return form->loadsRunning() == 0; }, 10000))
        return nullptr;
    return form;
}

QString TestCustomerTicketCreateScreen::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = _fx.home->path() + QLatin1Char('/') + name;
    QFile file(path);
    // A short write counts as failure too. The file is closed, and so flushed, when it goes out of
    // scope, before the caller can use the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestCustomerTicketCreateScreen::fill(CustomerTicketCreateScreen *form)
{
    // The content is left alone, which is why the bodies compared later carry "content":"".
    QTest::keyClicks(form->subjectField()->lineEdit(), QStringLiteral("Chair broken"));
    chooseItem(form->typeField(), QStringLiteral("7"));
    chooseItem(form->priorityField(), QStringLiteral("high"));
}

bool TestCustomerTicketCreateScreen::createAndClose(CustomerTicketCreateScreen *form)
{
    // The guarded pointer is taken before the click because the form may be deleted while the
    // event loop runs; it then turns null by itself, where a raw pointer would dangle.
    const QPointer<CustomerTicketCreateScreen> alive(form);
    form->createButton()->click();
    return QTest::qWaitFor([&] { return !alive; }, 10000);
}

QString TestCustomerTicketCreateScreen::queuedBody()
{
    const QList<QueueItem> items = _fx.items();
    // Anything but exactly one item gives an empty string, so a ticket queued twice fails the
    // callers' comparisons just as a missing one does.
    return items.size() == 1 ? written(items.front().requestBody) : QString();
}

void TestCustomerTicketCreateScreen::failedLookupsLeaveNothingToChoose()
{
    // The two lookups fail in different ways, one with a server error and one without a
    // connection. They must be scripted before open(), which waits for the loads to end.
    _fx.server->script("GET", typesPath, faultyAnswer(Fault::ServerError));
    _fx.server->script("GET", priorityPath, faultyAnswer(Fault::NoConnection));
    // Has to exist before open(), since the message is printed while the lookups run.
    const ConsoleRecorder console;
    CustomerTicketCreateScreen *form = open();
    QVERIFY(form);
    QVERIFY(console.containsText(QStringLiteral("Error fetching priorities: ")));
    QVERIFY(form->types().empty());
    QVERIFY(form->priorities().empty());
    QTest::keyClicks(form->subjectField()->lineEdit(), QStringLiteral("Chair broken"));
    // Created after the form is on the navigator, so its own opening isn't counted as a route
    // change.
    QSignalSpy routes(_fx.navigator, &Navigator::routesChanged);
    form->createButton()->click();
    QVERIFY(routes.isEmpty()); // no busy dialog
    QVERIFY(console.containsText(QStringLiteral("Form is not valid")));
    // Both dropdowns show the same sentence, so the priority field also speaks of a type.
    for (LabelledDropdown *field : {form->typeField(), form->priorityField()})
        QCOMPARE(field->errorLine()->text(), QStringLiteral("Please select a type"));
    // Lets pending events run first; otherwise the checks below would only prove that nothing had
    // been sent yet.
    settleEventLoop();
    QVERIFY(_fx.server->requestsTo(imagePath).isEmpty());
    QVERIFY(_fx.items().isEmpty());
    QCOMPARE(_created, 0);
}

void TestCustomerTicketCreateScreen::subjectChecks_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::newRow("empty") << ""
                           << "Please enter a subject";
    // Only a truly empty subject is refused. Blanks aren't trimmed, so three spaces pass the
    // check.
    QTest::newRow("blanks") << "   "
                            << "";
}

void TestCustomerTicketCreateScreen::subjectChecks()
{
    QFETCH(QString, subject);
    QFETCH(QString, error);
    CustomerTicketCreateScreen *form = open();
    QVERIFY(form);
    QTest::keyClicks(form->subjectField()->lineEdit(), subject);
    chooseItem(form->typeField(), QStringLiteral("8"));
    chooseItem(form->priorityField(), QStringLiteral("low"));
    // The refused row never closes the form, so it ends here instead of waiting in
    // createAndClose(). The error text is already there when click() returns.
    if (!error.isEmpty()) {
        form->createButton()->click();
        QCOMPARE(form->subjectField()->errorText(), error);
        settleEventLoop();
        QVERIFY(_fx.items().isEmpty());
        return;
    }
    QVERIFY(createAndClose(form));
    // Compared as text, so the order of the keys matters as well. The three blanks arrive
    // unchanged, and the type is sent as a string.
    QCOMPARE(queuedBody(), QStringLiteral(R"({"images":[],"subject":"   ","content":"","priority":"low",)"
                                          R"("list_ticket_types":"8"})"));
}

void TestCustomerTicketCreateScreen::subjectHoldsAtMost255Characters()
{
    CustomerTicketCreateScreen *form = open();
    QVERIFY(form);
    QTest::keyClicks(form->subjectField()->lineEdit(), QString(255, u's'));
    // The counter stands exactly at the limit, so the next key is the first one over it.
    QCOMPARE(form->subjectField()->counterText(), QStringLiteral("255/255"));
    QTest::keyClicks(form->subjectField()->lineEdit(), QStringLiteral("t"));
    // The 256th character is dropped and the first 255 stay as typed.
    QCOMPARE(form->subjectController()->text(), QString(255, u's'));
    // The content has no such limit.
    form->contentField()->textArea()->insertPlainText(QString(1000, u'c'));
    QCOMPARE(form->contentController()->text().size(), 1000);
}

void TestCustomerTicketCreateScreen::imagesGoUpThenTheTicketIsQueued()
{
    // The answers are handed out in order: the first upload gets u1, the second u2. That ties the
    // order of the uploads to the order of the addresses in the ticket.
    _fx.server->scriptSequence(
        "POST", imagePath,
        {ScriptedAnswer::jsonText(200, R"({"imageUrl":"u1"})"), ScriptedAnswer::jsonText(200, R"({"imageUrl":"u2"})")});
    // The length is spelled out because the data starts with a zero byte, at which a plain C
    // string would end. The 9 bytes are two control bytes, the five of "png-a" and a line break of
    // two, which must survive the multipart body.
    const QByteArray first("\x00\x01png-a\r\n", 9);
    const QByteArray second("png-b");
    // The picker isn't passed to the form; it only has to be alive while _pickImages() runs.
    RecordingFilePicker picker;
    picker.answer = QStringList{writeFile(QStringLiteral("a.png"), first), writeFile(QStringLiteral("b.png"), second)};
    CustomerTicketCreateScreen *form = open();
    QVERIFY(form);
    run(form->_pickImages());
    QCOMPARE(picker.requests.size(), 1);
    QCOMPARE(picker.requests.front().kind, FilePicker::Kind::Images);
    // The list is compared in order, so the extensions must be passed in this sequence.
    QCOMPARE(picker.requests.front().extensions, (QStringList{"bmp", "gif", "jpeg", "jpg", "png"}));
    QVERIFY(picker.requests.front().multiple);
    QCOMPARE(form->findChildren<QWidget *>(QStringLiteral("imageRow")).size(), 2);
    QVERIFY(!form->findChild<QLabel *>(QStringLiteral("noImages"))->isVisibleTo(form));
    fill(form);
    // The form is gone after this line; everything below reads only what the fixture recorded.
    QVERIFY(createAndClose(form));

    const QList<RecordedRequest> uploads = _fx.server->requestsTo(imagePath);
    QCOMPARE(uploads.size(), 2);
    const QList<QPair<QByteArray, QByteArray>> expected{{"a.png", first}, {"b.png", second}};
    for (int i = 0; i < 2; ++i) {
        const RecordedRequest &upload = uploads.at(i);
        QCOMPARE(upload.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(upload.parts.size(), 1);
        QCOMPARE(upload.parts.front().name, QByteArray("image"));
        QCOMPARE(upload.parts.front().fileName, expected.at(i).first);
        // The part is sent with the generic type, even though the file name ends in .png.
        QCOMPARE(upload.parts.front().contentType, QByteArray("application/octet-stream"));
        QCOMPARE(upload.parts.front().data, expected.at(i).second);
    }
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().model, QStringLiteral("CustomerTicket"));
    QVERIFY(items.front().isCreate);
    // The images stand in the order they were picked, as the addresses the server returned and not
    // as local paths.
    QCOMPARE(written(items.front().requestBody),
             QStringLiteral(R"({"images":["u1","u2"],"subject":"Chair broken","content":"","priority":"high",)"
                            R"("list_ticket_types":"7"})"));
    QCOMPARE(_created, 1);
}

void TestCustomerTicketCreateScreen::pathWithoutSlashIsTheFileName()
{
    _fx.server->script("POST", imagePath, ScriptedAnswer::jsonText(200, R"({"imageUrl":"u1"})"));
    // Where only a slash separates folders, the backslashes are ordinary characters, and this
    // whole string names one file.
    const QString name = QStringLiteral("C:\\pics\\x.png");
    QVERIFY(!writeFile(name).isEmpty());
    const QString before = QDir::currentPath();
    // The picked path is relative, so it can be read only while the test folder is the current
    // one.
    QVERIFY(QDir::setCurrent(_fx.home->path()));
    RecordingFilePicker picker;
    picker.answer = QStringList{name};
    CustomerTicketCreateScreen *form = open();
    QVERIFY(form);
    run(form->_pickImages());
    fill(form);
    const bool closed = createAndClose(form);
    // Restored before the result is checked, because a failing QVERIFY returns at once and would
    // leave the process in the test folder.
    QDir::setCurrent(before);
    QVERIFY(closed);
    QCOMPARE(_fx.server->requestsTo(imagePath).size(), 1);
    QCOMPARE(_fx.server->requestsTo(imagePath).front().parts.front().fileName, name.toUtf8());
}

void TestCustomerTicketCreateScreen::imageTwiceAndRemovedImage()
{
    // Two answers are enough for three picked entries, since one is removed before the ticket is
    // created.
    _fx.server->scriptSequence(
        "POST", imagePath,
        {ScriptedAnswer::jsonText(200, R"({"imageUrl":"u1"})"), ScriptedAnswer::jsonText(200, R"({"imageUrl":"u2"})")});
    const QString a = writeFile(QStringLiteral("a.png"), "AAA");
    const QString gone = writeFile(QStringLiteral("b.png"), "BBB");
    RecordingFilePicker picker;
    picker.answer = QStringList{a, gone};
    CustomerTicketCreateScreen *form = open();
    QVERIFY(form);
    run(form->_pickImages());
    // A second pick adds to the list and keeps duplicates: a and gone, then a again, make three
    // entries.
    picker.answer = QStringList{a};
    run(form->_pickImages());
    QCOMPARE(form->images(), (QStringList{a, gone, a}));
    // The red button of the second row.
    form->findChildren<QToolButton *>(QStringLiteral("removeImage")).at(1)->click();
    QCOMPARE(form->images(), (QStringList{a, a}));
    fill(form);
    QVERIFY(createAndClose(form));
    const QList<RecordedRequest> uploads = _fx.server->requestsTo(imagePath);
    // The same file is sent once per entry, and each upload brings its own address, so the ticket
    // lists u1 and u2.
    QCOMPARE(uploads.size(), 2);
    for (const RecordedRequest &upload : uploads)
        QCOMPARE(upload.parts.front().data, QByteArray("AAA"));
    QVERIFY(queuedBody().startsWith(QStringLiteral(R"({"images":["u1","u2"],)")));
}

void TestCustomerTicketCreateScreen::noImageNoUpload()
{
    CustomerTicketCreateScreen *form = open();
    QVERIFY(form);
    QVERIFY(form->findChild<QLabel *>(QStringLiteral("noImages"))->isVisibleTo(form));
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("noImages"))->text(), QStringLiteral("No images selected."));
    fill(form);
    QVERIFY(createAndClose(form));
    QVERIFY(_fx.server->requestsTo(imagePath).isEmpty());
    QVERIFY(queuedBody().startsWith(QStringLiteral(R"({"images":[],)")));
}

void TestCustomerTicketCreateScreen::failedUploadStopsBeforeQueueing_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<ScriptedAnswer>("answer");
    // A good answer is scripted here as well, so the failure can come only from the file that
    // isn't there.
    QTest::newRow("missing file") << false << ScriptedAnswer::jsonText(200, R"({"imageUrl":"u1"})");
    QTest::newRow("status 500") << true << faultyAnswer(Fault::ServerError);
    QTest::newRow("connection reset") << true << faultyAnswer(Fault::NoConnection);
    // Status 200 alone isn't enough: the reply must hold imageUrl, and as the next row shows, it
    // must be a string.
    QTest::newRow("200 without imageUrl") << true << ScriptedAnswer::jsonText(200, R"({"path":"u1"})");
    QTest::newRow("200 with a number") << true << ScriptedAnswer::jsonText(200, R"({"imageUrl":5})");
}

void TestCustomerTicketCreateScreen::failedUploadStopsBeforeQueueing()
{
    QFETCH(bool, fileThere);
    QFETCH(ScriptedAnswer, answer);
    // The first image goes up; the second fails.
    _fx.server->scriptSequence("POST", imagePath, {ScriptedAnswer::jsonText(200, R"({"imageUrl":"u1"})"), answer});
    const QString first = writeFile(QStringLiteral("a.png"));
    // The missing file keeps the name broken.png, so the same message is expected in each row.
    const QString second =
        fileThere ? writeFile(QStringLiteral("broken.png")) : _fx.home->path() + QStringLiteral("/broken.png");
    RecordingFilePicker picker;
    picker.answer = QStringList{first, second};
    CustomerTicketCreateScreen *form = open();
    QVERIFY(form);
    run(form->_pickImages());
    fill(form);
    // Clicked directly, because here the form has to survive and createAndClose() would wait for
    // its end.
    form->createButton()->click();

    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Failed to upload image: broken.png"));
    QCOMPARE(_fx.messenger->bars.front().background, QColor::fromRgba(0xFFF44336));
    QCOMPARE(_fx.navigator->top(), form); // the dialog is gone
    QVERIFY(!form->submitting());
    QVERIFY(form->createButton()->isVisibleTo(form));
    // The image that had already gone up stays in the list too, so the user can try again with the
    // same selection.
    QCOMPARE(form->images(), (QStringList{first, second}));
    QCOMPARE(form->subjectController()->text(), QStringLiteral("Chair broken"));
    QCOMPARE(form->typeField()->heldValue(), std::optional<QString>(QStringLiteral("7")));
    settleEventLoop();
    QVERIFY(_fx.items().isEmpty());
    QCOMPARE(_created, 0);
}

void TestCustomerTicketCreateScreen::refusedOutboxKeepsTheForm()
{
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    // The reset comes first so that the outbox has to be opened anew and meets the folder, rather
    // than going on with a file it already holds open.
    const QString blocker = _fx.boxFolder() + QStringLiteral("/queue_system.hive");
    QVERIFY(QDir().mkpath(blocker));
    CustomerTicketCreateScreen *form = open();
    QVERIFY(form);
    fill(form);
    // Started after the form has opened, so the error line found below comes from the create
    // attempt and not from loading.
    const ConsoleRecorder console;
    form->createButton()->click();
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    // The wording isn't fixed here, only that the user is told something.
    QVERIFY(!_fx.messenger->bars.front().text.isEmpty());
    QCOMPARE(_fx.messenger->bars.front().background, QColor::fromRgba(0xFFF44336));
    QVERIFY(console.containsText(QStringLiteral("Error: ")));
    QCOMPARE(_fx.navigator->top(), form);
    QVERIFY(!form->submitting());
    QCOMPARE(form->subjectController()->text(), QStringLiteral("Chair broken"));
    QCOMPARE(_created, 0);

    // Once the outbox can be written the same form goes.
    QVERIFY(QDir(blocker).removeRecursively());
    // Reset once more, so the next attempt opens the outbox afresh now that its path is free. The
    // form isn't filled again; it sends what it kept.
    run(QueueSystem::resetForTesting());
    QVERIFY(createAndClose(form));
    QCOMPARE(_created, 1);
}

void TestCustomerTicketCreateScreen::busyDialogIgnoresEscape()
{
    // The delay holds the upload open long enough for the dialog to be inspected and the key to be
    // pressed before the work ends.
    _fx.server->script("POST", imagePath, ScriptedAnswer::jsonText(200, R"({"imageUrl":"u1"})").after(800ms));
    RecordingFilePicker picker;
    picker.answer = QStringList{writeFile(QStringLiteral("a.png"))};
    CustomerTicketCreateScreen *form = open();
    QVERIFY(form);
    run(form->_pickImages());
    fill(form);
    const QPointer<CustomerTicketCreateScreen> alive(form);
    form->createButton()->click();
    // Read straight after the click, without waiting: the dialog must already be up when click()
    // returns.
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("processingDialog"));
    QVERIFY(dialog->findChildren<QLabel *>().size() >= 1);
    bool named = false;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        named = named || label->text() == u"Creating Ticket...";
    QVERIFY(named);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCOMPARE(_fx.navigator->top(), dialog);
    // With the delayed answer in, the dialog and the form close without further input, so the
    // ignored key hasn't disturbed the run.
    QTRY_VERIFY(!alive);
    QCOMPARE(_created, 1);
}

void TestCustomerTicketCreateScreen::sheetAndPicker()
{
    CustomerTicketCreateScreen *form = open();
    QVERIFY(form);
    form->findChild<QToolButton *>(QStringLiteral("uploadTile"))->click();
    QWidget *sheet = _fx.navigator->top();
    QCOMPARE(sheet->objectName(), QStringLiteral("attachmentSheet"));
    QVERIFY(sheet->height() <= 200);
    QStringList tiles;
    for (const QToolButton *tile : sheet->findChildren<QToolButton *>())
        tiles.append(tile->objectName() + QLatin1Char('=') + tile->text());
    // Name and text are joined, so one comparison covers the tiles, their labels and their order.
    QCOMPARE(tiles, (QStringList{"pickImages=Add photo", "takePhoto=Take photo"}));
    // A cancelled picker changes nothing; the sheet is gone at once.
    RecordingFilePicker picker;
    // The picker's answer is left unset, which stands for the user cancelling.
    sheet->findChild<QToolButton *>(QStringLiteral("pickImages"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    // The request may come only after the sheet has closed, so it is waited for instead of checked
    // at once.
    QTRY_COMPARE(picker.requests.size(), 1);
    QVERIFY(form->images().isEmpty());
}

void TestCustomerTicketCreateScreen::camera_data()
{
    // When fails is set, taken plays no part in the camera's answer. An empty line means that no
    // console text is looked for.
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("line");
    QTest::newRow("a photo") << false << true << "";
    QTest::newRow("nothing taken") << false << false << "No photo taken.";
    QTest::newRow("an error") << true << false << "Error taking photo: no camera";
}

void TestCustomerTicketCreateScreen::camera()
{
    QFETCH(bool, fails);
    QFETCH(bool, taken);
    QFETCH(QString, line);
    RecordingCamera camera;
    const QString shot = writeFile(QStringLiteral("shot.jpg"), "jpeg-shot");
    // There are three outcomes: an error, a path, or an empty optional for a camera closed without
    // a photo.
    if (fails)
        camera.answer = Error{QStringLiteral("no camera")};
    else
        camera.answer = taken ? std::optional<QString>(shot) : std::optional<QString>();
    CustomerTicketCreateScreen *form = open();
    QVERIFY(form);
    const ConsoleRecorder console;
    run(form->_takePhoto());
    // Exactly one call, and in photo mode.
    QCOMPARE(camera.modes, QList<CameraCapture::Mode>{CameraCapture::Mode::Photo});
    QCOMPARE(form->images(), taken ? QStringList{shot} : QStringList());
    if (!line.isEmpty())
        QVERIFY2(console.containsText(line), qPrintable(line));

    // The photo goes up with the ticket like a picked image.
    _fx.server->script("POST", imagePath, ScriptedAnswer::jsonText(200, R"({"imageUrl":"u1"})"));
    fill(form);
    QVERIFY(createAndClose(form));
    const QList<RecordedRequest> uploads = _fx.server->requestsTo(imagePath);
    // A missing photo doesn't block the ticket: it is queued with no upload and an empty image
    // list.
    QCOMPARE(uploads.size(), taken ? 1 : 0);
    if (taken) {
        QCOMPARE(uploads.front().parts.front().fileName, QByteArray("shot.jpg"));
        QCOMPARE(uploads.front().parts.front().data, QByteArray("jpeg-shot"));
    }
    QVERIFY2(
        queuedBody().startsWith(taken ? QStringLiteral(R"({"images":["u1"],)") : QStringLiteral(R"({"images":[],)")),
        qPrintable(queuedBody()));
}

// Supplies main() with the application object that widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCustomerTicketCreateScreen)

#include "test_customer_ticket_create_screen.moc"
