// The new-ticket form against the stand-in backend: the body the outbox holds
// and replays, the checks, the look-ups, the uploads on the wire and their
// outcomes, the pickers and what a refused outbox leaves.
#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "modules/tickets/ticket_attachment_area.h"
#include "modules/tickets/ticket_create_screen.h"
#include "modules/tickets/ticket_upload_step.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/local/box_await.h"
#include "shared/utilities/date_text.h"
#include "support/form_helpers.h"
#include "support/outbox_fixture.h"
#include "support/picker_fakes.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace std::chrono_literals;

// The rows of uploadOutcomes_data() carry answers and kinds by value, and QTest can only hold
// types known to the meta-type system. The macros need global scope.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(AttachmentKind)

namespace {

const QString createPath = QStringLiteral("/api/create");
const QString imagePath = QStringLiteral("/api/upload-image");
const QString videoPath = QStringLiteral("/api/upload-video");
const QString filePath = QStringLiteral("/api/upload-file");

// The headers the transport adds on its own; any other is the application's.
// A picker that answers a while after it was asked.
class LateFilePicker : public FilePicker {
public:
    // Installs itself as the picker for the whole process, and the destructor clears it again, so
    // only one can be in use at a time.
    LateFilePicker() { FilePicker::setInstance(this); }
    ~LateFilePicker() override { FilePicker::setInstance(nullptr); }
    // A copy's destructor would clear the installed picker while the first object still counts on
    // it.
    LateFilePicker(const LateFilePicker &) = delete;
    LateFilePicker &operator=(const LateFilePicker &) = delete;

    // Waits on a shared box that a timer fills after 300 ms, then gives one path. The coroutine
    // writes to this object when it resumes, so the picker must outlive the timer.
    QCoro::Task<std::optional<QStringList>> pick(Request, QPointer<QObject>) override
    {
        BoxAwait::Shared<bool> later;
        QTimer::singleShot(300ms, [later]() mutable { later.set(true); });
        co_await later;
        answered = true;
        co_return std::optional<QStringList>(QStringList{QStringLiteral("/late.png")});
    }

    // Turns true just before the answer is handed over, which lets a test tell whether the page
    // went away before or after it.
    bool answered = false;
};

} // namespace

// Most cases follow one path: script the server's answers, open() the form, fill it through the
// helpers, press Create, and then compare the queued body, the snack bars and the requests the
// server recorded. Create puts the ticket in the outbox and does not send it, so the create
// request appears only after replayed(). Picks are started by calling the form's own pick methods,
// with a fake picker installed for as long as the test needs it.
class TestTicketCreateScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void staffTicketIsQueuedAndReplayed_data();
    void staffTicketIsQueuedAndReplayed();
    void customerSeesLessAndQueuesCustomerTicket();
    void validation_data();
    void validation();
    void columnsByWidth_data();
    void columnsByWidth();

    void uploadRequestOnTheWire();
    void uploadsRunOneAfterAnother();
    void uploadOutcomes_data();
    void uploadOutcomes();

    void pickersFillTheLists();
    void removingTheSecondImageKeepsTheOthers();
    void cameraOutcomes_data();
    void cameraOutcomes();
    void answerAfterCloseChangesNothing();
    void desktopDialogCarriesExtensionsAndMultiSelection();

    void noAttachmentsStillShowsTheDialog();
    void refusedOutboxKeepsThePageAndWhatWentUp();

    void demoStoresVideosAndFillsCreatedTickets();

private:
    // Gives null when the look-ups do not finish in time, so callers check the result before using
    // it.
    TicketCreateScreen *open(int width = 1280);
    bool isOpen(TicketCreateScreen *form) const { return _fx.navigator->routes().contains(form); }
    static LabelledDropdown *field(TicketCreateScreen *form, const char *name);
    static void choose(TicketCreateScreen *form, const char *name, const QString &id);
    static void typeSubject(TicketCreateScreen *form, const QString &text);
    static void pasteContent(TicketCreateScreen *form, const QString &text);
    // Assignee 12, team 3, status open and type 7, but for the drop-downs named in leaveOut.
    static void chooseForStaff(TicketCreateScreen *form, const QStringList &leaveOut = {});
    // Subject "Printer down" and the choices of chooseForStaff.
    static void fillForStaff(TicketCreateScreen *form);
    static void pressCreate(TicketCreateScreen *form);
    // Presses Create and waits until the page is gone.
    bool createAndClose(TicketCreateScreen *form);
    // Gives the full path, or an empty text when the file could not be written completely.
    QString writeFile(const QString &name, const QByteArray &bytes = QByteArray("bytes"));
    // The body of the one queued item, as text; empty when not exactly one is queued.
    QString queuedBody();
    // Replays the outbox and gives the JSON bodies that reached the path.
    QStringList replayed(const QString &path);
    QStringList barTexts() const;

    OutboxFixture _fx;
    std::unique_ptr<DemoBackend> _demo;
    // Counts the calls of the callback given to the form: one for a ticket created, none for one
    // refused.
    int _created = 0;
};

// Runs before each data row as well, so no row sees the queue count, the bars or the scripts of
// the one before.
void TestTicketCreateScreen::init()
{
    QVERIFY(_fx.setUp());
    _demo = std::make_unique<DemoBackend>(*_fx.server);
    _created = 0;
    // The look-ups answer in two shapes on purpose, a bare object of id to name here and the same
    // object wrapped in "data" for status and type. The form has to read both.
    _fx.server->script("GET", QStringLiteral("/api/getEmployees"),
                       ScriptedAnswer::jsonText(200, R"({"12":"Ann Keller","14":"Bob Tremblay"})"));
    _fx.server->script("GET", QStringLiteral("/api/getTeamNames"),
                       ScriptedAnswer::jsonText(200, R"({"3":"Field Service","4":"Help Desk"})"));
    _fx.server->script("GET", QStringLiteral("/api/getTicketStatus"),
                       ScriptedAnswer::jsonText(200, R"({"data":{"open":"Open","closed":"Closed"}})"));
    _fx.server->script("GET", QStringLiteral("/api/getTicketTypes"),
                       ScriptedAnswer::jsonText(200, R"({"data":{"7":"Hardware","8":"Network"}})"));
    _fx.server->script("GET", QStringLiteral("/api/getTicketPriority"),
                       ScriptedAnswer::jsonText(200, R"({"1":"Low","2":"High"})"));
}

void TestTicketCreateScreen::cleanup()
{
    _fx.tearDown();
    _demo.reset();
}

TicketCreateScreen *TestTicketCreateScreen::open(int width)
{
    // The sizes are set before the page opens, so its first layout already has the width under
    // test.
    _fx.window->resize(width, 900);
    _fx.navigator->resize(width, 900);
    auto *form = new TicketCreateScreen([this] { ++_created; });
    _fx.navigator->open(form);
    // The drop-downs are filled by look-ups that run on after opening. Waiting until none is
    // running means that a later choose() finds its id in the list.
    if (!QTest::qWaitFor([form] { return form->loadsRunning() == 0; }, 10000))
        return nullptr;
    return form;
}

// Finds the drop-down by object name and gives null for an unknown one; the callers use the result
// unchecked, so a name must match the form's.
LabelledDropdown *TestTicketCreateScreen::field(TicketCreateScreen *form, const char *name)
{
    return form->findChild<LabelledDropdown *>(QString::fromLatin1(name));
}

void TestTicketCreateScreen::choose(TicketCreateScreen *form, const char *name, const QString &id)
{
    // Items are chosen by their id, such as "12", and not by the name shown.
    chooseItem(field(form, name), id);
}

void TestTicketCreateScreen::typeSubject(TicketCreateScreen *form, const QString &text)
{
    // Real key events go to the inner line edit, so the field's own input handling takes part.
    QTest::keyClicks(form->findChild<OutlinedTextField *>(QStringLiteral("subject"))->lineEdit(), text);
}

void TestTicketCreateScreen::pasteContent(TicketCreateScreen *form, const QString &text)
{
    // Inserted in one go: a line break arrives as text and not as a key press, and 1,000
    // characters cost no more than one.
    form->findChild<OutlinedTextField *>(QStringLiteral("content"))->textArea()->insertPlainText(text);
}

void TestTicketCreateScreen::chooseForStaff(TicketCreateScreen *form, const QStringList &leaveOut)
{
    // Priority is missing here, which is why the bodies expected below carry an empty "priority".
    // The names are object names of drop-downs and also what leaveOut is matched against.
    const QList<QPair<const char *, QString>> choices{{"employee", QStringLiteral("12")},
                                                      {"team", QStringLiteral("3")},
                                                      {"status", QStringLiteral("open")},
                                                      {"type", QStringLiteral("7")}};
    for (const auto &[name, id] : choices) {
        if (!leaveOut.contains(QString::fromLatin1(name)))
            choose(form, name, id);
    }
}

void TestTicketCreateScreen::fillForStaff(TicketCreateScreen *form)
{
    typeSubject(form, QStringLiteral("Printer down"));
    chooseForStaff(form);
}

// Only starts the work. Uploads, the dialog and the closing of the page go on in the event loop,
// so a caller has to wait before it looks at the result.
void TestTicketCreateScreen::pressCreate(TicketCreateScreen *form)
{
    form->findChild<DefaultButton *>(QStringLiteral("create"))->click();
}

bool TestTicketCreateScreen::createAndClose(TicketCreateScreen *form)
{
    // The guarded pointer turns null when the page is destroyed, which is the sign that creating
    // went through. A page that stays open makes this false after ten seconds.
    const QPointer<TicketCreateScreen> alive(form);
    pressCreate(form);
    return QTest::qWaitFor([&] { return !alive; }, 10000);
}

QString TestTicketCreateScreen::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = _fx.home->path() + QLatin1Char('/') + name;
    QFile file(path);
    // A short write counts as a failure too, so no test goes on with a truncated file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

QString TestTicketCreateScreen::queuedBody()
{
    const QList<QueueItem> items = _fx.items();
    // With none or several items queued the text is empty, and a caller's startsWith() or
    // contains() then fails instead of looking at the wrong item.
    return items.size() == 1 ? written(items.front().requestBody) : QString();
}

QStringList TestTicketCreateScreen::replayed(const QString &path)
{
    // Drops the earlier requests so that only this replay is counted. Checks on uploads have to
    // come before a call of this method, since their record is gone afterwards.
    _fx.server->clearRequests();
    run(QueueSystem::processQueue(_fx.messenger.get()));
    QStringList bodies;
    for (const RecordedRequest &request : _fx.server->requestsTo(path))
        bodies.append(QString::fromUtf8(request.body));
    return bodies;
}

QStringList TestTicketCreateScreen::barTexts() const
{
    QStringList texts;
    // The constant view keeps the loop from detaching the shared list.
    for (const SnackBar &bar : std::as_const(_fx.messenger->bars))
        texts.append(bar.text);
    return texts;
}

void TestTicketCreateScreen::staffTicketIsQueuedAndReplayed_data()
{
    QTest::addColumn<QString>("content");
    // The line break has to survive from the text area into the JSON body and back out on the
    // wire.
    QTest::newRow("two lines") << QStringLiteral("a\nb");
    // Shows that long content is not cut.
    QTest::newRow("1,000 characters") << QString(1000, u'x');
}

void TestTicketCreateScreen::staffTicketIsQueuedAndReplayed()
{
    QFETCH(QString, content);
    // The body must carry this path from the answer and not the local path of the picked file.
    _fx.server->script("POST", imagePath, ScriptedAnswer::jsonText(200, R"({"imageUrl":"tickets/a.png"})"));
    RecordingFilePicker picker;
    picker.answer = QStringList{writeFile(QStringLiteral("a.png"))};
    TicketCreateScreen *form = open();
    QVERIFY(form);
    // Runs the pick to its end, so the image is on the form before Create is pressed.
    run(form->_pickImages());
    fillForStaff(form);
    pasteContent(form, content);
    QCOMPARE(form->contentController()->text(), content);

    QVERIFY(createAndClose(form));
    QCOMPARE(_created, 1);
    QCOMPARE(barTexts(), QStringList{"Ticket created successfully"});
    QCOMPARE(_fx.messenger->bars.front().duration, 4000ms);
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().model, QStringLiteral("Ticket"));
    QVERIFY(items.front().isCreate);
    // The body is compared as text, so the order of the keys counts as well as the values. The
    // content is put through the same JSON writer first: a line break in it is expected as a
    // backslash and an n inside the quotes.
    const QString body = QStringLiteral(R"({"images":["tickets/a.png"],"video":[],"files":[],"subject":"Printer down",)"
                                        R"("content":%1,"employee_id":"12","team_id":"3","list_status":"open",)"
                                        R"("list_ticket_types":"7","priority":""})")
                             .arg(written(Json::fromQString(content)));
    QCOMPARE(written(items.front().requestBody), body);

    // The replay sends exactly the text that was queued.
    QCOMPARE(replayed(createPath), QStringList{body});
    // The model travels in the query; the body does not name it.
    QCOMPARE(_fx.server->requestsTo(createPath).front().query.toString(), QStringLiteral("model=Ticket"));
    // One ticket, one bar: the accepted delivery adds none of its own.
    QCOMPARE(_fx.items().front().state, QueueStates::done);
    QCOMPARE(barTexts(), QStringList{"Ticket created successfully"});
}

void TestTicketCreateScreen::customerSeesLessAndQueuesCustomerTicket()
{
    // Stored before the page opens. The cache holds the roles as a JSON text and not as an array.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("roles_name"), Json::Value(R"(["Customer"])"))));
    TicketCreateScreen *form = open();
    QVERIFY(form);
    // isVisibleTo() asks whether the field would show inside the form, so the answer does not
    // depend on the window itself being on screen.
    for (const char *name : {"employee", "team", "status"})
        QVERIFY2(!field(form, name)->isVisibleTo(form), name);
    for (const char *name : {"type", "priority"})
        QVERIFY2(field(form, name)->isVisibleTo(form), name);
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("subject"))->isVisibleTo(form));
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("content"))->isVisibleTo(form));
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("attachments"))->isVisibleTo(form));

    // The sheet offers the image picker and the photo only.
    form->findChild<QToolButton *>(QStringLiteral("uploadTile"))->click();
    QWidget *sheet = _fx.navigator->top();
    QCOMPARE(sheet->objectName(), QStringLiteral("attachmentSheet"));
    QStringList tiles;
    for (const QToolButton *tile : sheet->findChildren<QToolButton *>())
        tiles.append(tile->objectName());
    // The list is compared whole: a video or document tile on a customer's sheet would fail here.
    QCOMPARE(tiles, (QStringList{"pickImages", "takePhoto"}));
    // The sheet was opened as a route above the form and is closed so that the form is on top
    // again.
    _fx.navigator->close(sheet);

    typeSubject(form, QStringLiteral("Crown fitting"));
    pasteContent(form, QStringLiteral("Loose since Monday"));
    choose(form, "type", QStringLiteral("8"));
    QVERIFY(createAndClose(form));
    const QList<QueueItem> items = _fx.items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.front().model, QStringLiteral("CustomerTicket"));
    // The hidden fields are still part of the body. Assignee and team are empty texts, but
    // list_status is a single space, and the comparison insists on it.
    QCOMPARE(written(items.front().requestBody),
             QStringLiteral(R"({"images":[],"video":[],"files":[],"subject":"Crown fitting",)"
                            R"("content":"Loose since Monday","employee_id":"","team_id":"","list_status":" ",)"
                            R"("list_ticket_types":"8","priority":""})"));
    QCOMPARE(_fx.server->requestsTo(createPath).size(), 0); // only the outbox sends it
}

void TestTicketCreateScreen::validation_data()
{
    // "-name" leaves that drop-down of fillForStaff unchosen.
    QTest::addColumn<QString>("subject");
    // Names the drop-downs that stay unchosen, in the words chooseForStaff() uses.
    QTest::addColumn<QStringList>("leaveOut");
    // Empty in most rows, which leaves the page with its built-in labels.
    QTest::addColumn<QByteArray>("translations");
    QTest::addColumn<QByteArray>("teams");
    // Set together with an empty "queued" for a ticket that is refused; left empty for one that
    // goes through.
    QTest::addColumn<QString>("markedField");
    QTest::addColumn<QString>("queued"); // the part of the body that shows, or empty: nothing queued

    const QByteArray objectTeams = R"({"3":"Field Service"})";
    QTest::newRow("empty subject") << "" << QStringList{} << QByteArray() << objectTeams << "subject"
                                   << "";
    QTest::newRow("no status") << "Printer down" << QStringList{"status"} << QByteArray() << objectTeams << "status"
                               << "";
    QTest::newRow("no type") << "Printer down" << QStringList{"type"} << QByteArray() << objectTeams << "type"
                             << "";
    QTest::newRow("no assignee under the fallback label")
        << "Printer down" << QStringList{"employee"} << QByteArray() << objectTeams << "employee"
        << "";
    // Priority is the one choice that is never required; the body then holds an empty text for it.
    QTest::newRow("no priority") << "Printer down" << QStringList{} << QByteArray() << objectTeams << ""
                                 << R"("list_ticket_types":"7","priority":"")";
    // Whether an assignee is needed hangs on the label: translated as "Employee" the field may
    // stay empty, while the row above with the fallback label is refused.
    QTest::newRow("assignee labelled Employee may stay empty")
        << "Printer down" << QStringList{"employee"} << QByteArray(R"({"Models.Ticket.assign_to":"Employee"})")
        << objectTeams << ""
        << R"("employee_id":"","team_id":"3")";
    // The ids are numbers in this shape, but the body still carries the text "3", just as with the
    // object shape.
    QTest::newRow("teams as a list") << "Printer down" << QStringList{} << QByteArray()
                                     << QByteArray(R"([{"id":3,"name":"Field Service"},{"id":4,"name":"Help Desk"}])")
                                     << ""
                                     << R"("team_id":"3")";
}

void TestTicketCreateScreen::validation()
{
    QFETCH(QString, subject);
    QFETCH(QStringList, leaveOut);
    QFETCH(QByteArray, translations);
    QFETCH(QByteArray, teams);
    QFETCH(QString, markedField);
    QFETCH(QString, queued);
    // The translations are loaded before the form is opened, because the form is built with its
    // labels.
    if (!translations.isEmpty()) {
        _fx.server->script("GET", QStringLiteral("/api/translations/en"),
                           ScriptedAnswer::jsonText(200, translations.toStdString()));
        run(AppTranslations::load(QStringLiteral("en")));
    }
    // Replaces the answer scripted in init() for this row, and has to do so before open() starts
    // the look-ups.
    _fx.server->script("GET", QStringLiteral("/api/getTeamNames"), ScriptedAnswer::jsonText(200, teams.toStdString()));
    TicketCreateScreen *form = open();
    QVERIFY(form);
    // Both shapes must give the same first name, so a list that was not understood shows up here
    // and not only in the body.
    QCOMPARE(field(form, "team")->names().mid(0, 1), QStringList{"Field Service"});
    typeSubject(form, subject);
    chooseForStaff(form, leaveOut);
    // The recorder and the spy start after the form is filled, so they see only what pressing
    // Create causes.
    const ConsoleRecorder console;
    QSignalSpy routes(_fx.navigator, &Navigator::routesChanged);
    const QPointer<TicketCreateScreen> alive(form);
    pressCreate(form);
    // Comes before the checks below, since a failing check returns at once and would leave this
    // row's labels loaded for the next one.
    if (!translations.isEmpty())
        run(AppTranslations::load(QStringLiteral("none")));

    if (queued.isEmpty()) {
        // A refused form never opens the processing dialog, so the navigator reports no change at
        // all.
        QVERIFY(routes.isEmpty()); // no dialog
        QVERIFY(isOpen(form));
        QVERIFY(_fx.items().isEmpty());
        QCOMPARE(_created, 0);
        QVERIFY(console.containsText(QStringLiteral("Form is not valid")));
        auto *subjectField = form->findChild<OutlinedTextField *>(QStringLiteral("subject"));
        // The subject and the drop-downs report an error in different ways: the subject has no
        // message, the drop-downs show one.
        if (markedField == u"subject") {
            QCOMPARE(subjectField->validate(), false);
            QCOMPARE(subjectField->errorText(), QString()); // the outline alone
        } else {
            QCOMPARE(field(form, markedField.toLatin1().constData())->error(),
                     std::optional<QString>(QStringLiteral("Field is required!")));
            QCOMPARE(field(form, markedField.toLatin1().constData())->errorLine()->text(),
                     QStringLiteral("Field is required!"));
            // A value picked takes the message away at once, and Create then goes through.
            chooseForStaff(form);
            // The message is already gone before Create is pressed again, so it does not wait for
            // the next check of the form.
            QVERIFY(!field(form, markedField.toLatin1().constData())->error());
            QVERIFY(!field(form, markedField.toLatin1().constData())->errorLine()->isVisible());
            pressCreate(form);
            QTRY_VERIFY(!alive);
            QCOMPARE(_created, 1);
        }
        return;
    }
    QTRY_VERIFY(!alive);
    QCOMPARE(_created, 1);
    // Only the part of interest is looked for; the full body is compared in
    // staffTicketIsQueuedAndReplayed().
    QVERIFY2(queuedBody().contains(queued), qPrintable(queuedBody()));
}

void TestTicketCreateScreen::columnsByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    // 699 and 700 lie on either side of the switch, so moving it by one pixel fails one of the two
    // rows.
    QTest::newRow("699: under the attachments") << 699 << false;
    QTest::newRow("700: beside them") << 700 << true;
    QTest::newRow("1280") << 1280 << true;
}

void TestTicketCreateScreen::columnsByWidth()
{
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    TicketCreateScreen *form = open(width);
    QVERIFY(form);
    // Positions mean something only after the window is exposed and the layout has run.
    QVERIFY(QTest::qWaitForWindowExposed(_fx.window.get()));
    QCOMPARE(form->showsColumnsSideBySide(), sideBySide);
    const QWidget *area = form->findChild<QWidget *>(QStringLiteral("attachments"));
    const QWidget *dropdowns = form->findChild<QWidget *>(QStringLiteral("dropdowns"));
    // The drop-downs can get their width a little later than the window is exposed, so it is
    // polled.
    QTRY_VERIFY(dropdowns->width() > 0);
    if (sideBySide) {
        // Side by side means the same top edge and no overlap sideways.
        QCOMPARE(dropdowns->y(), area->y());
        QVERIFY(dropdowns->x() >= area->geometry().right());
        // Half the row for the attachments, 40 % for the drop-downs.
        const double share = double(dropdowns->width()) / area->width();
        // 40 % against 50 % gives 0.8; the band from 0.7 to 0.9 leaves room for spacing and
        // rounding.
        QVERIFY2(share > 0.7 && share < 0.9, qPrintable(QString::number(share)));
    } else {
        // Stacked, both parts take the same width and the drop-downs start below the attachments.
        QVERIFY(dropdowns->y() > area->geometry().bottom());
        QCOMPARE(dropdowns->width(), area->width());
    }
}

void TestTicketCreateScreen::uploadRequestOnTheWire()
{
    _fx.server->script("POST", imagePath, ScriptedAnswer::jsonText(200, R"({"imageUrl":"tickets/a.png"})"));
    // The length is given because the first byte is zero and would end a C string. The data also
    // holds a line break of the kind that separates multipart parts, and a byte that is not valid
    // UTF-8: 2 + 13 + 2 + 1 bytes make 18.
    const QByteArray bytes("\x00\x01picture-bytes\r\n\xff", 18);
    RecordingFilePicker picker;
    picker.answer = QStringList{writeFile(QStringLiteral("a.png"), bytes)};
    TicketCreateScreen *form = open();
    QVERIFY(form);
    run(form->_pickImages());
    fillForStaff(form);
    QVERIFY(createAndClose(form));

    const QList<RecordedRequest> uploads = _fx.server->requestsTo(imagePath);
    QCOMPARE(uploads.size(), 1);
    const RecordedRequest &upload = uploads.front();
    QCOMPARE(upload.method, QByteArray("POST"));
    QByteArrayList own;
    // Collects what the application sets itself. The comparison below allows one header, so an
    // extra one added to uploads fails here.
    for (const auto &[name, value] : upload.headers) {
        if (!isTransportHeader(name))
            own.append(name);
    }
    QCOMPARE(own, QByteArrayList{"Authorization"});
    QCOMPARE(upload.header("Authorization"), QByteArray("Bearer tok"));
    // Content-Type counts as a transport header and is not in the list above, so it is checked on
    // its own. The boundary changes, so only the start is compared.
    QVERIFY(upload.header("Content-Type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(upload.parts.size(), 1);
    QCOMPARE(upload.parts.front().name, QByteArray("image"));
    // Only the last part of the path is sent, without the folder.
    QCOMPARE(upload.parts.front().fileName, QByteArray("a.png"));
    // The part is sent as plain bytes; the type is not derived from the .png ending.
    QCOMPARE(upload.parts.front().contentType, QByteArray("application/octet-stream"));
    QCOMPARE(upload.parts.front().data, bytes);
}

void TestTicketCreateScreen::uploadsRunOneAfterAnother()
{
    // The images' answers come late: nothing else may go out before them.
    _fx.server->script(
        "POST", imagePath,
        ScriptedAnswer::jsonText(200, R"({"imageUrl":"i/1.png"})").after(std::chrono::milliseconds(400)));
    _fx.server->script("POST", videoPath, ScriptedAnswer::jsonText(200, R"("v/1.mp4")"));
    _fx.server->script("POST", filePath, ScriptedAnswer::jsonText(200, R"({"file":"f/1.pdf"})"));
    // One running clock stamps all arrivals, so their differences can be compared.
    QElapsedTimer clock;
    clock.start();
    QList<QPair<QString, qint64>> arrivals;
    connect(_fx.server.get(), &StandInBackend::requestReceived, this, [&](const RecordedRequest &request) {
        // The look-ups of open() reach the same signal and are left out by their path.
        if (request.path.startsWith(QLatin1String("/api/upload")))
            arrivals.append({request.path, clock.elapsed()});
    });
    RecordingFilePicker picker;
    TicketCreateScreen *form = open();
    QVERIFY(form);
    // The picks are made in the order document, video, images, the reverse of the order expected
    // on the wire. The upload order therefore comes from the kind and not from the order of
    // picking.
    picker.answer = QStringList{writeFile(QStringLiteral("1.pdf"))};
    run(form->_pickDocuments());
    picker.answer = QStringList{writeFile(QStringLiteral("1.mp4"))};
    run(form->_pickVideos());
    picker.answer = QStringList{writeFile(QStringLiteral("1.png")), writeFile(QStringLiteral("2.png"))};
    run(form->_pickImages());
    fillForStaff(form);
    QVERIFY(createAndClose(form));

    // Four uploads leave three gaps. The loop below measures the first two, from image to image
    // and from image to video; the video's own answer is not delayed, so the last gap says
    // nothing. The limit of 380 ms stays a little under the 400 ms delay to allow for timer
    // tolerance.
    QCOMPARE(arrivals.size(), 4);
    QCOMPARE(arrivals.at(0).first, imagePath);
    QCOMPARE(arrivals.at(1).first, imagePath);
    QCOMPARE(arrivals.at(2).first, videoPath);
    QCOMPARE(arrivals.at(3).first, filePath);
    // Each image's answer is late; the next upload goes out only after it.
    for (int i = 1; i < 3; ++i)
        QVERIFY2(arrivals.at(i).second - arrivals.at(i - 1).second >= 380, qPrintable(QString::number(i)));
    // Both images get the same scripted path, and both entries are kept. An image gives a text
    // taken from "imageUrl", a video the bare text answered, and a document the whole object.
    QVERIFY(queuedBody().startsWith(
        QStringLiteral(R"({"images":["i/1.png","i/1.png"],"video":["v/1.mp4"],"files":[{"file":"f/1.pdf"}],)")));
}

void TestTicketCreateScreen::uploadOutcomes_data()
{
    QTest::addColumn<AttachmentKind>("kind");
    QTest::addColumn<QString>("fileName"); // empty: a path where no file is
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("consoleLine"); // "<path>" stands for the file's path
    QTest::addColumn<QString>("bodyLists");   // "images", "video" and "files" of the body
    QTest::addColumn<QString>("notAttached"); // the red bar's text, or empty: none

    // The body's start when nothing was attached. The ticket is queued all the same, so a failed
    // upload costs the attachment and not the ticket.
    const QString none = QStringLiteral(R"("images":[],"video":[],"files":[])");
    // The file is missing on disk, so the console line is about the file and not about an answer.
    QTest::newRow("missing image") << AttachmentKind::Image << "" << ScriptedAnswer() << "File does not exist: <path>"
                                   << none << "Not attached: gone.png";
    // The console line carries the status and the answer's text, so the cause can be read there
    // while the user's bar gives only the file name.
    QTest::newRow("image refused with 500")
        << AttachmentKind::Image << "a.png" << ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})")
        << R"(Failed to upload image: <path>. Status code: 500. Response: {"message":"Server Error"})" << none
        << "Not attached: a.png";
    QTest::newRow("video answered with a text")
        << AttachmentKind::Video << "clip.mp4" << ScriptedAnswer::jsonText(200, R"("v/1.mp4")")
        << "Uploading video: <path>"
        << R"("images":[],"video":["v/1.mp4"],"files":[])"
        << "";
    // Every member comes back in its order, the null one included: the form passes the object on
    // and does not pick fields from it.
    QTest::newRow("document object kept whole")
        << AttachmentKind::Document << "r.pdf"
        << ScriptedAnswer::jsonText(200, R"({"size":12,"file":"t/r.pdf","mime_type":"application/pdf","x":null})")
        << "Uploading file: <path>"
        << R"("images":[],"video":[],"files":[{"size":12,"file":"t/r.pdf","mime_type":"application/pdf","x":null}])"
        << "";
    // The line is expected only up to "Error: ", as the wording of a network error after it is not
    // fixed.
    QTest::newRow("connection reset") << AttachmentKind::Image << "a.png"
                                      << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset)
                                      << "Failed to upload image: <path>. Error: " << none << "Not attached: a.png";
    // The server never answers, so the upload has to give up by its own time limit, and within the
    // ten seconds that createAndClose() waits.
    QTest::newRow("stalled past the limit")
        << AttachmentKind::Document << "r.pdf" << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang)
        << "Failed to upload file: <path>. Error: " << none << "Not attached: r.pdf";
    // A status of 200 is not enough; without "imageUrl" the image counts as not attached.
    QTest::newRow("200 without imageUrl")
        << AttachmentKind::Image << "a.png" << ScriptedAnswer::jsonText(200, R"({"path":"tickets/a.png"})")
        << R"(Failed to upload image: <path>. Unreadable response: {"path":"tickets/a.png"})" << none
        << "Not attached: a.png";
    // The reverse of the document row: a video has to be answered with a text, so an object is
    // refused even though a path is in it.
    QTest::newRow("video answered with an object")
        << AttachmentKind::Video << "clip.mp4" << ScriptedAnswer::jsonText(200, R"({"video":"v/1.mp4"})")
        << "Failed to upload video: <path>. Unreadable response: " << none << "Not attached: clip.mp4";
    // The backslash belongs to the name. Nothing may be cut off at it, neither on the wire nor on
    // the page.
    QTest::newRow("backslash path is its own name")
        << AttachmentKind::Image << "pics\\a.png" << ScriptedAnswer::jsonText(200, R"({"imageUrl":"x.png"})")
        << "Uploading image: <path>"
        << R"("images":["x.png"],"video":[],"files":[])"
        << "";
}

void TestTicketCreateScreen::uploadOutcomes()
{
    QFETCH(AttachmentKind, kind);
    QFETCH(QString, fileName);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, consoleLine);
    QFETCH(QString, bodyLists);
    QFETCH(QString, notAttached);
    const QString endpoint = kind == AttachmentKind::Image   ? imagePath
                             : kind == AttachmentKind::Video ? videoPath
                                                             : filePath;
    _fx.server->script("POST", endpoint, answer);
    // A name with a backslash and no "/" is a path of its own, relative to the current folder.
    const bool relative = fileName.contains(u'\\');
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back after the ticket is
    // created and before the result is checked.
    if (relative)
        QVERIFY(QDir::setCurrent(_fx.home->path()));
    // Three cases: a path where nothing is written, a bare name that is found only because the
    // current folder is the home, and otherwise the full path of the written file.
    const QString path = fileName.isEmpty() ? _fx.home->path() + QStringLiteral("/gone.png")
                         : relative         ? (writeFile(fileName).isEmpty() ? QString() : fileName)
                                            : writeFile(fileName);
    QVERIFY(!path.isEmpty());
    RecordingFilePicker picker;
    picker.answer = QStringList{path};
    TicketCreateScreen *form = open();
    QVERIFY(form);
    run(kind == AttachmentKind::Image   ? form->_pickImages()
        : kind == AttachmentKind::Video ? form->_pickVideos()
                                        : form->_pickDocuments());
    fillForStaff(form);
    // Recording begins after the look-ups and the pick, so only lines from creating the ticket are
    // collected.
    const ConsoleRecorder console;
    const bool closed = createAndClose(form);
    if (relative)
        QDir::setCurrent(previous);
    QVERIFY(closed);
    QCOMPARE(_fx.navigator->depth(), 1); // the dialog went too

    // The placeholder is filled in on a copy of the expected line, because the path is known only
    // at run time.
    QVERIFY2(console.containsText(QString(consoleLine).replace(QStringLiteral("<path>"), path)),
             qPrintable(console.of(QStringLiteral("orvane.tickets.upload")).join(u'\n')));
    QVERIFY2(queuedBody().startsWith(QLatin1Char('{') + bodyLists + QLatin1Char(',')), qPrintable(queuedBody()));
    // The bars are compared in order: success first, then the red one naming what is missing.
    QStringList bars{QStringLiteral("Ticket created successfully")};
    if (!notAttached.isEmpty())
        bars.append(notAttached);
    QCOMPARE(barTexts(), bars);
    // The value is read with its alpha part, so the red has to be fully opaque.
    if (!notAttached.isEmpty())
        QCOMPARE(_fx.messenger->bars.last().background, QColor::fromRgba(0xFFF44336));
    if (relative) {
        const QList<RecordedRequest> sent = _fx.server->requestsTo(imagePath);
        QCOMPARE(sent.size(), 1);
        // The name arrives whole; cut at the backslash it would be "a.png".
        QCOMPARE(sent.front().parts.front().fileName, QByteArray("pics\\a.png"));
        QCOMPARE(TicketAttachments::displayName(path), QStringLiteral("pics\\a.png"));
    }
    QCOMPARE(_created, 1);
}

void TestTicketCreateScreen::pickersFillTheLists()
{
    RecordingFilePicker picker;
    TicketCreateScreen *form = open();
    QVERIFY(form);
    // Takes a pointer to one of the form's pick methods, sets the next answer and runs the pick to
    // its end before the list is looked at.
    const auto pickWith = [&](QStringList answer, QCoro::Task<> (TicketCreateScreen::*pick)()) {
        picker.answer = std::move(answer);
        run((form->*pick)());
    };
    // Images are added to those already there, and a path picked twice stays twice: two and then
    // one give three.
    pickWith({"/p/1.png", "/p/2.png"}, &TicketCreateScreen::_pickImages);
    pickWith({"/p/2.png"}, &TicketCreateScreen::_pickImages);
    QCOMPARE(form->imagePaths(), (QStringList{"/p/1.png", "/p/2.png", "/p/2.png"}));
    // A second choice of documents replaces the first, and the same holds for videos below.
    pickWith({"/d/a.pdf", "/d/b.docx"}, &TicketCreateScreen::_pickDocuments);
    pickWith({"/d/c.xlsx"}, &TicketCreateScreen::_pickDocuments);
    QCOMPARE(form->documentPaths(), QStringList{"/d/c.xlsx"});
    pickWith({"/v/a.mp4"}, &TicketCreateScreen::_pickVideos);
    pickWith({"/v/b.mkv", "/v/c.webm"}, &TicketCreateScreen::_pickVideos);
    QCOMPARE(form->videoPaths(), (QStringList{"/v/b.mkv", "/v/c.webm"}));

    // Cancelling any of them keeps all three.
    picker.answer = std::nullopt;
    // No value means cancelled. Since documents and videos are replaced by a new choice, a
    // cancelled one taken for an empty list would wipe them.
    run(form->_pickImages());
    run(form->_pickDocuments());
    run(form->_pickVideos());
    QCOMPARE(form->imagePaths().size(), 3);
    QCOMPARE(form->documentPaths(), QStringList{"/d/c.xlsx"});
    QCOMPARE(form->videoPaths().size(), 2);

    // A recorded video joins those chosen before.
    RecordingCamera camera;
    // The camera adds to the list, unlike the video picker, which replaces it.
    camera.answer = std::optional<QString>(QStringLiteral("/cam/rec.mp4"));
    run(form->_takeVideo());
    QCOMPARE(form->videoPaths(), (QStringList{"/v/b.mkv", "/v/c.webm", "/cam/rec.mp4"}));
    QCOMPARE(camera.modes, QList<CameraCapture::Mode>{CameraCapture::Mode::Video});

    // Each kind shows its rows; a video row is its name and "Delete Video".
    QCOMPARE(form->findChildren<QWidget *>(QStringLiteral("imageRow")).size(), 3);
    QCOMPARE(form->findChildren<QWidget *>(QStringLiteral("documentRow")).size(), 1);
    const QList<QWidget *> videos = form->findChildren<QWidget *>(QStringLiteral("videoRow"));
    QCOMPARE(videos.size(), 3);
    // The row shows the last part of the path only.
    QCOMPARE(videos.front()->findChild<QLabel *>(QStringLiteral("attachmentName"))->text(), QStringLiteral("b.mkv"));
    auto *deleteVideo = videos.front()->findChild<QPushButton *>(QStringLiteral("deleteVideo"));
    QCOMPARE(deleteVideo->text(), QStringLiteral("Delete Video"));
    deleteVideo->click();
    // The button removes the entry of its own row, the first, and leaves the order of the rest.
    QCOMPARE(form->videoPaths(), (QStringList{"/v/c.webm", "/cam/rec.mp4"}));
    form->findChild<QWidget *>(QStringLiteral("documentRow"))
        ->findChild<QToolButton *>(QStringLiteral("removeDocument"))
        ->click();
    QVERIFY(form->documentPaths().isEmpty());
}

void TestTicketCreateScreen::removingTheSecondImageKeepsTheOthers()
{
    // Wider than tall, so that fitting it into the preview needs a crop.
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString first = writeFile(QStringLiteral("1.png"), pngBytes(picture));
    RecordingFilePicker picker;
    // Only the first path has a file behind it; the other two still get a row each.
    picker.answer = QStringList{first, QStringLiteral("/p/2.png"), QStringLiteral("/p/3.png")};
    TicketCreateScreen *form = open();
    QVERIFY(form);
    run(form->_pickImages());
    QList<QWidget *> rows = form->findChildren<QWidget *>(QStringLiteral("imageRow"));
    QCOMPARE(rows.size(), 3);
    // The picture is decoded at the size it is shown, cropped to fill it.
    const QPixmap shown = rows.front()->findChild<QLabel *>(QStringLiteral("imagePreview"))->pixmap();
    QCOMPARE(shown.size(), TicketAttachmentArea::previewSize);
    // A point inside the preview has the picture's colour, so it is filled there and not left as
    // an empty border.
    QCOMPARE(shown.toImage().pixelColor(55, 100), QColor(Qt::red));
    // The middle row is used because a wrong index would take away one of its neighbours and show
    // in the list below.
    rows.at(1)->findChild<QToolButton *>(QStringLiteral("removeImage"))->click();
    QCOMPARE(form->imagePaths(), (QStringList{first, "/p/3.png"}));
    // The path list changes at once, but the row widgets may go a little later, so their number is
    // polled.
    QTRY_COMPARE(form->findChildren<QWidget *>(QStringLiteral("imageRow")).size(), 2);
}

void TestTicketCreateScreen::cameraOutcomes_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("consoleLine");
    // In the desktop rows no camera is installed in place of the real one, and the attempt ends in
    // an error line. The line is expected only up to the reason.
    QTest::newRow("desktop photo") << true << false << "Error taking photo: ";
    QTest::newRow("desktop video") << true << true << "Error recording video: ";
    QTest::newRow("no photo taken") << false << false << "No photo taken.";
    QTest::newRow("no video recorded") << false << true << "No video recorded.";
}

void TestTicketCreateScreen::cameraOutcomes()
{
    QFETCH(bool, desktop);
    QFETCH(bool, video);
    QFETCH(QString, consoleLine);
    // Held outside the condition so that the fake stays installed until the test ends.
    std::unique_ptr<RecordingCamera> fake;
    if (!desktop)
        fake = std::make_unique<RecordingCamera>(); // answers without a capture
    TicketCreateScreen *form = open();
    QVERIFY(form);
    const ConsoleRecorder console;
    run(video ? form->_takeVideo() : form->_takePhoto());
    QVERIFY2(console.containsText(consoleLine),
             qPrintable(console.of(QStringLiteral("orvane.tickets.create")).join(u'\n')));
    // Neither an error nor a capture given up adds an entry.
    QVERIFY(form->imagePaths().isEmpty());
    QVERIFY(form->videoPaths().isEmpty());
}

void TestTicketCreateScreen::answerAfterCloseChangesNothing()
{
    LateFilePicker picker;
    TicketCreateScreen *form = open();
    QVERIFY(form);
    const QPointer<TicketCreateScreen> alive(form);
    // The task is not waited for: the pick has to be still running when the page is closed in the
    // next line.
    form->_pickImages();
    _fx.navigator->close(form);
    QTRY_VERIFY(!alive);
    // Guards the test itself. Had the answer come before the page was gone, the rest would prove
    // nothing.
    QVERIFY(!picker.answered); // the answer comes to a page that is gone
    QTRY_VERIFY(picker.answered);
    // Lets everything the late answer sets off run, so that a use of the destroyed page would
    // happen inside this test.
    settleEventLoop();
    QCOMPARE(_fx.navigator->depth(), 1);
}

void TestTicketCreateScreen::desktopDialogCarriesExtensionsAndMultiSelection()
{
    TicketCreateScreen *form = open();
    QVERIFY(form);
    // Each pick method is paired with the patterns its dialog has to offer. No fake picker is
    // installed here, so the application's own dialog opens.
    const QList<QPair<QCoro::Task<> (TicketCreateScreen::*)(), QString>> pickers{
        {&TicketCreateScreen::_pickDocuments, QStringLiteral("(*.pdf *.doc *.docx *.xls *.xlsx *.ppt *.pptx)")},
        {&TicketCreateScreen::_pickVideos, QStringLiteral("(*.mp4 *.avi *.mkv *.mov *.webm)")},
        {&TicketCreateScreen::_pickImages, QStringLiteral("(*.bmp *.gif *.jpeg *.jpg *.png)")},
    };
    for (const auto &[pick, patterns] : pickers) {
        (form->*pick)();
        QFileDialog *dialog = nullptr;
        // The assignment is part of the condition, so the pointer found last is the one used
        // below. The dialog appears only after the event loop has run.
        QTRY_VERIFY((dialog = _fx.window->findChild<QFileDialog *>(QStringLiteral("filePicker"))));
        // This mode allows several files to be chosen, but only ones that exist.
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(dialog->nameFilters().size(), 1);
        // Only the patterns at the end are compared, which leaves the label in front of them free.
        QVERIFY2(dialog->nameFilters().front().endsWith(patterns), qPrintable(dialog->nameFilters().front()));
        dialog->reject();
        // All three dialogs share one object name. Without this wait the next round could find the
        // old one.
        QTRY_VERIFY(!_fx.window->findChild<QFileDialog *>(QStringLiteral("filePicker")));
    }
    QVERIFY(form->imagePaths().isEmpty());
    QVERIFY(form->videoPaths().isEmpty());
    QVERIFY(form->documentPaths().isEmpty());
}

void TestTicketCreateScreen::noAttachmentsStillShowsTheDialog()
{
    TicketCreateScreen *form = open();
    QVERIFY(form);
    fillForStaff(form);
    QStringList dialogTexts;
    // The dialog is gone again when createAndClose() returns, so its texts are collected at the
    // moment it becomes the top route.
    connect(_fx.navigator, &Navigator::routesChanged, this, [&] {
        QWidget *top = _fx.navigator->top();
        if (top && top->objectName() == u"processingDialog")
            for (const QLabel *label : top->findChildren<QLabel *>())
                dialogTexts.append(label->text());
    });
    QVERIFY(createAndClose(form));
    // One entry means one label, and that the dialog came to the top once.
    QCOMPARE(dialogTexts, QStringList{"Uploading files..."});
    QCOMPARE(barTexts(), QStringList{"Ticket created successfully"});
    QCOMPARE(_created, 1);
    QCOMPARE(_fx.navigator->depth(), 1);
    QCOMPARE(_fx.server->requestsTo(imagePath).size(), 0);
}

void TestTicketCreateScreen::refusedOutboxKeepsThePageAndWhatWentUp()
{
    // The outbox's data file is taken by a folder: the box cannot be opened.
    run(QueueSystem::resetForTesting());
    // A folder with the name of the data file makes opening the file fail, without depending on
    // access rights.
    const QString blocker = _fx.boxFolder() + QStringLiteral("/queue_system.hive");
    QVERIFY(QDir().mkpath(blocker));
    // The image is refused at the first Create and accepted at the second, while the document goes
    // up the first time. This leaves one attachment done and one still to send.
    _fx.server->scriptSequence("POST", imagePath,
                               {ScriptedAnswer::jsonText(500, R"({"message":"busy"})"),
                                ScriptedAnswer::jsonText(200, R"({"imageUrl":"tickets/b.png"})")});
    _fx.server->script("POST", filePath, ScriptedAnswer::jsonText(200, R"({"file":"tickets/r.pdf"})"));
    RecordingFilePicker picker;
    TicketCreateScreen *form = open();
    QVERIFY(form);
    picker.answer = QStringList{writeFile(QStringLiteral("b.png"))};
    run(form->_pickImages());
    picker.answer = QStringList{writeFile(QStringLiteral("r.pdf"))};
    run(form->_pickDocuments());
    fillForStaff(form);
    pasteContent(form, QStringLiteral("kept"));
    const ConsoleRecorder console;
    pressCreate(form);

    // Exactly one bar: the refused image gets none of its own while the ticket itself has failed.
    QTRY_COMPARE(_fx.messenger->bars.size(), 1);
    QVERIFY2(barTexts().front().startsWith(QStringLiteral("Failed to create ticket: ")),
             qPrintable(barTexts().front()));
    // Something has to follow the prefix, so the reason is part of the message.
    QVERIFY(barTexts().front().size() > int(qstrlen("Failed to create ticket: ")));
    QCOMPARE(_fx.messenger->bars.front().background, QColor::fromRgba(0xFF323232));
    QVERIFY(console.containsText(QStringLiteral("Error: ")));
    QCOMPARE(_fx.navigator->top(), form); // open, without the dialog
    QCOMPARE(_created, 0);
    // All that was typed, chosen and picked is still there, so the user can press Create again
    // without filling in anything.
    QCOMPARE(form->subjectController()->text(), QStringLiteral("Printer down"));
    QCOMPARE(form->contentController()->text(), QStringLiteral("kept"));
    QCOMPARE(field(form, "status")->heldValue(), std::optional<QString>(QStringLiteral("open")));
    QCOMPARE(form->imagePaths().size(), 1);
    QCOMPARE(form->documentPaths().size(), 1);

    // Once the outbox can be written, the next Create sends only what did not go up.
    QVERIFY(QDir(blocker).removeRecursively());
    // The outbox is reset once more so that the next use opens the box anew, now that the folder
    // is out of the way.
    run(QueueSystem::resetForTesting());
    _fx.messenger->bars.clear();
    QVERIFY(createAndClose(form));
    // Counted over both presses: the document's answer from the first is kept and used again in
    // the second.
    QCOMPARE(_fx.server->requestsTo(filePath).size(), 1);
    QCOMPARE(_fx.server->requestsTo(imagePath).size(), 2); // refused once, then accepted
    QCOMPARE(_created, 1);
    QCOMPARE(barTexts(), QStringList{"Ticket created successfully"});
    // The body joins the results of both attempts, the image from the second and the document from
    // the first.
    QVERIFY(queuedBody().startsWith(
        QStringLiteral(R"({"images":["tickets/b.png"],"video":[],"files":[{"file":"tickets/r.pdf"}],)")));
}

void TestTicketCreateScreen::demoStoresVideosAndFillsCreatedTickets()
{
    // The demo's own routes: no scripted upload answers, a demo user's token.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("token"), Json::Value("demo-dana-1"))));
    const QByteArray clip("not really a video");
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(_fx.home->path()));
    // A name with a backslash, written into the home folder. The demo is expected to keep only
    // what follows the backslash, as the stored path ends in videos/clip.mp4.
    const QString video =
        writeFile(QStringLiteral("..\\clip.mp4"), clip).isEmpty() ? QString() : QStringLiteral("..\\clip.mp4");
    RecordingFilePicker picker;
    picker.answer = QStringList{video};
    TicketCreateScreen *form = open();
    QVERIFY(form);
    run(form->_pickVideos());
    fillForStaff(form);
    const bool closed = createAndClose(form);
    // Put back before the result is checked, so a failure does not leave later tests in this
    // folder.
    QDir::setCurrent(previous);
    QVERIFY(closed);
    QVERIFY2(queuedBody().startsWith(QStringLiteral(R"({"images":[],"video":["tickets/videos/clip.mp4"],)")),
             qPrintable(queuedBody()));
    QNetworkAccessManager network;
    // Fetches the stored video over HTTP, which shows that the path in the body leads to the same
    // bytes that were uploaded.
    std::unique_ptr<QNetworkReply> served(
        network.get(QNetworkRequest(_fx.server->baseUrl().resolved(QUrl("storage/tickets/videos/clip.mp4")))));
    QVERIFY(waitForFinished(served.get()));
    QCOMPARE(served->readAll(), clip);

    // The demo has no row for the ticket until the outbox delivers it, so the replay comes first.
    QCOMPARE(replayed(createPath).size(), 1);
    const Json::Object created = _demo->rows(QStringLiteral("Ticket")).back().as_object();
    QCOMPARE(Json::text(created, "subject"), QStringLiteral("Printer down"));
    // The number is made from the row's id: an id of 57 would give TK-57.
    QCOMPARE(Json::text(created, "ticket_number"),
             QStringLiteral("TK-") + QString::number(Json::integer(created, "id")));
    QCOMPARE(Json::text(created, "creator_name"), QStringLiteral("Dana Whitfield"));
    QVERIFY(DateText::parse(Json::text(created, "created_at")));
    // A new ticket has not been changed yet, so both times are the same text.
    QCOMPARE(Json::text(created, "updated_at"), Json::text(created, "created_at"));
    // The body held only the id 12; the row has the employee's name filled in, in the nested form
    // that the list reads.
    QCOMPARE(written(created.at("employee")), QStringLiteral(R"({"user":{"name":"Ann Keller","image":""}})"));
    QVERIFY(Json::object(created, "team"));
    // The list's page of it is the one the server lists.
    const Json::Object page = _demo->page(QStringLiteral("Ticket"), Json::Object{{"search", "Printer down"}});
    QVERIFY2(written(page).contains(Json::text(created, "ticket_number")), qPrintable(written(page)));
}

QTEST_MAIN(TestTicketCreateScreen)
#include "test_ticket_create_screen.moc"
