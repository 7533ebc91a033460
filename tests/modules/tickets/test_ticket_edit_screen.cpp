// The ticket edit form against the stand-in backend: what the outbox keeps of
// an edit and replays, the content conversion, the five look-ups, the uploads
// on the wire and what a failed one leaves, and the attachment box.
#include "demo_backend.h"
#include "modules/tickets/ticket_edit_screen.h"
#include "platform/navigator.h"
#include "platform/network_image_loader.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/local/box_await.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"
#include "support/picker_fakes.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QDir>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

// QTest::addColumn() and QFETCH carry values through QVariant, which needs the type declared to
// the meta-type system. Two tables below have a ScriptedAnswer column.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// These paths serve both to script an answer and to count the requests that reached it, so a count
// looks at the same route that was scripted.
const QString editPath = QStringLiteral("/api/edit");
const QString imagePath = QStringLiteral("/api/upload-image");
const QString filePath = QStringLiteral("/api/upload-ticket-file");

// The JSON types matter here. employee_id, team_id and priority are numbers while the form sends
// them as text, so even an untouched save finds them different. list_status and list_ticket_types
// are text already and compare equal. The ids also match options that init() scripts, so each
// look-up finds its choice.
const char *const ticket42 =
    R"({"id":42,"ticket_number":"tk-42","subject":"S","content":"<p>Hello</p>","employee_id":5,"team_id":3,)"
    R"("list_status":"open","list_ticket_types":"7","priority":2,"images":["t/a.png"],)"
    R"("files":[{"file":"t/r.pdf","size":1,"mime_type":"x"}]})";

} // namespace

// Most tests open the form on a record with open(), drive it through its own methods or buttons,
// press Save through saveAndClose() or saveAndStay(), and then read the queued item, the recorded
// requests and the snack bars. The look-ups are scripted in init(), so a test that needs another
// answer scripts that route again before it opens the form. The fields are shared by the tests and
// set up anew for each run.
class TestTicketEditScreen : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each test function, and for a table around each of
    // its rows, so a row never sees the outbox items or requests of the row before it.
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row.
    // Both must be renamed together, or the QFETCH calls find no columns.
    void untouchedRecordQueuesOnlyWhatDiffers_data();
    void untouchedRecordQueuesOnlyWhatDiffers();
    void contentConversion_data();
    void contentConversion();
    void cleanId_data();
    void cleanId();
    void emptySubjectStopsTheSave();
    void unreadableMemberLeavesOnlyItsField();

    void lookupFields_data();
    void lookupFields();
    void fieldsSpinWhileTheirLookUpsRun();

    void uploadsGoInOrderAndFillTheBody();
    void failedImageUploadKeepsThePageAndWhatWentUp();
    void uploadFailures_data();
    void uploadFailures();
    void refusedOutboxKeepsTheUploadedDocument();
    void onSavedIsAwaitedAndSaveRunsOnce();

    void removingKeptEntriesTakesThemOutOfTheBody();
    void equalNewImagesRemoveTheFirst();
    void choicesReplaceAndVideosAreDropped();
    void storedImageAddressIsPercentEncoded();
    void sheetTilesByRole_data();
    void sheetTilesByRole();
    void cameraOutcomes_data();
    void cameraOutcomes();

    void demoKeepsFileDetailsAndStoresDocuments();

private:
    // Gives null when the look-ups have not ended in time, hence the QVERIFY after each call. The
    // pointer dangles once saveAndClose() has succeeded, since the page is destroyed by then.
    TicketEditScreen *open(const QString &record);
    bool isOpen(TicketEditScreen *form) const { return _fx.navigator->routes().contains(form); }
    static LabelledDropdown *dropdown(TicketEditScreen *form, const char *name);
    static void pressSave(TicketEditScreen *form);
    // Presses Save and waits until the page is gone.
    bool saveAndClose(TicketEditScreen *form);
    // Presses Save and waits until its dialog is gone again with the page still open.
    bool saveAndStay(TicketEditScreen *form);
    // Writes into the fixture's home folder and gives the full path, or an empty text when the
    // file could not be written whole. A second call with the same name overwrites the file.
    QString writeFile(const QString &name, const QByteArray &bytes = QByteArray("bytes"));
    // The body of the one queued item, as text; empty when not exactly one is queued.
    QString queuedBody();
    // The texts of the snack bars in the order they were shown. An empty list after a save means
    // that the form reported nothing.
    QStringList barTexts() const;
    // One entry per visible row, so size() counts rows even where they carry no name label.
    static QStringList rowNames(TicketEditScreen *form, const char *row);
    // The index counts visible buttons only, starting at 0, in the order findChildren() gives
    // them.
    static void clickRow(TicketEditScreen *form, const char *remove, int index);

    OutboxFixture _fx;
    // Works on the fixture's server, so it can only be built once setUp() has made one.
    std::unique_ptr<DemoBackend> _demo;
    // Counts callbacks that ran to their end, not those that merely started: it rises after the
    // wait on _holdSaved.
    int _saved = 0;
    // While it holds a value, the form's saved callback waits on it until a test sets it. Empty,
    // the callback runs straight through.
    std::optional<BoxAwait::Shared<bool>> _holdSaved;
};

// One test object serves the whole run, so the counter and the hold are reset by hand. The look-up
// answers come in two shapes, a bare map and a map under "data", and the form has to read both.
void TestTicketEditScreen::init()
{
    // When this check fails, init() returns at once and Qt Test skips the test function, so no
    // test runs on a half-built fixture.
    QVERIFY(_fx.setUp());
    _demo = std::make_unique<DemoBackend>(*_fx.server);
    _saved = 0;
    _holdSaved.reset();
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"),
                       ScriptedAnswer::jsonText(200, R"({"5":"Ann Keller","6":"Bob Tremblay"})"));
    _fx.server->script("GET", QStringLiteral("/api/getTeamNames"),
                       ScriptedAnswer::jsonText(200, R"({"3":"Field Service","4":"Help Desk"})"));
    _fx.server->script("GET", QStringLiteral("/api/getTicketStatus"),
                       ScriptedAnswer::jsonText(200, R"({"data":{"open":"Open","closed":"Closed"}})"));
    _fx.server->script("GET", QStringLiteral("/api/getTicketTypes"),
                       ScriptedAnswer::jsonText(200, R"({"data":{"7":"Hardware","8":"Network"}})"));
    _fx.server->script("GET", QStringLiteral("/api/getTicketPriority"),
                       ScriptedAnswer::jsonText(200, R"({"1":"Low","2":"High"})"));
    // A save only puts an item in the outbox. This answer is for the request that goes out when
    // the outbox is replayed.
    _fx.server->script("POST", editPath, ScriptedAnswer::jsonText(200, R"({"status":true,"message":"Updated"})"));
}

void TestTicketEditScreen::cleanup()
{
    // The page under test is never deleted by the tests themselves, so a form that a test leaves
    // open is left to the fixture here.
    _fx.tearDown();
    _demo.reset();
}

// Builds the page with a callback that counts completed saves, opens it through the navigator and
// runs the event loop until the look-ups have ended, whether they succeeded or failed.
TicketEditScreen *TestTicketEditScreen::open(const QString &record)
{
    auto *form = new TicketEditScreen(parsed(record).as_object(), [this]() -> QCoro::Task<> {
        // The hold is looked at when the callback runs, not when the form is built, so a test may
        // set it any time before its save gets this far.
        if (_holdSaved)
            co_await *_holdSaved;
        ++_saved;
    });
    _fx.navigator->open(form);
    // The limit has to stay above the form's own time limit for a look-up: the "status timed out"
    // row needs the hung request to fail by itself before this wait gives up.
    if (!QTest::qWaitFor([form] { return form->loadsRunning() == 0; }, 10000))
        return nullptr;
    return form;
}

LabelledDropdown *TestTicketEditScreen::dropdown(TicketEditScreen *form, const char *name)
{
    return form->findChild<LabelledDropdown *>(QString::fromLatin1(name));
}

void TestTicketEditScreen::pressSave(TicketEditScreen *form)
{
    form->findChild<DefaultButton *>(QStringLiteral("save"))->click();
}

bool TestTicketEditScreen::saveAndClose(TicketEditScreen *form)
{
    // Taken before the press, because afterwards the form may already be gone. QPointer turns null
    // when the object is destroyed, so the wait ends on the real deletion and not merely when the
    // page leaves the routes.
    const QPointer<TicketEditScreen> alive(form);
    pressSave(form);
    return QTest::qWaitFor([&] { return !alive; }, 10000);
}

bool TestTicketEditScreen::saveAndStay(TicketEditScreen *form)
{
    // The press marks the form as saving before it returns, so the wait below cannot end before an
    // upload has begun. Both conditions are needed: the progress dialog lies on top of the page
    // during the save and must have been closed too.
    pressSave(form);
    return QTest::qWaitFor([&] { return !form->saving() && _fx.navigator->top() == form; }, 10000);
}

QString TestTicketEditScreen::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = _fx.home->path() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

QString TestTicketEditScreen::queuedBody()
{
    const QList<QueueItem> items = _fx.items();
    return items.size() == 1 ? written(items.front().requestBody) : QString();
}

QStringList TestTicketEditScreen::barTexts() const
{
    QStringList texts;
    // The messenger is reached through a pointer, so this method being const does not make the
    // list const. Without as_const the loop could detach and copy a shared Qt container.
    for (const SnackBar &bar : std::as_const(_fx.messenger->bars))
        texts.append(bar.text);
    return texts;
}

QStringList TestTicketEditScreen::rowNames(TicketEditScreen *form, const char *row)
{
    // New rows show once the event loop ran.
    QCoreApplication::processEvents();
    QStringList names;
    // isVisibleTo(form) asks whether the row would show if the form did, so the result does not
    // depend on the test window really being on screen or uncovered.
    for (const QWidget *shown : form->findChildren<QWidget *>(QString::fromLatin1(row))) {
        if (!shown->isVisibleTo(form))
            continue;
        // A row without the label adds an empty name instead of being skipped, which keeps size()
        // equal to the number of visible rows.
        if (const auto *name = shown->findChild<QLabel *>(QStringLiteral("attachmentName")))
            names.append(name->text());
        else
            names.append(QString());
    }
    return names;
}

void TestTicketEditScreen::clickRow(TicketEditScreen *form, const char *remove, int index)
{
    // Rows added just before the call need a turn of the event loop before they count as visible.
    QCoreApplication::processEvents();
    QList<QToolButton *> buttons;
    for (QToolButton *button : form->findChildren<QToolButton *>(QString::fromLatin1(remove))) {
        if (button->isVisibleTo(form))
            buttons.append(button);
    }
    // A failed check leaves this helper only. Qt Test marks the test as failed, but the caller
    // goes on with its next line.
    QVERIFY2(index < buttons.size(), remove);
    buttons.at(index)->click();
    // Delivers pending deleteLater() calls now, so that a removed row cannot be found by the next
    // rowNames() or clickRow(). processEvents() alone need not deliver these events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestTicketEditScreen::untouchedRecordQueuesOnlyWhatDiffers_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("queued");

    // The subject, content, status and type equal the record and stay out. The three ids go out
    // because 5 is not "5". Both lists go out although nothing changed, and the stored file is cut
    // down to its "file" member, without size and mime_type.
    QTest::newRow("staff") << false << ticket42 << "Ticket"
                           << R"({"images":["t/a.png"],"files":[{"file":"t/r.pdf"}],)"
                              R"("employee_id":"5","team_id":"3","priority":"2"})";
    // A missing status or type goes out as a single blank, while the empty priority and the absent
    // employee and team add nothing. Missing lists become empty ones. The id is text here and a
    // number in the other rows.
    QTest::newRow("no status, no type, no lists")
        << false << R"({"id":"9","subject":"S","content":"<p>x</p>","priority":""})"
        << "Ticket"
        << R"({"images":[],"files":[],"list_status":" ","list_ticket_types":" "})";
    // The hidden fields still travel, from the record.
    QTest::newRow("customer") << true << ticket42 << "CustomerTicket"
                              << R"({"images":["t/a.png"],"files":[{"file":"t/r.pdf"}],)"
                                 R"("employee_id":"5","team_id":"3","priority":"2"})";
}

void TestTicketEditScreen::untouchedRecordQueuesOnlyWhatDiffers()
{
    QFETCH(bool, customer);
    QFETCH(QString, record);
    QFETCH(QString, model);
    QFETCH(QString, queued);
    if (customer)
        QVERIFY(run(CacheHelper::saveData(QStringLiteral("roles_name"), Json::Value(R"(["Customer"])"))));
    // The role is saved first so that the page opens under it. For a customer the employee and
    // team look-ups do not exist at all, which the null checks below tell apart from fields that
    // are merely hidden.
    TicketEditScreen *form = open(record);
    QVERIFY(form);
    QCOMPARE(form->lookupField(QStringLiteral("employee")) == nullptr, customer);
    QCOMPARE(form->lookupField(QStringLiteral("team")) == nullptr, customer);
    QVERIFY(saveAndClose(form));
    QCOMPARE(_saved, 1);
    QVERIFY(barTexts().isEmpty());

    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().model, model);
    QVERIFY(!items.front().isCreate);
    // mapText gives text for an id stored as the number 42 as well as for one stored as "9". The
    // outbox keeps the id as JSON text in both cases, which is why the expected value is built
    // from the text.
    const QString id = QString::fromStdString(Json::mapText(parsed(record).as_object().at("id")));
    QCOMPARE(written(items.front().recordId), written(Json::fromQString(id)));
    QCOMPARE(written(items.front().requestBody), queued);

    // The replay must send the very bytes that were queued. The model and the id travel in the
    // query, not in the body.
    QCOMPARE(_fx.replayed(editPath), QStringList{queued});
    QCOMPARE(_fx.server->requestsTo(editPath).front().query.toString(),
             QStringLiteral("model=%1&id=%2").arg(model, id));
    // Stored images and files are passed on by path only, so an untouched record uploads nothing.
    QCOMPARE(_fx.server->requestsTo(imagePath).size(), 0);
    QCOMPARE(_fx.server->requestsTo(filePath).size(), 0);
}

void TestTicketEditScreen::contentConversion_data()
{
    QTest::addColumn<QString>("stored");   // the record's "content"; empty: none
    QTest::addColumn<QString>("opened");   // the content field's text
    QTest::addColumn<QString>("appended"); // typed after it; empty: untouched
    QTest::addColumn<QString>("queued");   // the queued "content"; empty: left out

    // Tags are dropped without putting anything between the paragraphs, so the field reads
    // "OneTwo". Converting that back would give one paragraph, so an untouched text must be left
    // out or the stored paragraphs would be lost.
    QTest::newRow("two paragraphs untouched") << "<p>One</p><p>Two</p>"
                                              << "OneTwo"
                                              << ""
                                              << "";
    // One typed character is enough to send the whole text again, now wrapped in a single
    // paragraph: "OneTwo" plus "!" becomes "<p>OneTwo!</p>". The old paragraph boundary does not
    // come back.
    QTest::newRow("two paragraphs appended") << "<p>One</p><p>Two</p>"
                                             << "OneTwo"
                                             << "!"
                                             << "<p>OneTwo!</p>";
    // The entity is decoded to "&" and the break leaves no trace, so "b<br>c" reads "bc". The
    // stored form differs from what the field would write, and still nothing is queued.
    QTest::newRow("entity and break untouched") << "a &amp; b<br>c"
                                                << "a & bc"
                                                << ""
                                                << "";
    // What the user types is text, not markup: "x" followed by " < & >" is queued with the three
    // signs as entities, inside the paragraph tags the form adds.
    QTest::newRow("typed markup escaped") << "<p>x</p>"
                                          << "x"
                                          << " < & >"
                                          << "<p>x &lt; &amp; &gt;</p>";
    // The line feed goes through as it is. It neither becomes a break tag nor starts a second
    // paragraph.
    QTest::newRow("lines kept in one paragraph") << ""
                                                 << ""
                                                 << "a\nb"
                                                 << "<p>a\nb</p>";
}

void TestTicketEditScreen::contentConversion()
{
    QFETCH(QString, stored);
    QFETCH(QString, opened);
    QFETCH(QString, appended);
    QFETCH(QString, queued);
    // Only "content" varies between the rows. An empty column removes the member instead of
    // storing an empty text, so the row covers a record that has no content at all.
    Json::Object record = parsed(ticket42).as_object();
    if (stored.isEmpty())
        record.erase("content");
    else
        record["content"] = Json::fromQString(stored);
    TicketEditScreen *form = open(written(record));
    QVERIFY(form);
    // Checked before any typing, since the text set below is built from the expected opening text
    // and would hide a wrong conversion.
    QCOMPARE(form->contentController()->text(), opened);
    if (!appended.isEmpty())
        form->contentController()->setText(opened + appended);
    QVERIFY(saveAndClose(form));
    // An empty column asks for the member to be absent, not for it to be empty: an empty "content"
    // in the body would fail here.
    const Json::Object body = parsed(queuedBody()).as_object();
    if (queued.isEmpty())
        QVERIFY2(!body.contains("content"), qPrintable(queuedBody()));
    else
        QCOMPARE(Json::text(body, "content"), queued);
}

// A key is trimmed only when it holds a single word. " bug " becomes "bug", but " new feature "
// has a blank inside and keeps its outer blanks as well. Tabs and line breaks at the ends count as
// blanks, so "\tx\n" becomes "x".
void TestTicketEditScreen::cleanId_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("id");
    QTest::newRow("one word between blanks") << " bug "
                                             << "bug";
    QTest::newRow("two words keep their blanks") << " new feature "
                                                 << " new feature ";
    QTest::newRow("tab and line break") << "\tx\n"
                                        << "x";
    QTest::newRow("plain") << "7"
                           << "7";
}

void TestTicketEditScreen::cleanId()
{
    QFETCH(QString, key);
    QFETCH(QString, id);
    QCOMPARE(TicketEditScreen::cleanId(key), id);
}

void TestTicketEditScreen::emptySubjectStopsTheSave()
{
    TicketEditScreen *form = open(ticket42);
    QVERIFY(form);
    form->subjectController()->setText(QString());
    // The spy must exist before the press. It catches a progress dialog that opens and closes
    // again at once, which a look at the top page afterwards would miss.
    QSignalSpy routes(_fx.navigator, &Navigator::routesChanged);
    pressSave(form);
    QVERIFY(routes.isEmpty()); // no dialog
    // Checked without waiting: a save that stops at the empty subject has already ended when the
    // click returns.
    QVERIFY(!form->saving());
    QVERIFY(isOpen(form));
    QVERIFY(_fx.items().isEmpty());
    QCOMPARE(_saved, 0);
    auto *subject = form->findChild<OutlinedTextField *>(QStringLiteral("subject"));
    // The field is invalid and yet has no message. Code that looks only at errorText() to learn
    // whether the field is valid would be misled.
    QCOMPARE(subject->validate(), false);
    QCOMPARE(subject->errorText(), QString()); // the outline alone
    QCOMPARE(subject->maxLength(), 255);

    // Corrected, the same page saves.
    form->subjectController()->setText(QStringLiteral("Printer down"));
    QVERIFY(saveAndClose(form));
    QVERIFY(queuedBody().contains(QStringLiteral(R"("subject":"Printer down")")));
}

void TestTicketEditScreen::unreadableMemberLeavesOnlyItsField()
{
    // Set up before the form is opened, because the line it looks for is printed while the record
    // is read.
    const ConsoleRecorder console;
    TicketEditScreen *form = open(R"({"id":7,"subject":"S","images":["t/a.png",3],"files":[{"file":"t/r.pdf"}],)"
                                  R"("employee_id":5,"list_status":"open"})");
    QVERIFY(form);
    QVERIFY(console.containsText(QStringLiteral("\"images\" is not a list of texts")));
    // A single number among the texts makes the form refuse the list as a whole, so "t/a.png" is
    // not kept either. The files and the other members are still read.
    QVERIFY(form->keptImages().isEmpty());
    QCOMPARE(form->keptFiles().size(), 1);
    QCOMPARE(dropdown(form, "employee")->heldValue(), std::optional<QString>(QStringLiteral("5")));
    QCOMPARE(form->subjectController()->text(), QStringLiteral("S"));
    // The save must go through in spite of the unreadable member. Compare the record without
    // lists, which does queue an empty "images": here that would wipe the stored list.
    QVERIFY(saveAndClose(form));
    // Untouched, the unreadable list is not written over; the rest is as stored.
    const QString body = queuedBody();
    QVERIFY2(!body.contains(QStringLiteral(R"("images")")), qPrintable(body));
    QVERIFY2(!body.contains(QStringLiteral(R"("employee_id":null)")), qPrintable(body));
    QVERIFY2(!body.contains(QStringLiteral(R"("list_status")")), qPrintable(body));
}

void TestTicketEditScreen::lookupFields_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("member"); // of the record, set to value
    QTest::addColumn<QString>("value");  // JSON
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");  // the error text, "hidden", or the options' names
    QTest::addColumn<QString>("choice"); // the option shown as chosen, empty: none
    QTest::addColumn<QString>("queued"); // what the body carries under member, as JSON

    // A failed look-up must not lose the stored value. The status is the number 4 here, so it
    // differs from the text "4" the form holds and is queued even though no dropdown could be
    // shown.
    QTest::newRow("status refused") << "getTicketStatus" << ScriptedAnswer::jsonText(500, R"({"message":"x"})")
                                    << "list_status"
                                    << "4"
                                    << "status"
                                    << "Exception: Failed to load status"
                                    << ""
                                    << R"("4")";
    // The server never answers, so this row lasts as long as the form's own time limit. The user
    // sees the same message as for a refused request.
    QTest::newRow("status timed out") << "getTicketStatus" << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang)
                                      << "list_status"
                                      << "4"
                                      << "status"
                                      << "Exception: Failed to load status"
                                      << ""
                                      << R"("4")";
    QTest::newRow("employees not JSON") << "getEmployees" << ScriptedAnswer::text(200, "<html>") << "employee_id"
                                        << "5"
                                        << "employee"
                                        << "Exception: Failed to load employees"
                                        << ""
                                        << R"("5")";
    // The answer is valid JSON, but a text is neither a map nor a list. It gets a message of its
    // own, unlike an answer that cannot be parsed at all.
    QTest::newRow("teams of another shape")
        << "getTeamNames" << ScriptedAnswer::jsonText(200, R"("teams")") << "team_id"
        << "3"
        << "team"
        << "Exception: Unexpected response format"
        << ""
        << R"("3")";
    // Teams may also come as a list of objects. The numeric id 3 is turned into the option "3", so
    // it matches the record's team.
    QTest::newRow("teams as a list") << "getTeamNames"
                                     << ScriptedAnswer::jsonText(200, R"([{"id":3,"name":"Field Service"}])")
                                     << "team_id"
                                     << "3"
                                     << "team"
                                     << "Field Service"
                                     << "3"
                                     << R"("3")";
    // An empty map is not an error: the field is hidden, and the stored employee is still sent.
    QTest::newRow("no employees") << "getEmployees" << ScriptedAnswer::jsonText(200, "{}") << "employee_id"
                                  << "5"
                                  << "employee"
                                  << "hidden"
                                  << ""
                                  << R"("5")";
    // A status missing from the answer is added behind the loaded options, so it can be shown as
    // chosen. It equals the stored text, so nothing is queued for it.
    QTest::newRow("unknown status added last")
        << "getTicketStatus" << ScriptedAnswer::jsonText(200, R"({"data":{"open":"Open"}})") << "list_status"
        << R"("escalated")"
        << "status"
        << "Open|escalated"
        << "escalated"
        << "";
    // Unlike a status, an unknown employee is not added to the options. The box shows no choice,
    // but 99 stays with the form and is queued as text.
    QTest::newRow("unmatched employee kept")
        << "getEmployees" << ScriptedAnswer::jsonText(200, R"({"5":"Ann"})") << "employee_id"
        << "99"
        << "employee"
        << "Ann"
        << ""
        << R"("99")";
    // The key " bug " has to be cleaned before it is compared, or the stored "bug" would find no
    // option. The name shown is not affected.
    QTest::newRow("type keys cleaned") << "getTicketTypes"
                                       << ScriptedAnswer::jsonText(200,
                                                                   R"({"data":{" bug ":"Bug"," new feature ":"New"}})")
                                       << "list_ticket_types"
                                       << R"("bug")"
                                       << "type"
                                       << "Bug|New"
                                       << "bug"
                                       << "";
    // The record's number 2 has no option when only "1" is offered. No choice is shown, and the
    // form falls back on what the record holds.
    QTest::newRow("priority as text, unmatched")
        << "getTicketPriority" << ScriptedAnswer::jsonText(200, R"({"1":"Low"})") << "priority"
        << "2"
        << "priority"
        << "Low"
        << ""
        << R"("2")";
}

void TestTicketEditScreen::lookupFields()
{
    QFETCH(QString, endpoint);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, member);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(QString, choice);
    QFETCH(QString, queued);
    // Takes the place of the answer init() gave for this one route. The other four look-ups keep
    // theirs, which the loop further down relies on.
    _fx.server->script("GET", QStringLiteral("/api/") + endpoint, answer);
    Json::Object record = parsed(ticket42).as_object();
    // The value is parsed, so its JSON type counts: 4 gives a number and differs from the form's
    // text, whereas "escalated" with its quotes gives a text and compares equal.
    record[member.toStdString()] = parsed(value);
    TicketEditScreen *form = open(written(record));
    QVERIFY(form);
    TicketLookupField *lookup = form->lookupField(field);
    QVERIFY(lookup);
    LabelledDropdown *box = lookup->dropdown();
    // The "shown" column picks the branch: a text starting with "Exception: " is an error,
    // "hidden" an empty answer, and anything else the option names joined by "|", as in
    // "Open|escalated".
    if (shown.startsWith(QLatin1String("Exception: "))) {
        QCOMPARE(lookup->state(), TicketLookupField::State::Failed);
        QCOMPARE(lookup->errorText(), shown);
        QVERIFY(lookup->findChild<QLabel *>(field + QStringLiteral("Error"))->isVisibleTo(form));
        QVERIFY(!box->isVisibleTo(form));
    } else if (shown == u"hidden") {
        QCOMPARE(lookup->state(), TicketLookupField::State::Empty);
        QVERIFY(!lookup->isVisibleTo(form));
    } else {
        QCOMPARE(lookup->state(), TicketLookupField::State::Shown);
        QCOMPARE(box->names().join(u'|'), shown);
        QCOMPARE(box->value(), choice.isEmpty() ? std::nullopt : std::optional<QString>(choice));
    }
    // The other fields stand as they were.
    for (const char *other : {"employee", "team", "status", "type", "priority"}) {
        if (field != QLatin1String(other))
            QCOMPARE(form->lookupField(QString::fromLatin1(other))->state(), TicketLookupField::State::Shown);
    }

    QVERIFY(saveAndClose(form));
    const Json::Object body = parsed(queuedBody()).as_object();
    if (queued.isEmpty())
        QVERIFY2(!body.contains(member.toStdString()), qPrintable(queuedBody()));
    else
        QCOMPARE(written(body.at(member.toStdString())), queued);
}

void TestTicketEditScreen::fieldsSpinWhileTheirLookUpsRun()
{
    // The delay leaves a window in which the four quick look-ups have ended and this one has not.
    // The checks on the loading state must run within it.
    _fx.server->script("GET", QStringLiteral("/api/getTicketStatus"),
                       ScriptedAnswer::jsonText(200, R"({"data":{"open":"Open"}})").after(1500ms));
    // open() is of no use here, since it returns only when no look-up is running any more.
    auto *form = new TicketEditScreen(parsed(ticket42).as_object(), []() -> QCoro::Task<> { co_return; });
    _fx.navigator->open(form);
    TicketLookupField *status = form->lookupField(QStringLiteral("status"));
    // Falling from five to one shows that the look-ups run side by side. If they ran one after the
    // other, the slow one would hold up those behind it.
    QTRY_COMPARE(form->loadsRunning(), 1);
    QCOMPARE(status->state(), TicketLookupField::State::Loading);
    QVERIFY(status->findChild<QWidget *>(QStringLiteral("statusLoading"))->isVisibleTo(form));
    QVERIFY(!status->dropdown()->isVisibleTo(form));
    QCOMPARE(form->lookupField(QStringLiteral("type"))->state(), TicketLookupField::State::Shown);
    QTRY_COMPARE(status->state(), TicketLookupField::State::Shown);
    QVERIFY(!status->findChild<QWidget *>(QStringLiteral("statusLoading"))->isVisibleTo(form));
    QCOMPARE(status->dropdown()->value(), std::optional<QString>(QStringLiteral("open")));
}

void TestTicketEditScreen::uploadsGoInOrderAndFillTheBody()
{
    _fx.server->scriptSequence("POST", imagePath,
                               {ScriptedAnswer::jsonText(200, R"({"imageUrl":"t/n1.png"})"),
                                ScriptedAnswer::jsonText(200, R"({"imageUrl":"t/n2.png"})")});
    _fx.server->script("POST", filePath,
                       ScriptedAnswer::jsonText(200, R"({"file":"t/new.pdf","size":5,"mime_type":"application/pdf"})"));
    // requestsTo() looks at one path at a time and cannot show the order between two routes, so
    // each upload is noted as it arrives, with its part name and file name.
    QStringList arrivals;
    connect(_fx.server.get(), &StandInBackend::requestReceived, this, [&](const RecordedRequest &request) {
        if (request.path.startsWith(QLatin1String("/api/upload")))
            arrivals.append(request.path + QLatin1Char(' ') + QString::fromUtf8(request.parts.value(0).name) +
                            QLatin1Char(' ') + QString::fromUtf8(request.parts.value(0).fileName));
    });
    // The form is never handed the picker. Creating one is enough for it to be asked, and its
    // answer is read at each pick, so it can be changed between picks.
    RecordingFilePicker picker;
    TicketEditScreen *form = open(ticket42);
    QVERIFY(form);
    // The document is chosen before the images, yet the images are expected to go up first. The
    // order thus comes from the save itself and not from the order of the picks.
    picker.answer = QStringList{writeFile(QStringLiteral("new.pdf"))};
    run(form->_pickDocuments());
    picker.answer = QStringList{writeFile(QStringLiteral("1.png")), writeFile(QStringLiteral("2.png"))};
    run(form->_pickImages());
    QCOMPARE(rowNames(form, "newImageRow").size(), 2);
    QCOMPARE(rowNames(form, "newDocumentRow"), QStringList{"new.pdf"});
    QVERIFY(saveAndClose(form));

    QCOMPARE(arrivals, (QStringList{"/api/upload-image image 1.png", "/api/upload-image image 2.png",
                                    "/api/upload-ticket-file file new.pdf"}));
    const RecordedRequest upload = _fx.server->requestsTo(filePath).front();
    QCOMPARE(upload.header("Authorization"), QByteArray("Bearer tok"));
    // The part is sent with the general type although the name ends in .pdf. The mime_type in the
    // queued body therefore comes from the server's answer.
    QCOMPARE(upload.parts.front().contentType, QByteArray("application/octet-stream"));
    // Stored entries come first and uploaded ones follow in upload order. The kept file is sent by
    // path alone, while the new one carries the whole answer of the upload.
    QCOMPARE(
        queuedBody(),
        QStringLiteral(R"({"images":["t/a.png","t/n1.png","t/n2.png"],)"
                       R"("files":[{"file":"t/r.pdf"},{"file":"t/new.pdf","size":5,"mime_type":"application/pdf"}],)"
                       R"("employee_id":"5","team_id":"3","priority":"2"})"));
    QCOMPARE(_saved, 1);
}

void TestTicketEditScreen::failedImageUploadKeepsThePageAndWhatWentUp()
{
    // The answers are used up in this order over both saves: the first save takes the 200 and the
    // 500, the second takes the last two. If the form tried its third image after the failure, it
    // would take the answer meant for the second save.
    _fx.server->scriptSequence("POST", imagePath,
                               {ScriptedAnswer::jsonText(200, R"({"imageUrl":"t/n1.png"})"),
                                ScriptedAnswer::jsonText(500, R"({"message":"busy"})"),
                                ScriptedAnswer::jsonText(200, R"({"imageUrl":"t/n2.png"})"),
                                ScriptedAnswer::jsonText(200, R"({"imageUrl":"t/n3.png"})")});
    RecordingFilePicker picker;
    TicketEditScreen *form = open(ticket42);
    QVERIFY(form);
    const QStringList files{writeFile(QStringLiteral("1.png")), writeFile(QStringLiteral("2.png")),
                            writeFile(QStringLiteral("3.png"))};
    picker.answer = files;
    run(form->_pickImages());
    form->subjectController()->setText(QStringLiteral("Changed"));
    // Created after the form has opened, so it hears only what the save prints.
    const ConsoleRecorder console;
    QVERIFY(saveAndStay(form));

    QCOMPARE(_fx.server->requestsTo(imagePath).size(), 2); // the third is not tried
    QVERIFY(_fx.items().isEmpty());
    QCOMPARE(_saved, 0);
    QCOMPARE(barTexts().size(), 1);
    const QString bar = barTexts().front();
    QVERIFY2(bar.startsWith(QStringLiteral("Error: ")), qPrintable(bar));
    // The bar must name the file that failed, here the second, and the status, so the user knows
    // which one to try again or remove.
    QVERIFY2(bar.contains(files.at(1)) && bar.contains(QStringLiteral("Status code: 500")), qPrintable(bar));
    QCOMPARE(_fx.messenger->bars.front().background, QColor::fromRgba(0xFFF44336));
    QVERIFY(console.containsText(bar));
    // Every change stays; what went up is kept.
    QCOMPARE(form->subjectController()->text(), QStringLiteral("Changed"));
    // The first image has moved from the new list to the kept list under its server path. That
    // move is what stops the next save from sending it again.
    QCOMPARE(form->keptImages(), (QStringList{"t/a.png", "t/n1.png"}));
    QCOMPARE(form->newImages(), files.mid(1));
    QCOMPARE(rowNames(form, "keptImageRow").size(), 2);
    // Two and two: "t/a.png" and "t/n1.png" are kept, the second and third files are still new.
    // The rows must follow the lists after a failed save.
    QCOMPARE(rowNames(form, "newImageRow").size(), 2);

    // Accepted now: only the second and the third go up.
    QVERIFY(saveAndClose(form));
    // The count runs over both saves. Positions 0 and 1 belong to the failed one, so the second
    // save starts at 2.
    const QList<RecordedRequest> uploads = _fx.server->requestsTo(imagePath);
    QCOMPARE(uploads.size(), 4);
    QCOMPARE(uploads.at(2).parts.front().fileName, QByteArray("2.png"));
    QCOMPARE(uploads.at(3).parts.front().fileName, QByteArray("3.png"));
    QVERIFY2(queuedBody().startsWith(QStringLiteral(R"({"images":["t/a.png","t/n1.png","t/n2.png","t/n3.png"],)")),
             qPrintable(queuedBody()));
    QCOMPARE(_saved, 1);
}

void TestTicketEditScreen::uploadFailures_data()
{
    QTest::addColumn<bool>("document");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("bar"); // "<path>" stands for the file's path

    QTest::newRow("image missing") << false << false << ScriptedAnswer() << "Error: File does not exist: <path>";
    // A 200 alone does not count as success: without "imageUrl" there is no path to store. Image
    // failures are wrapped twice, so the path shows up twice in the bar.
    QTest::newRow("image answer without imageUrl")
        << false << true << ScriptedAnswer::jsonText(200, R"({"path":"x"})")
        << "Error: Error uploading image: <path>. Error: Failed to upload image: <path>. Unreadable response";
    // The expected text stops after the last "Error: " because the words of the network layer
    // follow there. The test compares only the start of the bar.
    QTest::newRow("image stalled") << false << true << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang)
                                   << "Error: Error uploading image: <path>. Error: Failed to upload image: <path>. "
                                      "Error: ";
    QTest::newRow("document refused") << true << true << ScriptedAnswer::jsonText(422, R"({"message":"no"})")
                                      << "Error: Failed to upload file: <path>. Status code: 422";
    // A document's answer is put into the record as an object, so a bare path as JSON text is
    // refused even though it parses.
    QTest::newRow("document answer not an object") << true << true << ScriptedAnswer::jsonText(200, R"("t/x.pdf")")
                                                   << "Error: Failed to upload file: <path>. Unreadable response";
    QTest::newRow("document stalled") << true << true << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang)
                                      << "Error: Failed to upload file: <path>. Error: ";
}

void TestTicketEditScreen::uploadFailures()
{
    QFETCH(bool, document);
    QFETCH(bool, exists);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, bar);
    // The stall limit, shortened.
    ApiClient::setTimeoutOverride(500ms);
    _fx.server->script("POST", document ? filePath : imagePath, answer);
    // The missing file is a path that was never written, so the pick succeeds and the failure
    // comes only when the save tries to read it.
    const QString path = exists ? writeFile(QStringLiteral("a.pdf")) : _fx.home->path() + QStringLiteral("/gone.png");
    RecordingFilePicker picker;
    picker.answer = QStringList{path};
    TicketEditScreen *form = open(ticket42);
    QVERIFY(form);
    run(document ? form->_pickDocuments() : form->_pickImages());
    QVERIFY(saveAndStay(form));
    QCOMPARE(barTexts().size(), 1);
    // Each "<path>" in the expected text is replaced, which the image rows need because they name
    // the file twice.
    QVERIFY2(barTexts().front().startsWith(QString(bar).replace(QStringLiteral("<path>"), path)),
             qPrintable(barTexts().front()));
    QVERIFY(_fx.items().isEmpty());
    QCOMPARE(_saved, 0);
    // The failed file stays among the new ones, so another Save tries it again and the user can
    // still remove it.
    QCOMPARE(document ? form->newDocuments() : form->newImages(), QStringList{path});
}

void TestTicketEditScreen::refusedOutboxKeepsTheUploadedDocument()
{
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    // The reset above drops the box the fixture may have open, so the next use has to open the
    // data file anew and runs into the folder.
    const QString blocker = _fx.boxFolder() + QStringLiteral("/queue_system.hive");
    QVERIFY(QDir().mkpath(blocker));
    _fx.server->script("POST", filePath, ScriptedAnswer::jsonText(200, R"({"file":"t/new.pdf","size":5})"));
    RecordingFilePicker picker;
    picker.answer = QStringList{writeFile(QStringLiteral("new.pdf"))};
    TicketEditScreen *form = open(ticket42);
    QVERIFY(form);
    run(form->_pickDocuments());
    // The upload itself succeeds and the save fails after it, at the outbox. The page must stay
    // open, since nothing was queued that could be replayed later.
    QVERIFY(saveAndStay(form));
    QCOMPARE(barTexts().size(), 1);
    QVERIFY2(barTexts().front().startsWith(QStringLiteral("Error: ")), qPrintable(barTexts().front()));
    QCOMPARE(_saved, 0);
    // The uploaded document is a kept one now, listed with the record's.
    QCOMPARE(form->keptFiles(), (QStringList{"t/r.pdf", "t/new.pdf"}));
    QVERIFY(form->newDocuments().isEmpty());
    QCOMPARE(rowNames(form, "keptFileRow"), (QStringList{"r.pdf", "new.pdf"}));

    // The folder has to go before the reset, so that the next opening finds the path free.
    QVERIFY(QDir(blocker).removeRecursively());
    run(QueueSystem::resetForTesting());
    QVERIFY(saveAndClose(form));
    // One request over both saves: the second uses what the first one uploaded.
    QCOMPARE(_fx.server->requestsTo(filePath).size(), 1);
    // The uploaded document keeps its "size" from the server's answer although it is listed as
    // kept, while the record's own file is sent by path alone.
    QVERIFY2(queuedBody().startsWith(QStringLiteral(
                 R"({"images":["t/a.png"],"files":[{"file":"t/r.pdf"},{"file":"t/new.pdf","size":5}],)")),
             qPrintable(queuedBody()));
    QCOMPARE(_saved, 1);
}

void TestTicketEditScreen::onSavedIsAwaitedAndSaveRunsOnce()
{
    // The delay keeps the first save busy long enough for the second call to meet it while it
    // runs.
    _fx.server->script("POST", imagePath, ScriptedAnswer::jsonText(200, R"({"imageUrl":"t/n.png"})").after(300ms));
    _holdSaved.emplace();
    RecordingFilePicker picker;
    picker.answer = QStringList{writeFile(QStringLiteral("n.png"))};
    TicketEditScreen *form = open(ticket42);
    QVERIFY(form);
    run(form->_pickImages());
    const QPointer<TicketEditScreen> alive(form);
    pressSave(form);
    QVERIFY(form->saving());
    // The dialog is already on top when the click returns, so the first save covers the page
    // before any request is answered.
    QWidget *dialog = _fx.navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("progressDialog"));
    // A second Save while the first runs starts nothing.
    form->updateTicket();
    // The item is queued before the callback is awaited, so a slow callback does not delay the
    // outbox.
    QTRY_COMPARE(_fx.items().size(), 1);
    // Queued; the page waits for the callback.
    QTest::qWait(100);
    QVERIFY(alive);
    QCOMPARE(_fx.navigator->top(), dialog);
    QCOMPARE(_saved, 0);
    _holdSaved->set(true);
    QTRY_VERIFY(!alive);
    QCOMPARE(_saved, 1);
    // One upload and one queued item prove that the second call did nothing, rather than running
    // later once the first had ended.
    QCOMPARE(_fx.server->requestsTo(imagePath).size(), 1);
    QCOMPARE(_fx.items().size(), 1);
    // Only the address is compared. The dialog may be deleted by now, so the pointer must not be
    // followed.
    QVERIFY(!_fx.navigator->routes().contains(dialog));
}

void TestTicketEditScreen::removingKeptEntriesTakesThemOutOfTheBody()
{
    TicketEditScreen *form = open(R"({"id":42,"subject":"S","images":["t/a.png","t/b.png"],)"
                                  R"("files":[{"file":"t/r.pdf","size":1},{"file":"s.pdf"}]})");
    QVERIFY(form);
    QCOMPARE(rowNames(form, "keptImageRow").size(), 2);
    QCOMPARE(rowNames(form, "keptFileRow"), (QStringList{"r.pdf", "s.pdf"})); // no "/": shown whole
    // The first image and the second file are removed, different positions in each list, so a
    // mix-up of the two handlers or of an index would show.
    clickRow(form, "removeKeptImage", 0);
    clickRow(form, "removeKeptFile", 1);
    QCOMPARE(form->keptImages(), QStringList{"t/b.png"});
    QCOMPARE(rowNames(form, "keptFileRow"), QStringList{"r.pdf"});
    QVERIFY(saveAndClose(form));
    QVERIFY2(queuedBody().startsWith(QStringLiteral(R"({"images":["t/b.png"],"files":[{"file":"t/r.pdf"}],)")),
             qPrintable(queuedBody()));
}

void TestTicketEditScreen::equalNewImagesRemoveTheFirst()
{
    RecordingFilePicker picker;
    const QString a = writeFile(QStringLiteral("a.png"));
    const QString b = writeFile(QStringLiteral("b.png"));
    // The same path is chosen twice. Removal goes by path and takes the first match, so a click on
    // the third row turns a, b, a into b, a and not into a, b.
    picker.answer = QStringList{a, b, a};
    TicketEditScreen *form = open(ticket42);
    QVERIFY(form);
    run(form->_pickImages());
    clickRow(form, "removeNewImage", 2);
    QCOMPARE(form->newImages(), (QStringList{b, a}));
    QCOMPARE(rowNames(form, "newImageRow").size(), 2);

    picker.answer = QStringList{writeFile(QStringLiteral("1.pdf")), writeFile(QStringLiteral("2.pdf"))};
    run(form->_pickDocuments());
    clickRow(form, "removeNewDocument", 0);
    QCOMPARE(rowNames(form, "newDocumentRow"), QStringList{"2.pdf"});
}

void TestTicketEditScreen::choicesReplaceAndVideosAreDropped()
{
    RecordingFilePicker picker;
    TicketEditScreen *form = open(ticket42);
    QVERIFY(form);
    picker.answer = QStringList{writeFile(QStringLiteral("1.png")), writeFile(QStringLiteral("2.png"))};
    run(form->_pickImages());
    const QString last = writeFile(QStringLiteral("3.png"));
    picker.answer = QStringList{last};
    run(form->_pickImages());
    // A new choice takes the place of the earlier one instead of adding to it: two images, then
    // one, leaves one.
    QCOMPARE(form->newImages(), QStringList{last});
    // None of these paths exists. Choosing documents only notes the names, and the disk is not
    // read until the save.
    picker.answer = QStringList{QStringLiteral("/d/1.pdf"), QStringLiteral("/d/2.pdf")};
    run(form->_pickDocuments());
    picker.answer = QStringList{QStringLiteral("/d/3.xlsx")};
    run(form->_pickDocuments());
    QCOMPARE(form->newDocuments(), QStringList{"/d/3.xlsx"});
    // Cancelled: nothing changes; videos chosen go nowhere.
    picker.answer = std::nullopt;
    run(form->_pickImages());
    run(form->_pickDocuments());
    picker.answer = QStringList{QStringLiteral("/v/clip.mp4")};
    run(form->_pickVideos());
    QCOMPARE(form->newImages(), QStringList{last});
    QCOMPARE(form->newDocuments(), QStringList{"/d/3.xlsx"});
    QVERIFY(form->findChildren<QWidget *>(QStringLiteral("videoRow")).isEmpty());

    // Seven picks were made: images twice, documents twice, the two cancelled ones and the videos.
    // The positions 0, 2 and 6 below follow from that order, so a pick added above shifts them.
    QCOMPARE(picker.requests.size(), 7);
    QCOMPARE(picker.requests.at(0).kind, FilePicker::Kind::Images);
    QVERIFY(picker.requests.at(0).multiple);
    QCOMPARE(picker.requests.at(2).kind, FilePicker::Kind::Documents);
    QCOMPARE(picker.requests.at(2).extensions, (QStringList{"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx"}));
    QCOMPARE(picker.requests.at(6).kind, FilePicker::Kind::Videos);
    QVERIFY(picker.requests.at(6).multiple);
}

void TestTicketEditScreen::storedImageAddressIsPercentEncoded()
{
    TicketEditScreen *form = open(R"({"id":1,"subject":"S","images":["t/a b.png"]})");
    QVERIFY(form);
    const QList<TicketThumbnail *> shown = form->findChildren<TicketThumbnail *>();
    QCOMPARE(shown.size(), 1);
    // The address is compared in encoded form, where the blank reads %20. The server records the
    // decoded path, so the request below is looked up with the blank.
    QCOMPARE(shown.front()->address().toString(QUrl::FullyEncoded),
             _fx.server->baseUrl().toString() + QStringLiteral("storage/t/a%20b.png"));
    QTRY_COMPARE(_fx.server->requestsTo(QStringLiteral("/storage/t/a b.png")).size(), 1);
    // Nothing is stored there: the broken-image sign.
    QTRY_COMPARE(shown.front()->state(), TicketThumbnail::State::Broken);
}

// The tiles are compared in their order on the sheet, so moving one breaks the test as much as
// adding one. A customer gets only the two tiles that lead to images.
void TestTicketEditScreen::sheetTilesByRole_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QStringList>("tiles");
    QTest::newRow("staff") << false
                           << QStringList{"pickImages", "pickVideos", "pickDocuments", "takePhoto", "takeVideo"};
    QTest::newRow("customer") << true << QStringList{"pickImages", "takePhoto"};
}

void TestTicketEditScreen::sheetTilesByRole()
{
    QFETCH(bool, customer);
    QFETCH(QStringList, tiles);
    if (customer)
        QVERIFY(run(CacheHelper::saveData(QStringLiteral("roles_name"), Json::Value(R"(["Customer"])"))));
    TicketEditScreen *form = open(ticket42);
    QVERIFY(form);
    form->findChild<QToolButton *>(QStringLiteral("uploadTile"))->click();
    QWidget *sheet = _fx.navigator->top();
    QCOMPARE(sheet->objectName(), QStringLiteral("attachmentSheet"));
    QStringList shown;
    for (const QToolButton *tile : sheet->findChildren<QToolButton *>())
        shown.append(tile->objectName());
    QCOMPARE(shown, tiles);
    // A tile starts its action and closes the sheet.
    RecordingFilePicker picker;
    picker.answer = QStringList{writeFile(QStringLiteral("p.png"))};
    const QPointer<QWidget> shownSheet(sheet);
    sheet->findChild<QToolButton *>(QStringLiteral("pickImages"))->click();
    // The sheet may be deleted or only be off the routes when the wait looks. QPointer covers
    // both, because it is null after deletion and is tested first.
    QTRY_VERIFY(!shownSheet || !_fx.navigator->routes().contains(shownSheet.data()));
    QTRY_COMPARE(form->newImages().size(), 1);
}

void TestTicketEditScreen::cameraOutcomes_data()
{
    QTest::addColumn<bool>("photo");
    QTest::addColumn<QString>("error");   // the camera fails with it, unless empty
    QTest::addColumn<bool>("captures");   // a file comes back
    QTest::addColumn<QString>("console"); // the line it leaves
    QTest::newRow("photo") << true << "" << true << "";
    QTest::newRow("no photo") << true << "" << false << "No photo taken.";
    QTest::newRow("photo fails") << true << "no camera" << false << "Error taking photo: no camera";
    // The recording succeeds and still leaves neither a file nor a console line, as with videos
    // chosen by the picker.
    QTest::newRow("video dropped") << false << "" << true << "";
    QTest::newRow("no video") << false << "" << false << "No video recorded.";
    QTest::newRow("video fails") << false << "no camera" << false << "Error recording video: no camera";
}

void TestTicketEditScreen::cameraOutcomes()
{
    QFETCH(bool, photo);
    QFETCH(QString, error);
    QFETCH(bool, captures);
    QFETCH(QString, console);
    _fx.server->script("POST", imagePath, ScriptedAnswer::jsonText(200, R"({"imageUrl":"t/photo.png"})"));
    RecordingCamera camera;
    const QString shot = writeFile(QStringLiteral("shot.jpg"));
    // Three outcomes share one member: an Error, a path, or an empty optional for a user who
    // backed out. The last is no error and gets a line of its own on the console.
    if (!error.isEmpty())
        camera.answer = Error{error};
    else
        camera.answer = captures ? std::optional<QString>(shot) : std::optional<QString>();
    TicketEditScreen *form = open(ticket42);
    QVERIFY(form);
    const ConsoleRecorder lines;
    run(photo ? form->_takePhoto() : form->_takeVideo());
    // Comparing the whole list also shows that the camera was opened once only.
    QVERIFY(camera.modes ==
            QList<CameraCapture::Mode>{photo ? CameraCapture::Mode::Photo : CameraCapture::Mode::Video});
    if (!console.isEmpty())
        QVERIFY2(lines.containsText(console), qPrintable(console));
    // True only in the "photo" row. In the five others the new images must stay empty and no
    // upload may go out.
    const bool joins = photo && captures && error.isEmpty();
    QCOMPARE(form->newImages(), joins ? QStringList{shot} : QStringList());
    QCOMPARE(form->keptImages(), QStringList{"t/a.png"});

    // A photo goes up with the new images; no local path reaches "images".
    QVERIFY(saveAndClose(form));
    QCOMPARE(_fx.server->requestsTo(imagePath).size(), joins ? 1 : 0);
    QVERIFY2(queuedBody().startsWith(joins ? QStringLiteral(R"({"images":["t/a.png","t/photo.png"],)")
                                           : QStringLiteral(R"({"images":["t/a.png"],)")),
             qPrintable(queuedBody()));
}

void TestTicketEditScreen::demoKeepsFileDetailsAndStoresDocuments()
{
    // The demo's own upload route; its edit of the record.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("token"), Json::Value("demo-dana-1"))));
    // Filled with a copy of the row as it is before the edit. The comparison at the end needs the
    // old size, which the edit could otherwise have changed.
    Json::Object record;
    for (const Json::Value &row : _demo->rows(QStringLiteral("Ticket"))) {
        if (Json::integer(row.as_object(), "id") == 1204)
            record = row.as_object();
    }
    QVERIFY(record.contains("files"));
    const QByteArray bytes("%PDF-1.4 demo");
    // The document is picked by a name relative to the current folder, so that folder has to be
    // the fixture's home until the save has read the file.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(_fx.home->path()));
    // The backslash is part of the picked name. writeFile() gives the full path, which only shows
    // whether writing worked, while the form gets the bare name. The server must store it as
    // dock.pdf, without what stands before the backslash.
    const QString document =
        writeFile(QStringLiteral("..\\dock.pdf"), bytes).isEmpty() ? QString() : QStringLiteral("..\\dock.pdf");
    RecordingFilePicker picker;
    picker.answer = QStringList{document};
    // Drops the answers from init(), so that the demo backend itself serves the look-ups, the
    // upload and the edit. This has to happen before the form opens.
    _fx.server->clearScripts();
    TicketEditScreen *form = open(written(record));
    QVERIFY(form);
    run(form->_pickDocuments());
    // The result is held back until the old folder is restored. A QVERIFY right here would return
    // on failure and leave the later tests in the wrong folder.
    const bool closed = saveAndClose(form);
    QDir::setCurrent(previous);
    QVERIFY(closed);
    const QString stored = QStringLiteral("tickets/files/dock.pdf");
    // The size is the number of bytes written above, 13 for this text, so the details come from
    // the real upload. The closing comma in the pattern leaves room for the members that follow.
    QVERIFY2(
        queuedBody().contains(QStringLiteral(R"({"file":"tickets/1204/vpn client log.pdf"},{"file":"%1","size":%2,)")
                                  .arg(stored)
                                  .arg(bytes.size())),
        qPrintable(queuedBody()));
    // Declared before the reply so that it is destroyed after it: the manager owns its replies and
    // would otherwise delete this one first.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> served(
        network.get(QNetworkRequest(_fx.server->baseUrl().resolved(QUrl(QStringLiteral("storage/") + stored)))));
    QVERIFY(waitForFinished(served.get()));
    QCOMPARE(served->readAll(), bytes);

    // The demo's row changes only now. Until the replay the edit exists in the outbox alone, so
    // the rows must be read after this line.
    QCOMPARE(_fx.replayed(editPath).size(), 1);
    Json::Object edited;
    for (const Json::Value &row : _demo->rows(QStringLiteral("Ticket"))) {
        if (Json::integer(row.as_object(), "id") == 1204)
            edited = row.as_object();
    }
    const Json::Array &files = edited.at("files").as_array();
    QCOMPARE(files.size(), std::size_t(2));
    // The kept file, sent as {"file"} alone, keeps its size and type.
    const Json::Object &kept = files.at(0).as_object();
    const Json::Object &before = record.at("files").as_array().at(0).as_object();
    QCOMPARE(written(kept.at("size")), written(before.at("size")));
    QCOMPARE(Json::text(kept, "mime_type"), QStringLiteral("application/pdf"));
    QCOMPARE(Json::text(files.at(1).as_object(), "file"), stored);
    // The type is known although the form uploads documents under a general one, so the backend
    // worked it out itself.
    QCOMPARE(Json::text(files.at(1).as_object(), "mime_type"), QStringLiteral("application/pdf"));
}

// Makes the application object that widgets need and runs the slots above. The class has Q_OBJECT
// and is declared in a source file, so the moc output must be included below for the build to
// link.
QTEST_MAIN(TestTicketEditScreen)

#include "test_ticket_edit_screen.moc"
