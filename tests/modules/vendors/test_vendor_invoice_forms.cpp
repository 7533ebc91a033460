// The vendor invoice create and edit forms against the stand-in backend: the
// bodies of "addNote" and "editNote", the checks, the uploads and what their
// answers give, the edit form's files and dates, the tiles, a second press
// and refused writes.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/vendors/vender_invoice_edit_screen.h"
#include "modules/vendors/vendor_invoice_create_screen.h"
#include "platform/date_dialogs.h"
#include "shared/components/default_button.h"
#include "support/outbox_fixture.h"
#include "support/picker_fakes.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// The first three are scripted as well as counted. The sync path is only counted, to tell whether
// a save went as far as the sync.
const QString addPath = QStringLiteral("/api/addNote");
const QString editPath = QStringLiteral("/api/editNote");
const QString uploadPath = QStringLiteral("/api/upload-file");
const QString syncPath = QStringLiteral("/api/checkUpdatesSince");
// Red marks an upload or write that failed. The plain colour serves both "Updated successfully"
// and "Not updated", so a test that needs to tell those two apart has to compare the text.
const QColor failedRed = QColor::fromRgba(0xFFF44336);
const QColor plainBar = QColor::fromRgba(0xFF323232);

// The time is 22:00 UTC on purpose: in a zone two or more hours ahead it is already the 17th, so a
// form that converted it would show the wrong day. editDates() expects the 16th.
const char *storedInvoice =
    R"({"id":501,"vendor_id":31,"invoice_number":"INV-1001","invoice_date":"2024-05-16T22:00:00.000000Z",)"
    R"("total_before_tax":125000,"tax":16250,"shipping":2500,"total":143750,"files":["inv/s1.pdf","inv/s2.pdf"]})";

// Lays the patch over the stored invoice member by member. A null in the patch is stored as null
// and does not take the member away, and members it does not name stay as they were.
// {"tax":"1250"} changes the tax alone. An empty patch is read as {}, because an empty text is not
// JSON.
Json::Object invoiceWith(const QString &patch)
{
    Json::Object invoice = parsed(storedInvoice).as_object();
    const Json::Value changes = parsed(patch.isEmpty() ? QStringLiteral("{}") : patch);
    for (const auto &entry : changes.as_object())
        invoice[entry.key()] = entry.value();
    return invoice;
}

} // namespace

// These forms write straight to the server and not through the outbox, so the tests read the
// recorded requests, the bars and the count of callbacks. A test that expects nothing to happen
// first lets the event loop settle, so that a late request would still be noticed.
class TestVendorInvoiceForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void createSendsTheBodyThenSyncsThenCallsBackThenCloses();
    void closeIconLeavesWithoutSaving();
    void amountChecks_data();
    void amountChecks();
    void emptyNumber_data();
    void emptyNumber();
    void uploadsGoOneAtATimeAndRefusedOnesAreNamed();
    void uploadAnswers_data();
    void uploadAnswers();
    void lostUploadKeepsTheForm();
    void vanishedFileIsLeftOutAndNamed();
    void editFiles_data();
    void editFiles();
    void storedEntryNamingALocalFileIsNeverRead();
    void editDates_data();
    void editDates();
    void editFillsTheFieldsAsStored();
    void tiles_data();
    void tiles();
    void storedPictureComesFromStorage();
    void removeTakesThatEntry();
    void cameraPhotoIsUploaded();
    void secondPressWhileSavingSendsNothing();
    void refusedCreateKeepsTheForm();
    void editSuccessAndRefusal();

private:
    VendorInvoiceCreateScreen *openCreate(const QString &vendorId = QStringLiteral("12"));
    VendorInvoiceEditScreen *openEdit(const Json::Object &record);
    // Only compares the pointer, so it may be asked after the form has been deleted.
    bool isOpen(QWidget *form) const { return _fx.navigator->routes().contains(form); }
    static OutlinedTextField *field(QWidget *form, const char *name)
    {
        return form->findChild<OutlinedTextField *>(QString::fromLatin1(name));
    }
    static void type(QWidget *form, const char *name, const QString &text);
    static void save(QWidget *form) { form->findChild<DefaultButton *>(QStringLiteral("save"))->click(); }
    void pickDate(QWidget *form, QDate day);
    void pickFiles(QWidget *form, const QStringList &paths);
    QString localFile(const QString &name, const QByteArray &bytes = "bytes");
    Json::Object sentBody(const QString &path);

    OutboxFixture _fx;
    std::unique_ptr<DemoBackend> _demo;
    // Holds the files that the tests pick. The folder is removed from disk with the object, so
    // each test starts with an empty one.
    std::unique_ptr<QTemporaryDir> _files;
    // Stands in for the system's file dialog: pickFiles() sets the answer before it presses the
    // button that asks for it.
    std::unique_ptr<RecordingFilePicker> _picker;
    std::unique_ptr<RecordingCamera> _camera;
    // Counts the runs of the callback that openCreate() hands to the form. It stays 0 when a save
    // is refused or the form is closed without saving.
    int _saved = 0;
};

void TestVendorInvoiceForms::init()
{
    QVERIFY(_fx.setUp());
    _demo = std::make_unique<DemoBackend>(*_fx.server);
    _files = std::make_unique<QTemporaryDir>();
    _picker = std::make_unique<RecordingFilePicker>();
    _camera = std::make_unique<RecordingCamera>();
    // Saving a new invoice ends in a sync, so each test gets its own manager and no sync state
    // from the test before.
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    _saved = 0;
}

void TestVendorInvoiceForms::cleanup()
{
    _fx.tearDown();
    SyncStreamManager::setInstance(nullptr);
    _camera.reset();
    _picker.reset();
    _demo.reset();
    _files.reset();
}

// The callback only counts. A test that needs to know when it runs, compared with the requests,
// builds the form with a callback of its own.
VendorInvoiceCreateScreen *TestVendorInvoiceForms::openCreate(const QString &vendorId)
{
    auto *form = new VendorInvoiceCreateScreen(vendorId, [this]() -> QCoro::Task<> {
        ++_saved;
        // Without co_return the lambda would be no coroutine and could not give back a task.
        co_return;
    });
    _fx.navigator->open(form);
    return form;
}

// The id is passed apart from the record, as text, and is "501" whatever id the record holds.
VendorInvoiceEditScreen *TestVendorInvoiceForms::openEdit(const Json::Object &record)
{
    auto *form = new VendorInvoiceEditScreen(QStringLiteral("501"), record);
    _fx.navigator->open(form);
    return form;
}

// Old text is selected and deleted first, since the keys would otherwise be added to it: the
// create form's amounts start as "0". An empty text leaves the field cleared.
void TestVendorInvoiceForms::type(QWidget *form, const char *name, const QString &text)
{
    QLineEdit *edit = field(form, name)->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Takes the user's way: a press on the date field opens the dialog as the top route, the day is
// set and confirmed, and the form has to be on top again before the function returns.
void TestVendorInvoiceForms::pickDate(QWidget *form, QDate day)
{
    QTest::mouseClick(form->findChild<QLineEdit *>(QStringLiteral("invoiceDate")), Qt::LeftButton);
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("dateDialog"));
    auto *calendar = dialog->findChild<CalendarView *>(QStringLiteral("calendar"));
    // Today preselected, whatever the field holds.
    QCOMPARE(calendar->current(), QDate::currentDate());
    // Both ends are included: the first day of 2000 and the first day of 2101 can be chosen, the
    // days just outside cannot.
    QVERIFY(calendar->isSelectable(QDate(2000, 1, 1)) && calendar->isSelectable(QDate(2101, 1, 1)));
    QVERIFY(!calendar->isSelectable(QDate(1999, 12, 31)) && !calendar->isSelectable(QDate(2101, 1, 2)));
    calendar->setCurrent(day);
    dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    // Lets work still queued after the dialog closed run, so that the caller reads the form with
    // the new day in it.
    settleEventLoop();
}

void TestVendorInvoiceForms::pickFiles(QWidget *form, const QStringList &paths)
{
    // Set before the sheet is opened, because the fake picker gives this list as soon as it is
    // asked.
    _picker->answer = paths;
    form->findChild<QToolButton *>(QStringLiteral("attachmentBox"))->click();
    QWidget *sheet = _fx.navigator->top();
    QCOMPARE(sheet->objectName(), QStringLiteral("attachmentSheet"));
    sheet->findChild<QToolButton *>(QStringLiteral("pickFiles"))->click();
    QTRY_COMPARE(_fx.navigator->top(), form);
    settleEventLoop();
}

// Writes a real file and gives its full path. A failed open or a short write gives an empty path.
// The file is closed when the function returns, so the form later reads the whole content.
QString TestVendorInvoiceForms::localFile(const QString &name, const QByteArray &bytes)
{
    const QString path = _files->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Anything but exactly one request gives an empty object, so the checks on its members fail when
// the body was never sent and also when it was sent twice.
Json::Object TestVendorInvoiceForms::sentBody(const QString &path)
{
    const QList<RecordedRequest> sent = _fx.server->requestsTo(path);
    if (sent.size() != 1)
        return {};
    return parsed(QString::fromUtf8(sent.front().body)).as_object();
}

void TestVendorInvoiceForms::createSendsTheBodyThenSyncsThenCallsBackThenCloses()
{
    QStringList steps;
    auto *form = new VendorInvoiceCreateScreen(QStringLiteral("12"), [&]() -> QCoro::Task<> {
        // The callback notes how many requests of each kind the server has seen by then. "1" and
        // "1" mean that the invoice was written and the sync was asked before the callback ran.
        steps.append(QString::number(_fx.server->requestsTo(addPath).size()));
        steps.append(QString::number(_fx.server->requestsTo(syncPath).size()));
        steps.append(isOpen(_fx.navigator->top()) ? QStringLiteral("open") : QStringLiteral("closed"));
        co_return;
    });
    _fx.navigator->open(form);
    // Each field starts as "0" and not empty, so an untouched form passes the checks and can be
    // saved, as this test does.
    for (const char *name : {"invoiceNumber", "tax", "subtotal", "shipping", "total"})
        QCOMPARE(field(form, name)->text(), QStringLiteral("0"));
    QCOMPARE(form->dateText(), QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    QVERIFY(form->findChild<QLabel *>(QStringLiteral("noAttachments"))->isVisible());
    pickDate(form, QDate(2024, 5, 17));
    QCOMPARE(form->dateText(), QStringLiteral("17-05-2024"));

    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(steps, QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("open")}));
    const RecordedRequest sent = _fx.server->requestsTo(addPath).front();
    // The vendor and the amounts leave as texts, and the date as midnight of the chosen day
    // without a zone. The picked 17-05-2024 becomes 2024-05-17T00:00:00.000. As the body is
    // compared as text, the order of the members counts too.
    QCOMPARE(QString::fromUtf8(sent.body),
             QStringLiteral(R"({"model":"VendorInvoices","vendor_id":"12","invoice_number":"0",)"
                            R"("invoice_date":"2024-05-17T00:00:00.000","tax":"0","total_before_tax":"0",)"
                            R"("shipping":"0","total":"0","files":[]})"));
    QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(_fx.server->requestsTo(uploadPath).isEmpty());
    QVERIFY(_fx.messenger->bars.isEmpty());
    // The demo keeps the typed amounts and the vendor as numbers, the number as its text.
    const Json::Object stored = _demo->rows(QStringLiteral("VendorInvoices")).back().as_object();
    QVERIFY(stored.at("vendor_id").is_int64() && stored.at("total").is_int64());
    QCOMPARE(Json::integer(stored, "vendor_id"), 12);
    QCOMPARE(Json::text(stored, "invoice_number"), QStringLiteral("0"));
}

void TestVendorInvoiceForms::closeIconLeavesWithoutSaving()
{
    VendorInvoiceCreateScreen *form = openCreate();
    // A file is picked to show that picking alone uploads nothing: the upload belongs to the save.
    pickFiles(form, {localFile(QStringLiteral("a.pdf"))});
    form->findChild<QToolButton *>(QStringLiteral("close"))->click();
    QTRY_VERIFY(!isOpen(form));
    // The checks below look for requests that must not come, so anything the closing might still
    // start is given time to show up.
    settleEventLoop();
    QVERIFY(_fx.server->requestsTo(uploadPath).isEmpty());
    QVERIFY(_fx.server->requestsTo(addPath).isEmpty());
    QVERIFY(_fx.server->requestsTo(syncPath).isEmpty());
    QCOMPARE(_saved, 0);
}

void TestVendorInvoiceForms::amountChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Four fields with five inputs each. Only plain digits pass: a decimal point, a minus sign, an
    // inner space and an empty field are all refused.
    for (const char *name : {"tax", "subtotal", "shipping", "total"}) {
        QTest::addRow("%s 12.5", name) << name << "12.5" << false;
        QTest::addRow("%s -3", name) << name << "-3" << false;
        QTest::addRow("%s empty", name) << name << "" << false;
        QTest::addRow("%s 1 2", name) << name << "1 2" << false;
        QTest::addRow("%s 1250", name) << name << "1250" << true;
    }
}

void TestVendorInvoiceForms::amountChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    VendorInvoiceCreateScreen *form = openCreate();
    type(form, name.toLatin1().constData(), typed);
    save(form);
    settleEventLoop();
    OutlinedTextField *checked = field(form, name.toLatin1().constData());
    if (accepted) {
        QTRY_VERIFY(!isOpen(form));
        // The subtotal field is sent as "total_before_tax"; the other three go out under their own
        // names. The typed text arrives unchanged, so "1250" stays a text.
        QCOMPARE(
            Json::text(sentBody(addPath), name == QLatin1String("subtotal") ? "total_before_tax" : name.toStdString()),
            typed);
        return;
    }
    QVERIFY(checked->hasError());
    // The field is marked but has no message, unlike the invoice number of the create form.
    QCOMPARE(checked->errorText(), QString());
    QVERIFY(isOpen(form));
    QVERIFY(_fx.server->requestsTo(addPath).isEmpty());
    QCOMPARE(_saved, 0);
}

// The two forms report the same mistake differently: the create form puts a message at the field
// and shows no bar, the edit form only marks the field and shows one plain bar.
void TestVendorInvoiceForms::emptyNumber_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("bars");
    QTest::newRow("create") << false << "This field is required" << QStringList();
    QTest::newRow("edit") << true << "" << QStringList{"Not updated"};
}

void TestVendorInvoiceForms::emptyNumber()
{
    QFETCH(bool, edit);
    QFETCH(QString, message);
    QFETCH(QStringList, bars);
    // The cast gives both branches of the conditional one type, as the two screens are different
    // classes.
    QWidget *form = edit ? static_cast<QWidget *>(openEdit(invoiceWith({}))) : openCreate();
    type(form, "invoiceNumber", QString());
    save(form);
    settleEventLoop();
    QVERIFY(field(form, "invoiceNumber")->hasError());
    QCOMPARE(field(form, "invoiceNumber")->errorText(), message);
    QStringList shown;
    // The texts are collected and compared as a list, so the create form also fails here if it
    // shows a bar it should not.
    for (const SnackBar &bar : _fx.messenger->bars) {
        shown.append(bar.text);
        QCOMPARE(bar.background, plainBar);
        QCOMPARE(bar.duration, 4000ms);
    }
    QCOMPARE(shown, bars);
    QVERIFY(isOpen(form));
    QVERIFY(_fx.server->requestsTo(edit ? editPath : addPath).isEmpty());
}

void TestVendorInvoiceForms::uploadsGoOneAtATimeAndRefusedOnesAreNamed()
{
    // The first answer goes to a.pdf and the second to b.pdf. That pairing holds only because the
    // files go up one after the other in the order they were picked.
    _fx.server->scriptSequence("POST", uploadPath,
                               {ScriptedAnswer::jsonText(200, R"("inv/a.pdf")"),
                                ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})")});
    VendorInvoiceCreateScreen *form = openCreate();
    const QString a = localFile(QStringLiteral("a.pdf"), "%PDF-a");
    const QString b = localFile(QStringLiteral("b.pdf"), "%PDF-b");
    pickFiles(form, {a, b});
    QCOMPARE(form->attachments().size(), 2);
    save(form);
    // A refused file does not stop the invoice: the form still closes, and the invoice is sent
    // with the accepted path alone. A lost connection is treated differently, as
    // lostUploadKeepsTheForm() shows.
    QTRY_VERIFY(!isOpen(form));

    const QList<RecordedRequest> uploads = _fx.server->requestsTo(uploadPath);
    QCOMPARE(uploads.size(), 2);
    QCOMPARE(uploads.front().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(uploads.front().parts.size(), 1);
    const MultipartPart part = uploads.front().parts.front();
    QCOMPARE(part.name, QByteArray("file"));
    QCOMPARE(part.fileName, QByteArray("a.pdf"));
    // The type is the general one even for a .pdf, so it is not taken from the ending of the name.
    QCOMPARE(part.contentType, QByteArray("application/octet-stream"));
    QCOMPARE(part.data, QByteArray("%PDF-a"));
    QCOMPARE(uploads.at(1).parts.front().fileName, QByteArray("b.pdf"));
    QCOMPARE(written(sentBody(addPath).at("files")), QStringLiteral(R"(["inv/a.pdf"])"));
    QCOMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Failed to upload file: b.pdf"));
    QCOMPARE(_fx.messenger->bars.front().background, failedRed);
    QCOMPARE(_saved, 1);
}

// All these answers come with status 200, so only the content decides. A path is taken from a JSON
// text, or from an object whose "file" member is a text. Any other answer counts as a failed
// upload, even a list that holds the right path.
void TestVendorInvoiceForms::uploadAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("files");
    QTest::newRow("text") << QByteArray(R"("inv/b.pdf")") << R"(["inv/b.pdf"])";
    QTest::newRow("object with file") << QByteArray(R"({"file":"inv/b.pdf","size":6})") << R"(["inv/b.pdf"])";
    QTest::newRow("object without file") << QByteArray(R"({"imageUrl":"inv/b.pdf"})") << "[]";
    QTest::newRow("file not a text") << QByteArray(R"({"file":7})") << "[]";
    QTest::newRow("not JSON") << QByteArray("inv/b.pdf") << "[]";
    QTest::newRow("a list") << QByteArray(R"(["inv/b.pdf"])") << "[]";
}

void TestVendorInvoiceForms::uploadAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, files);
    // Sent as raw bytes under the JSON type, so that the row with broken JSON can be answered too.
    _fx.server->script("POST", uploadPath, ScriptedAnswer::text(200, answer, "application/json"));
    VendorInvoiceCreateScreen *form = openCreate();
    pickFiles(form, {localFile(QStringLiteral("b.pdf"))});
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(written(sentBody(addPath).at("files")), files);
    // An answer without a usable path leaves the entry out and shows one bar; a good one shows
    // none.
    QCOMPARE(_fx.messenger->bars.size(), files == QLatin1String("[]") ? 1 : 0);
}

// A broken connection stops the whole save, where a refusal with a status only leaves out that
// file. The invoice is not written, the sync and the callback do not run, and the form stays open
// for another try.
void TestVendorInvoiceForms::lostUploadKeepsTheForm()
{
    _fx.server->script("POST", uploadPath, ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    VendorInvoiceCreateScreen *form = openCreate();
    pickFiles(form, {localFile(QStringLiteral("a.pdf"))});
    save(form);
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Failed to upload file: a.pdf"));
    QCOMPARE(_fx.messenger->bars.front().background, failedRed);
    settleEventLoop();
    QVERIFY(isOpen(form));
    QVERIFY(!form->isSaving());
    QVERIFY(_fx.server->requestsTo(addPath).isEmpty());
    QVERIFY(_fx.server->requestsTo(syncPath).isEmpty());
    QCOMPARE(_saved, 0);
}

// The file disappears between picking and saving. It is named in a bar and skipped without a
// request, and the save goes on with the other one.
void TestVendorInvoiceForms::vanishedFileIsLeftOutAndNamed()
{
    VendorInvoiceCreateScreen *form = openCreate();
    const QString gone = localFile(QStringLiteral("gone.pdf"));
    const QString kept = localFile(QStringLiteral("kept.pdf"));
    pickFiles(form, {gone, kept});
    QVERIFY(QFile::remove(gone));
    // Both messages have to be announced before the save. QtTest fails the test if an announced
    // message does not come, so these lines also check that the missing file is noticed and the
    // other one is sent.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("File does not exist: ") + gone));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Uploading file: ") + kept));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_fx.server->requestsTo(uploadPath).size(), 1);
    // No answer is scripted here, so this path is the one the demo backend gives to an uploaded
    // kept.pdf.
    QCOMPARE(written(sentBody(addPath).at("files")), QStringLiteral(R"(["uploads/kept.pdf"])"));
    QCOMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Failed to upload file: gone.pdf"));
}

// In removeAt, -1 means that nothing is removed and 0 takes the first stored file. In the expected
// lists the stored files keep their order and a new one comes after them.
void TestVendorInvoiceForms::editFiles_data()
{
    QTest::addColumn<bool>("addFile");
    QTest::addColumn<int>("uploadStatus");
    QTest::addColumn<int>("removeAt");
    QTest::addColumn<QString>("files");
    QTest::addColumn<int>("uploads");
    QTest::newRow("upload accepted") << true << 200 << -1 << R"(["inv/s1.pdf","inv/s2.pdf","inv/new.pdf"])" << 1;
    QTest::newRow("upload refused") << true << 500 << -1 << R"(["inv/s1.pdf","inv/s2.pdf"])" << 1;
    QTest::newRow("no new file") << false << 200 << -1 << R"(["inv/s1.pdf","inv/s2.pdf"])" << 0;
    QTest::newRow("s1 removed") << false << 200 << 0 << R"(["inv/s2.pdf"])" << 0;
    QTest::newRow("s1 removed, one added") << true << 200 << 0 << R"(["inv/s2.pdf","inv/new.pdf"])" << 1;
}

void TestVendorInvoiceForms::editFiles()
{
    QFETCH(bool, addFile);
    QFETCH(int, uploadStatus);
    QFETCH(int, removeAt);
    QFETCH(QString, files);
    QFETCH(int, uploads);
    _fx.server->script("POST", uploadPath,
                       uploadStatus == 200 ? ScriptedAnswer::jsonText(200, R"("inv/new.pdf")")
                                           : ScriptedAnswer::jsonText(uploadStatus, R"({"message":"no"})"));
    VendorInvoiceEditScreen *form = openEdit(invoiceWith({}));
    QCOMPARE(form->attachments().size(), 2);
    // Removed before a file is added, so that the index counts the stored entries only.
    if (removeAt >= 0)
        form->findChildren<QToolButton *>(QStringLiteral("remove")).at(removeAt)->click();
    settleEventLoop();
    if (addFile)
        pickFiles(form, {localFile(QStringLiteral("new.pdf"))});
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_fx.server->requestsTo(uploadPath).size(), uploads);
    const Json::Object body = sentBody(editPath);
    QCOMPARE(written(body.at("files")), files);
    QCOMPARE(Json::text(body, "id"), QStringLiteral("501"));
    // The stored record has a vendor, but the edit does not send it back; the list of keys below
    // fixes the whole set and its order.
    QVERIFY(!body.contains("vendor_id"));
    QStringList keys;
    for (const auto &member : body)
        keys.append(QString::fromUtf8(member.key().data(), qsizetype(member.key().size())));
    QCOMPARE(keys, QStringList({"model", "id", "invoice_number", "invoice_date", "tax", "total_before_tax", "shipping",
                                "total", "files"}));
    QVERIFY(_fx.server->requestsTo(addPath).isEmpty());
    // Unlike the create form, the edit form closes without asking for a sync.
    QVERIFY(_fx.server->requestsTo(syncPath).isEmpty());
}

// An entry that came with the record is a name in the storage, even if a file with that very path
// exists on this machine. Only entries picked in the form are read from disk and uploaded, so both
// stored entries have to go back unchanged.
void TestVendorInvoiceForms::storedEntryNamingALocalFileIsNeverRead()
{
    const QString secret = localFile(QStringLiteral("id_rsa"), "PRIVATE KEY");
    const QString picture = localFile(QStringLiteral("private.png"), pngBytes(QImage(8, 8, QImage::Format_RGB32)));
    Json::Object invoice = invoiceWith({});
    invoice["files"] = Json::Array{Json::fromQString(secret), Json::fromQString(picture)};
    VendorInvoiceEditScreen *form = openEdit(invoice);
    settleEventLoop();
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QVERIFY(_fx.server->requestsTo(uploadPath).isEmpty());
    // The stored picture was asked of the storage only.
    QCOMPARE(_fx.server->requestsTo(QStringLiteral("/storage/") + picture).size(), 1);
    const QString files = written(sentBody(editPath).at("files"));
    QVERIFY(!files.contains(QStringLiteral("PRIVATE KEY")));
    QCOMPARE(files, written(Json::Array{Json::fromQString(secret), Json::fromQString(picture)}));
}

// The day is taken as written and the time is dropped, without a change of zone. A date that
// cannot be read shows today but goes back as it was stored, so a save does not put today's date
// in its place. Once the user picks a day, that day is sent.
void TestVendorInvoiceForms::editDates_data()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("picked");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("sent");
    QTest::newRow("UTC late evening") << R"("2024-05-16T22:00:00.000000Z")" << QDate() << "16-05-2024"
                                      << R"("2024-05-16T00:00:00.000")";
    QTest::newRow("picked") << R"("2024-05-16T22:00:00.000000Z")" << QDate(2024, 5, 20) << "20-05-2024"
                            << R"("2024-05-20T00:00:00.000")";
    QTest::newRow("plain date") << R"("2024-03-05")" << QDate() << "05-03-2024"
                                << R"("2024-03-05T00:00:00.000")";
    QTest::newRow("unreadable") << R"("soon")" << QDate() << today << R"("soon")";
    QTest::newRow("unreadable, picked") << R"("soon")" << QDate(2024, 5, 20) << "20-05-2024"
                                        << R"("2024-05-20T00:00:00.000")";
    QTest::newRow("a number") << "20240516" << QDate() << today << "20240516";
}

void TestVendorInvoiceForms::editDates()
{
    QFETCH(QString, stored);
    QFETCH(QDate, picked);
    QFETCH(QString, shown);
    QFETCH(QString, sent);
    Json::Object invoice = invoiceWith({});
    // The column holds JSON text, so a row can store a number as well as a quoted date.
    invoice["invoice_date"] = parsed(stored);
    VendorInvoiceEditScreen *form = openEdit(invoice);
    // An invalid QDate in the table means that the user leaves the date alone.
    if (picked.isValid())
        pickDate(form, picked);
    QCOMPARE(form->dateText(), shown);
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(written(sentBody(editPath).at("invoice_date")), sent);
}

void TestVendorInvoiceForms::editFillsTheFieldsAsStored()
{
    // Numbers and texts are both shown as they are stored, and null gives an empty field. The
    // total of 12.5 is shown too, although the create form refuses that value when it is typed.
    VendorInvoiceEditScreen *form =
        openEdit(invoiceWith(R"({"invoice_number":1042,"tax":"1250","shipping":null,"total":12.5})"));
    QCOMPARE(field(form, "invoiceNumber")->text(), QStringLiteral("1042"));
    QCOMPARE(field(form, "subtotal")->text(), QStringLiteral("125000"));
    QCOMPARE(field(form, "tax")->text(), QStringLiteral("1250"));
    QCOMPARE(field(form, "shipping")->text(), QString());
    QCOMPARE(field(form, "total")->text(), QStringLiteral("12.5"));
    QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("invoiceDate"))->placeholderText(),
             QStringLiteral("Invoice Date"));
    // Opened on a stored record missing members, the form still opens.
    VendorInvoiceEditScreen *bare = openEdit(Json::Object{{"id", 9}});
    QCOMPARE(field(bare, "invoiceNumber")->text(), QString());
    QVERIFY(bare->attachments().isEmpty());
    QCOMPARE(bare->dateText(), QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
}

// The ending alone chooses the tile, and its case matters: c.jpg gets a picture tile, photo.JPG a
// file tile.
void TestVendorInvoiceForms::tiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tile");
    QTest::newRow("scan.pdf") << "scan.pdf"
                              << "fileTile";
    QTest::newRow("photo.JPG") << "photo.JPG"
                               << "fileTile";
    QTest::newRow("a.png") << "a.png"
                           << "pictureTile";
    QTest::newRow("b.jpeg") << "b.jpeg"
                            << "pictureTile";
    QTest::newRow("c.jpg") << "c.jpg"
                           << "pictureTile";
}

void TestVendorInvoiceForms::tiles()
{
    QFETCH(QString, name);
    QFETCH(QString, tile);
    VendorInvoiceCreateScreen *form = openCreate();
    // The file holds the word "bytes" and no picture, so the tile cannot depend on the content.
    pickFiles(form, {localFile(name)});
    QWidget *shown = form->findChild<QWidget *>(tile);
    QVERIFY(shown);
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("attachmentStrip"))->isVisible());
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("attachmentStrip"))->maximumHeight() <= 200);
    QVERIFY(!form->findChild<QLabel *>(QStringLiteral("noAttachments"))->isVisible());
    if (tile == QLatin1String("fileTile"))
        QCOMPARE(shown->findChild<QLabel *>(QStringLiteral("tileName"))->text(), name);
}

void TestVendorInvoiceForms::storedPictureComesFromStorage()
{
    Json::Object invoice = invoiceWith({});
    invoice["files"] = Json::Array{"vendor_invoices/INV-1001-receipt.png", "inv/s1.pdf"};
    VendorInvoiceEditScreen *form = openEdit(invoice);
    // The stored entry is added to "/storage/" as it is. The request goes out after the form has
    // opened, hence the wait.
    QTRY_COMPARE(_fx.server->requestsTo(QStringLiteral("/storage/vendor_invoices/INV-1001-receipt.png")).size(), 1);
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("pictureTile")));
    // The tile shows only the last part of the path: "inv/s1.pdf" becomes "s1.pdf".
    QCOMPARE(
        form->findChild<QWidget *>(QStringLiteral("fileTile"))->findChild<QLabel *>(QStringLiteral("tileName"))->text(),
        QStringLiteral("s1.pdf"));
}

void TestVendorInvoiceForms::removeTakesThatEntry()
{
    VendorInvoiceCreateScreen *form = openCreate();
    pickFiles(form, {localFile(QStringLiteral("a.pdf")), localFile(QStringLiteral("b.pdf")),
                     localFile(QStringLiteral("c.pdf"))});
    // The middle entry is taken, so that removing the first or the last one by mistake would show
    // in the names below.
    form->findChildren<QToolButton *>(QStringLiteral("remove")).at(1)->click();
    settleEventLoop();
    QStringList names;
    for (const VendorInvoiceFormFrame::Attachment &entry : form->attachments())
        names.append(entry.path.section(QLatin1Char('/'), -1));
    QCOMPARE(names, QStringList({"a.pdf", "c.pdf"}));
    // The buttons have to shrink with the entries, as a press is tied to the position of its
    // button.
    QCOMPARE(form->findChildren<QToolButton *>(QStringLiteral("remove")).size(), 2);
}

void TestVendorInvoiceForms::cameraPhotoIsUploaded()
{
    VendorInvoiceCreateScreen *form = openCreate();
    // Opens the sheet, presses the camera button and waits for the form to be on top again. The
    // camera's answer has to be set before each call.
    const auto takePhoto = [&] {
        form->findChild<QToolButton *>(QStringLiteral("attachmentBox"))->click();
        _fx.navigator->top()->findChild<QToolButton *>(QStringLiteral("takePhoto"))->click();
        QTRY_COMPARE(_fx.navigator->top(), form);
        settleEventLoop();
    };
    // A success without a path means that no photo was taken: it leaves a debug line and no entry.
    _camera->answer = Result<std::optional<QString>>(std::optional<QString>());
    QTest::ignoreMessage(QtDebugMsg, "No photo taken.");
    takePhoto();
    // A camera that fails leaves a warning, and again no entry. The form stays usable, as the
    // third try shows.
    _camera->answer = Result<std::optional<QString>>(Error{QStringLiteral("no camera")});
    QTest::ignoreMessage(QtWarningMsg, "Error taking photo: no camera");
    takePhoto();
    QVERIFY(form->attachments().isEmpty());
    _camera->answer =
        Result<std::optional<QString>>(std::optional<QString>(localFile(QStringLiteral("shot.jpg"), "jpeg-shot")));
    takePhoto();
    QCOMPARE(form->attachments().size(), 1);
    // The mark tells a file added here from one that came with a stored record; only the former is
    // uploaded.
    QVERIFY(form->attachments().front().picked);
    // Three tries and three requests for a photo: the camera was asked once each time, also when
    // it gave nothing.
    QCOMPARE(_camera->modes, QList<CameraCapture::Mode>(3, CameraCapture::Mode::Photo));

    // The photo goes up like a picked file, and the invoice carries the stored path.
    _fx.server->script("POST", uploadPath, ScriptedAnswer::jsonText(200, R"("inv/shot.jpg")"));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    const QList<RecordedRequest> uploads = _fx.server->requestsTo(uploadPath);
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.front().parts.front().fileName, QByteArray("shot.jpg"));
    QCOMPARE(uploads.front().parts.front().data, QByteArray("jpeg-shot"));
    QCOMPARE(written(sentBody(addPath).at("files")), QStringLiteral(R"(["inv/shot.jpg"])"));
}

void TestVendorInvoiceForms::secondPressWhileSavingSendsNothing()
{
    // The answer is held back for 300 ms, so that the form is still saving while the checks and
    // the second attempt run.
    _fx.server->script("POST", addPath, ScriptedAnswer::jsonText(200, R"({"status":true})").after(300ms));
    VendorInvoiceCreateScreen *form = openCreate();
    save(form);
    QTRY_COMPARE(_fx.server->requestsTo(addPath).size(), 1);
    QVERIFY(form->isSaving());
    QVERIFY(!form->findChild<DefaultButton *>(QStringLiteral("save"))->isEnabled());
    // Called directly, because a click on the disabled button would do nothing. The form itself
    // has to turn the second save away; otherwise two invoices would be written and the count
    // below would be 2.
    run(form->save());
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_fx.server->requestsTo(addPath).size(), 1);
    QCOMPARE(_saved, 1);
}

// After a refusal the typed values, the form and an enabled save button have to remain, so that
// the user can correct and try again. The sync and the callback belong to a successful write and
// must not run.
void TestVendorInvoiceForms::refusedCreateKeepsTheForm()
{
    _fx.server->script("POST", addPath, ScriptedAnswer::jsonText(422, R"({"message":"The given data was invalid."})"));
    VendorInvoiceCreateScreen *form = openCreate();
    type(form, "invoiceNumber", QStringLiteral("INV-7"));
    type(form, "total", QStringLiteral("900"));
    save(form);
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Failed to add note"));
    QCOMPARE(_fx.messenger->bars.front().background, failedRed);
    settleEventLoop();
    QVERIFY(isOpen(form));
    QVERIFY(!form->isSaving());
    QVERIFY(form->findChild<DefaultButton *>(QStringLiteral("save"))->isEnabled());
    QCOMPARE(field(form, "invoiceNumber")->text(), QStringLiteral("INV-7"));
    QCOMPARE(field(form, "total")->text(), QStringLiteral("900"));
    QCOMPARE(_saved, 0);
    QVERIFY(_fx.server->requestsTo(syncPath).isEmpty());
}

void TestVendorInvoiceForms::editSuccessAndRefusal()
{
    // Written to the demo: the typed amounts come back stored as numbers.
    VendorInvoiceEditScreen *form = openEdit(_demo->rows(QStringLiteral("VendorInvoices")).front().as_object());
    type(form, "tax", QStringLiteral("17000"));
    save(form);
    QTRY_VERIFY(!isOpen(form));
    QCOMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Updated successfully"));
    QCOMPARE(_fx.messenger->bars.front().background, plainBar);
    QCOMPARE(_fx.messenger->bars.front().duration, 4000ms);
    const Json::Object stored = _demo->rows(QStringLiteral("VendorInvoices")).front().as_object();
    QCOMPARE(Json::integer(stored, "tax"), 17000);
    // The amount was typed and sent as text, so this shows that the demo turned it into a number.
    QVERIFY(stored.at("tax").is_int64());

    // Cleared so that the single bar awaited below is the one of the refused save and not the
    // earlier success.
    _fx.messenger->bars.clear();
    _fx.server->script("POST", editPath, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    VendorInvoiceEditScreen *refused = openEdit(invoiceWith({}));
    // Nothing was changed in this form, yet the edit is sent, which is how it meets the scripted
    // error.
    save(refused);
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Failed to update invoice"));
    QCOMPARE(_fx.messenger->bars.front().background, failedRed);
    settleEventLoop();
    QVERIFY(isOpen(refused));
}

// Makes a main() with a widget application, so these tests build into a program of their own,
// apart from the vendor form tests.
QTEST_MAIN(TestVendorInvoiceForms)
#include "test_vendor_invoice_forms.moc"
