// The new-fax and further-fax screens against the stand-in backend, with the
// file picker and the camera faked.
#include "fax_test_files.h"
#include "modules/fax_sms/fax_create_screen.h"
#include "modules/fax_sms/fax_message_create_screen.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/default_button.h"
#include "shared/components/single_dropdown.h"
#include "support/account_screen_fixture.h"
#include "support/picker_fakes.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QComboBox>
#include <QListWidget>
#include <QToolButton>

// QTest stores table cells as QVariant, so these two types must be known to the meta-type system
// before addColumn() and QFETCH use them.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace std::chrono_literals;

namespace {

// The lists come in two shapes. In an array the entry is both the shown name and the number; in an
// object the key is the number and the value is its label, so "Seven Supplies" stands for 777. One
// organisation number is a JSON number on purpose, to test that it is sent as text.
constexpr const char *phones = R"({"data":{
    "org_phones": ["+1 416 555 0100", 4165550101],
    "customer_phones": {"111": "Harbor Dental Group"},
    "lead_phones": {"+1 416 555 0188": "Lakeside Pharmacy"},
    "vendor_phones": {"777": "Seven Supplies", "888": "Eight Office"},
    "contact_phones": ["+1 416 555 0111"]}})";

// The same constants script the answers and look up the recorded requests, so the two cannot drift
// apart.
const QString convertRoute = QStringLiteral("/api/convertImagesToPdf");
const QString uploadRoute = QStringLiteral("/api/uploadFaxFile");
const QString newFaxRoute = QStringLiteral("/api/newFax");
const QString newFaxMsgRoute = QStringLiteral("/api/newFaxMsg");

const QColor orange = QColor::fromRgba(0xFFFF9800);
const QColor red = QColor::fromRgba(0xFFF44336);
const QColor green = QColor::fromRgba(0xFF4CAF50);

// The expected look of a message bar; compareLastBar() checks all three fields.
struct Bar {
    QString text;
    QColor colour;
    std::chrono::milliseconds duration;
};

// These bars copy the colours above while static objects are set up, which goes from top to bottom
// within a source file. The colours must therefore stay defined first.
const Bar fillIn{QStringLiteral("Please fill in the fields."), orange, 3s};
const Bar attachFirst{QStringLiteral("Please attach a file or an image before sending the fax."), orange, 3s};
const Bar failed{QStringLiteral("Failed to send the fax. Please try again."), red, 3s};
const Bar sent{QStringLiteral("Fax sent successfully."), green, 2s};

} // namespace

// Drives the two fax screens as a user would and then looks at what reached the scripted server,
// which bar was shown and which screen is on top. init() gives every test a fresh fixture with
// answers that succeed, and a test that needs a failure scripts the route again. The helpers open
// a screen, choose entries and attach files through the fakes. A new-fax test waits for
// optionsLoaded() before it uses the pickers, because the phone lists arrive by request; the
// further-fax screen takes its data from the record it is given.
class TestFaxScreens : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // New fax
    void argumentsApplyOnceTheOptionsArrive();
    void choicesMadeWhileLoadingStay_data();
    void choicesMadeWhileLoadingStay();
    void newFaxBody_data();
    void newFaxBody();
    void attachmentsThroughTheFakes_data();
    void attachmentsThroughTheFakes();
    void formChecks_data();
    void formChecks();
    void failedUploadKeepsTheStateForASecondPress();
    void sendOutcome_data();
    void sendOutcome();
    void kindChangeClearsTheNumber();
    void pickerDialogClosedWithoutAChoiceClearsIt();
    void cancelledPickerOrCameraChangesNothing_data();
    void cancelledPickerOrCameraChangesNothing();
    void documentIsListedByItsFileName();

    // Further fax
    void furtherFaxBody();
    void conversationCard_data();
    void conversationCard();
    void furtherFaxNeedsAnAttachment();
    void afterAFailureTheSendButtonIsBack();

private:
    // Without arguments the screen opens as it does from the list, with no number or kind chosen
    // beforehand.
    FaxCreateScreen *openNewFax(std::optional<QString> number = {}, std::optional<QString> kind = {});
    FaxMessageCreateScreen *openFurtherFax(const char *record);
    void step(FaxCreateScreen *screen, const QString &action);
    void chooseKind(FaxCreateScreen *screen, const QString &entry);
    void choose(SingleDropdown *picker, const QString &name);
    void attachDocument(FaxFormScreen *screen, const QString &path);
    void attachPhoto(FaxFormScreen *screen, const QString &path);
    QWidget *sheetEntry(FaxFormScreen *screen, const QString &name);
    void compareLastBar(const Bar &expected);
    QString lastBody(const QString &route) const;

    AccountScreenFixture _api;
    // The navigator and the first screen are taken from the fixture, not created here, and are set
    // again in init(). The first screen is what is on top again once a sent fax has closed its
    // screen.
    Navigator *_navigator = nullptr;
    QWidget *_first = nullptr;
    // The fakes exist from init() to cleanup(). A test sets their answer before the click that
    // asks for it and reads the recorded requests afterwards.
    std::unique_ptr<RecordingFilePicker> _picker;
    std::unique_ptr<RecordingCamera> _camera;
    QString _document;
    QString _photo;
};

void TestFaxScreens::init()
{
    // This comes first: the navigator, the server and the home directory used below are read from
    // the started fixture.
    _api.start();
    _navigator = _api.navigator;
    _first = _api.first;
    _api.server->script("GET", QStringLiteral("/api/getPhones"), ScriptedAnswer::jsonText(200, phones));
    _api.server->script("POST", uploadRoute, ScriptedAnswer::jsonText(200, R"({"path":"fax/uploads/report.pdf"})"));
    _api.server->script("POST", convertRoute,
                        ScriptedAnswer::jsonText(200, R"({"imageUrl":"http://files/storage/fax/photo.pdf"})"));
    _api.server->script("POST", newFaxRoute, ScriptedAnswer::jsonText(200, R"({"status":true})"));
    _api.server->script("POST", newFaxMsgRoute, ScriptedAnswer::jsonText(200, R"({"status":true})"));
    // The text is compared with the uploaded bytes later, and the directories in front show that
    // only the file name is sent or listed.
    _document = createFile(_api.home->path() + QStringLiteral("/docs/q1/report.pdf"), "%PDF-1.4 report");
    _photo = createFile(_api.home->path() + QStringLiteral("/camera/photo.jpg"), "JPEG photo");
    _picker = std::make_unique<RecordingFilePicker>();
    _camera = std::make_unique<RecordingCamera>();
}

void TestFaxScreens::cleanup()
{
    // The fixture stops while the fakes are still there, so whatever it tears down still finds
    // them. This is the reverse of the order in init().
    _api.stop();
    _camera.reset();
    _picker.reset();
}

// Returns without letting the event loop run, so the phone lists are still on their way.
// choicesMadeWhileLoadingStay() depends on that; a test that needs a picker waits for
// optionsLoaded() first.
FaxCreateScreen *TestFaxScreens::openNewFax(std::optional<QString> number, std::optional<QString> kind)
{
    auto *screen = new FaxCreateScreen(std::move(number), std::move(kind));
    _navigator->open(screen);
    return screen;
}

// Pending events are handled before the return, so that a caller can look up the labels of the
// screen at once.
FaxMessageCreateScreen *TestFaxScreens::openFurtherFax(const char *record)
{
    auto *screen = new FaxMessageCreateScreen(parsed(record).get_object());
    _navigator->open(screen);
    QCoreApplication::processEvents();
    return screen;
}

// One action of a body row: "sender:", "kind:", "type:" or "pick:" and its value.
void TestFaxScreens::step(FaxCreateScreen *screen, const QString &action)
{
    // Takes everything after the first colon, so "sender:+1 416 555 0100" gives "+1 416 555 0100",
    // and a further colon would stay part of the value.
    const QString value = action.section(u':', 1);
    if (action.startsWith(u"sender:"))
        choose(screen->senderPicker(), value);
    else if (action.startsWith(u"kind:"))
        chooseKind(screen, value);
    else if (action.startsWith(u"type:"))
        QTest::keyClicks(screen->manualField()->lineEdit(), value);
    else if (action.startsWith(u"pick:"))
        choose(screen->recipientPicker(), value);
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + action));
}

// Looks up the entry's position in recipientKinds and sends the signal a user's choice would
// cause. Setting the current index from code would not do, since QComboBox emits activated() for
// user choices only. The combo must list its entries in the order of recipientKinds.
void TestFaxScreens::chooseKind(FaxCreateScreen *screen, const QString &entry)
{
    const int index = FaxCreateScreen::recipientKinds.indexOf(entry);
    QVERIFY(index >= 0);
    emit screen->kindDropdown()->combo()->activated(index);
}

// Opens the picker's dialog and taps the entry of that name.
void TestFaxScreens::choose(SingleDropdown *picker, const QString &name)
{
    // A failed check leaves this helper only. The test is marked as failed, but the caller goes on
    // with its next line.
    QVERIFY(picker);
    QCoreApplication::processEvents();
    QTest::mouseClick(picker, Qt::LeftButton);
    QTRY_COMPARE(_navigator->top()->objectName(), QStringLiteral("singleSelectionDialog"));
    auto *list = _navigator->top()->findChild<QListWidget *>();
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    // Exactly one hit is asked for, so a missing name or two equal labels fail here and not later
    // with a wrong number in the body.
    QCOMPARE(found.size(), 1);
    // The dialog's address is kept only to see that it is no longer on top. It is not followed
    // again, since the dialog may be gone by then.
    QWidget *dialog = _navigator->top();
    // Sending the signal spares the test from scrolling to the row and working out its position.
    emit list->itemClicked(found.first());
    QTRY_VERIFY(_navigator->top() != dialog);
    // The picker's callback runs once the dialog's waiter resumes.
    settleEventLoop();
}

// Opens the attachment sheet and returns the named button on it, or null if the upload area, the
// sheet or the button is missing. The callers check the result, because QVERIFY contains a plain
// return and cannot be used in a function that returns a value.
QWidget *TestFaxScreens::sheetEntry(FaxFormScreen *screen, const QString &name)
{
    QCoreApplication::processEvents();
    auto *upload = screen->findChild<QToolButton *>(QStringLiteral("uploadArea"));
    if (!upload)
        return nullptr;
    upload->click();
    QWidget *sheet = screen->attachmentSheet();
    // The sheet has to be the top entry of the navigator as well; one that exists but is not shown
    // does not count.
    return sheet && _navigator->top() == sheet ? sheet->findChild<QToolButton *>(name) : nullptr;
}

void TestFaxScreens::attachDocument(FaxFormScreen *screen, const QString &path)
{
    // The answer has to be in place before the click, which is what asks the picker for a file.
    _picker->answer = QStringList{path};
    auto *entry = qobject_cast<QToolButton *>(sheetEntry(screen, QStringLiteral("uploadFile")));
    QVERIFY(entry);
    entry->click();
    // The path may arrive after the click returns, so this waits for it; a sheet left open would
    // then fail the check below.
    QTRY_COMPARE(screen->documentPath(), path);
    // The sheet closed at once.
    QVERIFY(_navigator->top() == screen);
}

void TestFaxScreens::attachPhoto(FaxFormScreen *screen, const QString &path)
{
    // The camera's answer is an optional path inside a result, so that it can also stand for no
    // photo or for an error.
    _camera->answer = std::optional<QString>(path);
    auto *entry = qobject_cast<QToolButton *>(sheetEntry(screen, QStringLiteral("takePhoto")));
    QVERIFY(entry);
    entry->click();
    QTRY_COMPARE(screen->photoPath(), path);
    QVERIFY(_navigator->top() == screen);
}

void TestFaxScreens::compareLastBar(const Bar &expected)
{
    // Guards last(), which must not be called on an empty list. Callers whose bar comes later wait
    // for the number of bars first, otherwise an earlier bar could be compared.
    QVERIFY(!_api.messenger->bars.isEmpty());
    const SnackBar &bar = _api.messenger->bars.last();
    QCOMPARE(bar.text, expected.text);
    QCOMPARE(bar.background, expected.colour);
    QCOMPARE(bar.duration, expected.duration);
}

// Gives the newest body sent to the route as raw text, or an empty string if there was none.
// Comparing text and not parsed JSON also fixes the order of the keys and tells "999" from 999.
QString TestFaxScreens::lastBody(const QString &route) const
{
    const QList<RecordedRequest> requests = _api.server->requestsTo(route);
    return requests.isEmpty() ? QString() : QString::fromUtf8(requests.last().body);
}

void TestFaxScreens::argumentsApplyOnceTheOptionsArrive()
{
    FaxCreateScreen *screen = openNewFax(QStringLiteral("5551234"), QStringLiteral("customers"));
    // Nothing has run since the screen was opened, so the passed kind is not applied yet and there
    // is no list to pick from.
    QVERIFY(!screen->recipientKind());
    QVERIFY(!screen->recipientPicker());
    QTRY_VERIFY(screen->optionsLoaded());

    QCOMPARE(screen->recipientKind(), QStringLiteral("customers"));
    QCOMPARE(screen->kindDropdown()->value(), QStringLiteral("customers"));
    // No customer has that number: the picker shows its hint, the number stays.
    QVERIFY(screen->recipientPicker());
    QVERIFY(screen->recipientPicker()->showsHint());
    QCOMPARE(screen->recipientPicker()->shownText(), QStringLiteral("Customer Phone"));
    QVERIFY(!screen->manualField()->isVisibleTo(screen));

    attachDocument(screen, _document);
    run(screen->createNewFax());
    // The number is sent although no customer matches it. No organisation number was chosen, which
    // gives an empty text for "local", not null.
    QCOMPARE(lastBody(newFaxRoute), QStringLiteral(R"({"local":"","remote_fax_source":"customers","remote":"5551234",)"
                                                   R"("fax_path":"fax/uploads/report.pdf"})"));
}

void TestFaxScreens::choicesMadeWhileLoadingStay_data()
{
    QTest::addColumn<std::optional<QString>>("number");
    QTest::addColumn<std::optional<QString>>("kind");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("opened from the list") << std::optional<QString>() << std::optional<QString>() << "vendors";
    // 111 is a real customer in the lists, so the passed pair would be valid. The choice made in
    // the meantime must win all the same.
    QTest::newRow("opened from a customer") << std::optional<QString>(QStringLiteral("111"))
                                            << std::optional<QString>(QStringLiteral("customers")) << "MANUAL";
}

void TestFaxScreens::choicesMadeWhileLoadingStay()
{
    QFETCH(std::optional<QString>, number);
    QFETCH(std::optional<QString>, kind);
    QFETCH(QString, chosen);

    FaxCreateScreen *screen = openNewFax(number, kind);
    // The choice is made before the event loop runs again, so it falls between the request for the
    // lists and their arrival. Handling events before this line could let the lists in first; the
    // check below makes sure they were not.
    chooseKind(screen, chosen);
    QVERIFY(!screen->optionsLoaded());
    QTRY_VERIFY(screen->optionsLoaded());
    QCOMPARE(screen->recipientKind(), chosen);
    // The dropdown is checked besides the screen's own state, since the arriving options could
    // reset one and not the other.
    QCOMPARE(screen->kindDropdown()->value(), chosen);
    // The passed number belongs to the passed kind.
    QVERIFY(screen->recipientNumber().is_null());
}

void TestFaxScreens::newFaxBody_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("body");

    // The user picks a label and the body carries the number behind it: "Seven Supplies" becomes
    // "777".
    QTest::newRow("vendor pick") << QStringList{"sender:+1 416 555 0100", "kind:vendors", "pick:Seven Supplies"}
                                 << R"({"local":"+1 416 555 0100","remote_fax_source":"vendors","remote":"777",)"
                                    R"("fax_path":"fax/uploads/report.pdf"})";
    QTest::newRow("manual number") << QStringList{"sender:+1 416 555 0100", "kind:MANUAL", "type:999"}
                                   << R"({"local":"+1 416 555 0100","remote_fax_source":"MANUAL","remote":"999",)"
                                      R"("fax_path":"fax/uploads/report.pdf"})";
    // The typed 999 must not reach the body once another kind is chosen; "remote" comes from the
    // picker then.
    QTest::newRow("manual text left under another kind")
        << QStringList{"sender:+1 416 555 0100", "kind:MANUAL", "type:999", "kind:vendors", "pick:Seven Supplies"}
        << R"({"local":"+1 416 555 0100","remote_fax_source":"vendors","remote":"777",)"
           R"("fax_path":"fax/uploads/report.pdf"})";
    QTest::newRow("no organisation number") << QStringList{"kind:MANUAL", "type:999"}
                                            << R"({"local":"","remote_fax_source":"MANUAL","remote":"999",)"
                                               R"("fax_path":"fax/uploads/report.pdf"})";
    // The list holds 4165550101 as a number, and the body carries it in quotes. The further-fax
    // screen differs here: it passes on a numeric "remote" unchanged.
    QTest::newRow("numeric organisation number as text")
        << QStringList{"sender:4165550101", "kind:contacts", "pick:+1 416 555 0111"}
        << R"({"local":"4165550101","remote_fax_source":"contacts","remote":"+1 416 555 0111",)"
           R"("fax_path":"fax/uploads/report.pdf"})";
    // The number is the key of the entry in lead_phones, with its plus sign and blanks kept.
    QTest::newRow("lead under its label") << QStringList{"kind:leads", "pick:Lakeside Pharmacy"}
                                          << R"({"local":"","remote_fax_source":"leads","remote":"+1 416 555 0188",)"
                                             R"("fax_path":"fax/uploads/report.pdf"})";
}

void TestFaxScreens::newFaxBody()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, body);

    FaxCreateScreen *screen = openNewFax();
    // The steps choose from the phone lists, so they cannot start before those are loaded.
    QTRY_VERIFY(screen->optionsLoaded());
    for (const QString &action : steps)
        step(screen, action);
    attachDocument(screen, _document);
    run(screen->createNewFax());
    // One run must post one fax; a second post would be a fax sent twice.
    QCOMPARE(_api.server->requestsTo(newFaxRoute).size(), 1);
    QCOMPARE(lastBody(newFaxRoute), body);
    QCOMPARE(_api.server->requestsTo(newFaxRoute).first().header("Authorization"), QByteArray("Bearer tok-1"));
}

void TestFaxScreens::attachmentsThroughTheFakes_data()
{
    QTest::addColumn<bool>("document");
    QTest::addColumn<ScriptedAnswer>("conversion");
    QTest::addColumn<QString>("faxPath"); // empty: no fax is posted

    // With both attached, both are sent to the server, but the fax names the uploaded document and
    // not the converted photo.
    QTest::newRow("document and photo") << true
                                        << ScriptedAnswer::jsonText(
                                               200, R"({"imageUrl":"http://files/storage/fax/photo.pdf"})")
                                        << "fax/uploads/report.pdf";
    QTest::newRow("photo only") << false
                                << ScriptedAnswer::jsonText(200, R"({"imageUrl":"http://files/storage/fax/photo.pdf"})")
                                << "http://files/storage/fax/photo.pdf";
    // An answer of 200 is not enough. Without an imageUrl there is no path to send, so the attempt
    // counts as failed.
    QTest::newRow("conversion without imageUrl, no document") << false << ScriptedAnswer::jsonText(200, "{}") << "";
}

void TestFaxScreens::attachmentsThroughTheFakes()
{
    QFETCH(bool, document);
    QFETCH(ScriptedAnswer, conversion);
    QFETCH(QString, faxPath);

    // Replaces the answer set in init(), and has to be in place before the screen sends the photo.
    _api.server->script("POST", convertRoute, conversion);
    FaxCreateScreen *screen = openNewFax();
    QTRY_VERIFY(screen->optionsLoaded());
    step(screen, QStringLiteral("kind:MANUAL"));
    step(screen, QStringLiteral("type:999"));
    if (document)
        attachDocument(screen, _document);
    attachPhoto(screen, _photo);
    // With a photo only, the file picker must not have been asked at all.
    QCOMPARE(_picker->requests.size(), document ? 1 : 0);
    if (document) {
        QCOMPARE(_picker->requests.first().extensions,
                 (QStringList{"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx"}));
        // One file at a time: the screen keeps a single document path.
        QVERIFY(!_picker->requests.first().multiple);
    }
    QCOMPARE(_camera->modes, QList<CameraCapture::Mode>{CameraCapture::Mode::Photo});

    run(screen->createNewFax());
    // The list of all requests keeps the order of their arrival, across routes.
    QStringList order;
    for (const RecordedRequest &request : _api.server->requests())
        order.append(request.path);
    // The photo is converted first, then the document uploaded.
    QVERIFY(!document || order.indexOf(convertRoute) < order.indexOf(uploadRoute));
    const QList<RecordedRequest> conversions = _api.server->requestsTo(convertRoute);
    QCOMPARE(conversions.size(), 1);
    QCOMPARE(conversions.first().parts.size(), 1);
    QCOMPARE(conversions.first().parts.first().name, QByteArray("image"));
    // The bare file name is sent, not the directory it was taken from.
    QCOMPARE(conversions.first().parts.first().fileName, QByteArray("photo.jpg"));
    QCOMPARE(conversions.first().parts.first().contentType, QByteArray("application/octet-stream"));
    const QList<RecordedRequest> uploads = _api.server->requestsTo(uploadRoute);
    QCOMPARE(uploads.size(), document ? 1 : 0);
    if (document) {
        QCOMPARE(uploads.first().parts.first().name, QByteArray("file"));
        QCOMPARE(uploads.first().parts.first().fileName, QByteArray("report.pdf"));
        QCOMPARE(uploads.first().parts.first().contentType, QByteArray("application/octet-stream"));
        // The bytes written in init() must arrive unchanged.
        QCOMPARE(uploads.first().parts.first().data, QByteArray("%PDF-1.4 report"));
    }
    const QList<RecordedRequest> faxes = _api.server->requestsTo(newFaxRoute);
    // An empty path in the row means the attempt ends before the fax is posted. The screen then
    // stays open, is no longer busy and still has the photo, so the user can try again.
    if (faxPath.isEmpty()) {
        QVERIFY(faxes.isEmpty());
        compareLastBar(failed);
        QVERIFY(_navigator->top() == screen);
        QVERIFY(!screen->busy());
        QCOMPARE(screen->photoPath(), _photo);
        return;
    }
    QCOMPARE(faxes.size(), 1);
    QCOMPARE(Json::text(faxes.first().json()->get_object(), "fax_path"), faxPath);
}

void TestFaxScreens::formChecks_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("attach");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<bool>("kindMarked");
    QTest::addColumn<bool>("manualMarked");

    // A document is attached in the rows about missing fields, so that only the field can be the
    // reason for the bar.
    QTest::newRow("no kind") << QStringList{} << true << fillIn.text << true << false;
    // Going back to the prompt entry counts as no kind, even after a real one was chosen.
    QTest::newRow("prompt chosen") << QStringList{"kind:vendors", "kind:Select Fax To"} << true << fillIn.text << true
                                   << false;
    QTest::newRow("manual number empty") << QStringList{"kind:MANUAL"} << true << fillIn.text << false << true;
    // The form itself is complete here, so no field is marked and the bar asks for the attachment
    // instead.
    QTest::newRow("no attachment") << QStringList{"kind:MANUAL", "type:999"} << false << attachFirst.text << false
                                   << false;
}

void TestFaxScreens::formChecks()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, attach);
    QFETCH(QString, bar);
    QFETCH(bool, kindMarked);
    QFETCH(bool, manualMarked);

    FaxCreateScreen *screen = openNewFax();
    QTRY_VERIFY(screen->optionsLoaded());
    for (const QString &action : steps)
        step(screen, action);
    if (attach)
        attachDocument(screen, _document);
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    // The row holds the text alone; it selects the full expectation, so that colour and duration
    // are compared too.
    compareLastBar(bar == fillIn.text ? fillIn : attachFirst);
    QCOMPARE(screen->kindDropdown()->error().has_value(), kindMarked);
    QCOMPARE(!screen->manualField()->errorText().isEmpty(), manualMarked);
    if (manualMarked)
        QCOMPARE(screen->manualField()->errorText(), QStringLiteral("This field is required"));
    QVERIFY(!screen->busy());
    QVERIFY(screen->sendButton()->isVisibleTo(screen));
    QVERIFY(_navigator->top() == screen);
    // The checks come before any sending: not even the attached document may be uploaded. The
    // routes are looked at one by one because the request for the phone lists has already been
    // made.
    QVERIFY(_api.server->requestsTo(uploadRoute).isEmpty());
    QVERIFY(_api.server->requestsTo(newFaxRoute).isEmpty());
}

void TestFaxScreens::failedUploadKeepsTheStateForASecondPress()
{
    // The first upload gets the error and the second the path, so the two presses below see
    // different answers without scripting in between.
    _api.server->scriptSequence("POST", uploadRoute,
                                {ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"),
                                 ScriptedAnswer::jsonText(200, R"({"path":"fax/uploads/report.pdf"})")});
    FaxCreateScreen *screen = openNewFax();
    QTRY_VERIFY(screen->optionsLoaded());
    step(screen, QStringLiteral("sender:+1 416 555 0100"));
    step(screen, QStringLiteral("kind:vendors"));
    step(screen, QStringLiteral("pick:Eight Office"));
    attachDocument(screen, _document);

    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
    // Checked right after the click, before the event loop runs: the busy state must be set within
    // the click itself. The button is hidden meanwhile, so a second press cannot start another
    // fax.
    QVERIFY(screen->busy());
    QVERIFY(!screen->sendButton()->isVisibleTo(screen));
    QVERIFY(screen->findChild<ProgressCircle *>(QStringLiteral("sending"))->isVisibleTo(screen));
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    compareLastBar(failed);
    // A failed upload ends the attempt; no fax without a document may go out.
    QVERIFY(_api.server->requestsTo(newFaxRoute).isEmpty());
    QVERIFY(_navigator->top() == screen);
    QVERIFY(!screen->busy());
    // What was chosen must survive the failure. "Eight Office" is kept as its number, 888.
    QCOMPARE(screen->senderNumber(), Json::Value("+1 416 555 0100"));
    QCOMPARE(screen->recipientKind(), QStringLiteral("vendors"));
    QCOMPARE(screen->recipientNumber(), Json::Value("888"));
    QCOMPARE(screen->documentPath(), _document);

    // Nothing is entered again: the second press has to work from the kept state alone.
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(_api.server->requestsTo(newFaxRoute).size(), 1);
    // Success closes the screen, which brings the first one back on top.
    QTRY_VERIFY(_navigator->top() == _first);
    compareLastBar(sent);
}

void TestFaxScreens::sendOutcome_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("accepted");

    // Three ways to fail, an error status, a refusal and a dropped connection, lead to the same
    // bar. The message in the answer is not what the user sees.
    QTest::newRow("server error") << ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})") << false;
    QTest::newRow("refused") << ScriptedAnswer::jsonText(422, R"({"message":"The remote field is invalid."})") << false;
    QTest::newRow("connection reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << false;
    QTest::newRow("accepted") << ScriptedAnswer::jsonText(200, R"({"status":true})") << true;
}

void TestFaxScreens::sendOutcome()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, accepted);

    _api.server->script("POST", newFaxRoute, answer);
    // A QPointer turns null when the screen is deleted, which lets the accepted row check that the
    // screen is really gone.
    QPointer<FaxCreateScreen> screen = openNewFax();
    QTRY_VERIFY(screen->optionsLoaded());
    step(screen, QStringLiteral("kind:MANUAL"));
    step(screen, QStringLiteral("type:999"));
    attachPhoto(screen, _photo);
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    // One post per press: by the time the bar is shown, even a reset connection has not led to
    // another try.
    QCOMPARE(_api.server->requestsTo(newFaxRoute).size(), 1);
    if (accepted) {
        compareLastBar(sent);
        QVERIFY(_navigator->top() == _first);
        // Waits, because the deletion may come later than the moment the screen leaves the
        // navigator.
        QTRY_VERIFY(!screen);
        return;
    }
    compareLastBar(failed);
    QVERIFY(_navigator->top() == screen);
    QVERIFY(!screen->busy());
    QVERIFY(screen->sendButton()->isVisibleTo(screen));
    // After a failure the kind, the typed number and the photo are all still there.
    QCOMPARE(screen->recipientKind(), QStringLiteral("MANUAL"));
    QCOMPARE(screen->manualField()->text(), QStringLiteral("999"));
    QCOMPARE(screen->photoPath(), _photo);
}

void TestFaxScreens::kindChangeClearsTheNumber()
{
    FaxCreateScreen *screen = openNewFax();
    QTRY_VERIFY(screen->optionsLoaded());
    step(screen, QStringLiteral("kind:vendors"));
    // With nothing chosen shownText() gives the hint, which depends on the kind: "Vendors" here,
    // "Customer Phone" for customers.
    QCOMPARE(screen->recipientPicker()->shownText(), QStringLiteral("Vendors"));
    step(screen, QStringLiteral("pick:Seven Supplies"));
    QCOMPARE(screen->recipientPicker()->shownText(), QStringLiteral("Seven Supplies"));

    step(screen, QStringLiteral("kind:customers"));
    // The number 777 belonged to a vendor; kept under another kind it would send the fax to the
    // wrong list's entry.
    QVERIFY(screen->recipientNumber().is_null());
    QVERIFY(screen->recipientPicker()->showsHint());

    // The prompt entry takes the form back to its start: no kind, no picker and no field for a
    // typed number.
    step(screen, QStringLiteral("kind:Select Fax To"));
    QVERIFY(!screen->recipientKind());
    QVERIFY(!screen->kindDropdown()->value());
    QVERIFY(!screen->recipientPicker());
    QVERIFY(!screen->manualField()->isVisibleTo(screen));
}

void TestFaxScreens::pickerDialogClosedWithoutAChoiceClearsIt()
{
    FaxCreateScreen *screen = openNewFax();
    QTRY_VERIFY(screen->optionsLoaded());
    // Both pickers get a value first, since clearing can only be seen on something that was set.
    step(screen, QStringLiteral("sender:+1 416 555 0100"));
    step(screen, QStringLiteral("kind:contacts"));
    step(screen, QStringLiteral("pick:+1 416 555 0111"));
    QCOMPARE(screen->recipientPicker()->shownText(), QStringLiteral("+1 416 555 0111"));

    // Each redraw rebuilds the pickers: take them anew.
    for (auto picker : {&FaxCreateScreen::senderPicker, &FaxCreateScreen::recipientPicker}) {
        // The member function is called in each round, so the click goes to the picker that exists
        // now and not to one replaced by the redraw after the first round.
        QTest::mouseClick((screen->*picker)(), Qt::LeftButton);
        QTRY_COMPARE(_navigator->top()->objectName(), QStringLiteral("singleSelectionDialog"));
        // Leaves the dialog without a tap on an entry. For these pickers that means an empty
        // choice, and the old number goes away; a cancelled file picker, in contrast, keeps the
        // old file.
        _navigator->pop();
        QTRY_VERIFY(_navigator->top() == screen);
        settleEventLoop();
    }
    QVERIFY(screen->senderNumber().is_null());
    QVERIFY(screen->recipientNumber().is_null());
    QVERIFY(screen->senderPicker()->showsHint());
    QVERIFY(screen->recipientPicker()->showsHint());
    // Only the number is cleared, not the kind it was chosen under.
    QCOMPARE(screen->recipientKind(), QStringLiteral("contacts"));
}

void TestFaxScreens::cancelledPickerOrCameraChangesNothing_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("cameraFails");
    QTest::addColumn<QString>("console");

    // An empty console text makes no statement about the log; the test skips that check for this
    // row.
    QTest::newRow("file picker cancelled") << "uploadFile" << false << "";
    QTest::newRow("no photo taken") << "takePhoto" << false << "No photo taken.";
    QTest::newRow("camera failed") << "takePhoto" << true << "Error taking photo: no camera";
}

void TestFaxScreens::cancelledPickerOrCameraChangesNothing()
{
    QFETCH(QString, entry);
    QFETCH(bool, cameraFails);
    QFETCH(QString, console);

    FaxMessageCreateScreen *screen = openFurtherFax(R"({"id":5,"remote":"+1 416 555 0143"})");
    // Both attachments are set beforehand, so that a cancelled attempt has something it could
    // wrongly overwrite.
    attachDocument(screen, _document);
    attachPhoto(screen, _photo);
    // Created after the two successful attachments, so that it records only the attempt below.
    ConsoleRecorder recorder;
    _picker->answer = std::nullopt;
    // An error and an empty optional are different outcomes: the first means the camera failed,
    // the second that the user took no photo. Each has its own console line, but neither changes
    // the photo path.
    _camera->answer = cameraFails ? Result<std::optional<QString>>(Error{QStringLiteral("no camera")})
                                  : Result<std::optional<QString>>(std::optional<QString>());
    auto *button = qobject_cast<QToolButton *>(sheetEntry(screen, entry));
    QVERIFY(button);
    button->click();
    QTRY_VERIFY(_navigator->top() == screen);
    QCOMPARE(screen->documentPath(), _document);
    QCOMPARE(screen->photoPath(), _photo);
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("fileName"))->text(), QStringLiteral("report.pdf"));
    if (!console.isEmpty())
        QCOMPARE(recorder.of(QStringLiteral("orvane.fax.form")), QStringList{console});
    // The user gets no bar in any of these cases; a failing camera shows up in the console only.
    QVERIFY(_api.messenger->bars.isEmpty());
}

void TestFaxScreens::documentIsListedByItsFileName()
{
    FaxMessageCreateScreen *screen = openFurtherFax(R"({"id":5,"remote":"+1 416 555 0143"})");
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("noFiles"))->text(), QStringLiteral("Empty"));
    QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("fileName")));

    attachPhoto(screen, _photo);
    // A photo is not listed.
    QVERIFY(screen->findChild<QLabel *>(QStringLiteral("noFiles")));
    // Nothing is sent in this test, so the path is only text to the screen: its last part,
    // "report.pdf", is what the list shows.
    attachDocument(screen, QStringLiteral("docs/q1/report.pdf"));
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("fileName"))->text(), QStringLiteral("report.pdf"));
    QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("noFiles")));

    screen->findChild<QToolButton *>(QStringLiteral("deleteDocument"))->click();
    // The path is cleared within the click, while the labels are looked up after pending events
    // have run.
    QVERIFY(screen->documentPath().isEmpty());
    QCoreApplication::processEvents();
    // Deleting the document leaves the photo attached, although the list now reads as empty.
    QCOMPARE(screen->photoPath(), _photo);
    QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("fileName")));
    QVERIFY(screen->findChild<QLabel *>(QStringLiteral("noFiles")));
}

void TestFaxScreens::furtherFaxBody()
{
    FaxMessageCreateScreen *screen = openFurtherFax(
        R"({"id":5,"remote":4165550143,"local":"+1 416 555 0100","status":20,"client":{"name":"Harbor Dental"}})");
    attachDocument(screen, _document);
    run(screen->createNewFaxMessage());
    // The id 5 becomes the text "5", while "remote" stays a number as in the record. The status
    // and the client are not sent.
    QCOMPARE(lastBody(newFaxMsgRoute), QStringLiteral(R"({"faxgroups_id":"5","fax_path":"fax/uploads/report.pdf",)"
                                                      R"("remote":4165550143,"local":"+1 416 555 0100"})"));
    // No wait is needed: when run() returns, the screen has already closed and the bar is shown.
    QVERIFY(_navigator->top() == _first);
    compareLastBar(sent);
}

void TestFaxScreens::conversationCard_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("owner");

    QTest::newRow("client and owner")
        << R"({"id":1,"remote":"+1 416 555 0143","status":20,"client":{"name":"Harbor Dental"},"owner":{"name":"Ann Keller"}})"
        << "Harbor Dental : +1 416 555 0143"
        << "Active"
        << "Ann Keller";
    // 25 is not one of the known codes 10, 20, 30 and 40, so it reads "All", the same as a record
    // without a state.
    QTest::newRow("state 25") << R"({"id":1,"remote":"+1 416 555 0143","status":25})"
                              << "+1 416 555 0143"
                              << "All"
                              << "N/A";
    QTest::newRow("no state") << R"({"id":1,"remote":"+1 416 555 0143"})"
                              << "+1 416 555 0143"
                              << "All"
                              << "N/A";
    // A code kept as text counts like the number: "30" gives "Finished", the state for 30.
    QTest::newRow("state kept as text") << R"({"id":1,"remote":"+1 416 555 0143","status":"30"})"
                                        << "+1 416 555 0143"
                                        << "Finished"
                                        << "N/A";
    // An empty client object gives an empty name in front of the separator; a null client, as in
    // the next row, gives the number alone.
    QTest::newRow("client without a name") << R"({"id":1,"remote":4165550143,"status":40,"client":{}})"
                                           << " : 4165550143"
                                           << "Spam"
                                           << "N/A";
    QTest::newRow("null client, owner without a name")
        << R"({"id":1,"remote":"+1 416 555 0143","status":10,"client":null,"owner":{"id":12}})"
        << "+1 416 555 0143"
        << "New"
        << "N/A";
}

void TestFaxScreens::conversationCard()
{
    QFETCH(QString, record);
    QFETCH(QString, title);
    QFETCH(QString, state);
    QFETCH(QString, owner);

    // The converted bytes live until the end of this statement, which is long enough because
    // openFurtherFax() parses them before it returns.
    FaxMessageCreateScreen *screen = openFurtherFax(record.toUtf8().constData());
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("conversationTitle"))->text(), title);
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("stateText"))->text(), state);
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("ownerText"))->text(), owner);
}

void TestFaxScreens::furtherFaxNeedsAnAttachment()
{
    FaxMessageCreateScreen *screen = openFurtherFax(R"({"id":5,"remote":"+1 416 555 0143"})");
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    compareLastBar(attachFirst);
    QVERIFY(!screen->busy());
    // The list of all requests can be checked here: this screen asks for nothing when it opens, so
    // any request would come from the press.
    QVERIFY(_api.server->requests().isEmpty());
}

void TestFaxScreens::afterAFailureTheSendButtonIsBack()
{
    // Two answers for two presses: the first fax fails at the last step, after the photo was
    // already converted.
    _api.server->scriptSequence("POST", newFaxMsgRoute,
                                {ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"),
                                 ScriptedAnswer::jsonText(200, R"({"status":true})")});
    FaxMessageCreateScreen *screen =
        openFurtherFax(R"({"id":"9","remote":"+1 416 555 0143","local":"+1 416 555 0100"})");
    attachPhoto(screen, _photo);
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(_api.messenger->bars.size(), 1);
    compareLastBar(failed);
    QVERIFY(_navigator->top() == screen);
    QVERIFY(screen->sendButton()->isVisibleTo(screen));
    QVERIFY(!screen->findChild<ProgressCircle *>(QStringLiteral("sending"))->isVisibleTo(screen));
    QCOMPARE(screen->photoPath(), _photo);

    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
    // The count goes to two, as the bar of the first attempt is still in the list; waiting for one
    // would pass before the second answer.
    QTRY_COMPARE(_api.messenger->bars.size(), 2);
    compareLastBar(sent);
    QCOMPARE(_api.server->requestsTo(newFaxMsgRoute).size(), 2);
    // With a photo alone the fax path is the address from the conversion, passed on as received.
    QCOMPARE(Json::text(_api.server->requestsTo(newFaxMsgRoute).last().json()->get_object(), "fax_path"),
             QStringLiteral("http://files/storage/fax/photo.pdf"));
    QVERIFY(_navigator->top() == _first);
}

// These tests show and click widgets, so they need the full application object and not the one
// without a GUI.
QTEST_MAIN(TestFaxScreens)
#include "test_fax_screens.moc"
