// The ticket details on screen against the stand-in backend: the notes read
// and its cache, the details tab and its look-ups, the way back, the
// attachments and what server HTML may do.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/customer_portal/customer_ticket_view_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "modules/tickets/ticket_attachment_views.h"
#include "modules/tickets/ticket_details_screen.h"
#include "modules/tickets/ticket_details_tab.h"
#include "modules/tickets/ticket_display.h"
#include "modules/tickets/ticket_edit_screen.h"
#include "modules/tickets/ticket_image_page.h"
#include "modules/tickets/ticket_note_create_screen.h"
#include "modules/tickets/ticket_notes_tab.h"
#include "modules/tickets/ticket_view_screen.h"
#include "modules/tickets/video_player_screen.h"
#include "shared/components/html_view.h"
#include "shared/local/app_logger.h"
#include "shared/network/network_access.h"
#include "support/outbox_fixture.h"
#include "support/recording_url_launcher.h"
#include "widgets/formFields/text_custom_field.h"
#include "widgets/image_viewer/zoomable_image_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>

#include <ctime>

// QTest table columns carry their values as QVariant, so Json::Value has to be a registered
// metatype before notesAreReadOnceAndStored_data can use it as a column.
Q_DECLARE_METATYPE(Json::Value)

namespace {

// The notes are read by POST from this general path, with the model named in the body. The three
// look-ups below are plain GETs, each with its own path.
const QString fetchPath = QStringLiteral("/api/fetchData");
const QString employeesPath = QStringLiteral("/api/getEmployees");
const QString teamsPath = QStringLiteral("/api/getTeamNames");
const QString priorityPath = QStringLiteral("/api/getTicketPriority");

// The first note has markup and a valid UTC time, the second plain text and a time that can't be
// parsed, so one answer covers both the normal card and the card with an empty time.
const char *twoNotes =
    R"([{"id":1,"ticket_id":42,"notes":"<p>First <b>look</b></p>","created_at":"2024-05-01T15:05:00.000000Z"},
                           {"id":2,"ticket_id":42,"notes":"Second","created_at":"not a time"}])";

void click(QWidget *widget)
{
    // The event is delivered before mouseClick returns, so a test may look at the navigator's top
    // right after a click when the handler opens its page directly.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// A PNG of the size.
QByteArray png(QSize size)
{
    // A real, decodable image is needed because the picture tests wait for the Shown state and
    // compare the decoded size.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return pngBytes(image);
}

} // namespace

// Covers the ticket details screen from outside: each row gets a new fixture with scripted
// answers, opens the screen through open() and then reads widgets, recorded requests and stored
// values. init() and cleanup() run around every data row, so nothing scripted or cached in one row
// reaches the next.
class TestTicketDetailsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void notesAreReadOnceAndStored_data();
    void notesAreReadOnceAndStored();
    void refusedNotesShowTheBusyBlock();
    void refusedPrioritiesSetTheErrorFlag();
    void detailsShowTheTicket();
    void namesFromTheLookups_data();
    void namesFromTheLookups();
    void customersAndStaff_data();
    void customersAndStaff();
    void editOpensTheEditForm();
    void documentsOpenInTheSystem_data();
    void documentsOpenInTheSystem();
    void serverHtmlRunsAndLoadsNothing();
    void videosOpenTheVideoPage();
    void picturesOpenTheImagePage_data();
    void picturesOpenTheImagePage();
    void addedNoteShowsAfterReplayAndRefresh();
    void demoStorageServesTheAttachments();

private:
    // Both overloads return nullptr when the screen doesn't settle in time, so callers check the
    // pointer before using it.
    TicketDetailsScreen *open(const char *ticket);
    TicketDetailsScreen *open(Json::Object ticket);
    // Relies on the server's base address ending in a slash, so the result is the address to which
    // a ticket's relative attachment paths are appended.
    QString storage() const { return _fx.server->baseUrl().toString() + QStringLiteral("storage/"); }

    OutboxFixture _fx;
};

void TestTicketDetailsScreen::initTestCase()
{
    // Times show as written, whatever the local zone.
    qputenv("TZ", "Asia/Tokyo");
    // Makes the C library read the changed TZ. Tokyo is nine hours ahead of UTC, so 15:05Z
    // converted by mistake would show as 00:05 on the next day and fail the comparisons.
    tzset();
}

void TestTicketDetailsScreen::init()
{
    // The fixture comes first because the lines below use its home folder and its server.
    QVERIFY(_fx.setUp());
    // The notes read is expected to send this token as a Bearer header, so it has to be stored
    // before a screen is opened.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("token"), Json::Value("TOK"))));
    AppLogger::setInstance(std::make_unique<AppLogger>(_fx.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    // These are the default answers. A test that needs another one scripts the same method and
    // path again before opening the screen, as refusedNotesShowTheBusyBlock does with its 500.
    _fx.server->script("POST", fetchPath, ScriptedAnswer::json(200, Json::Object{{"data", parsed(twoNotes)}}));
    // The look-ups map ids, written as string keys, to names, while tickets may hold the same ids
    // as numbers. The names tests rely on the two being matched.
    _fx.server->script("GET", employeesPath, ScriptedAnswer::jsonText(200, R"({"5":"Ann Keller","7":"Bob Tremblay"})"));
    _fx.server->script("GET", teamsPath, ScriptedAnswer::jsonText(200, R"({"3":"Help Desk"})"));
    // The lower-case name is deliberate input: the chip is expected to show it as Urgent.
    _fx.server->script("GET", priorityPath, ScriptedAnswer::jsonText(200, R"({"2":"urgent","3":"High"})"));
}

void TestTicketDetailsScreen::cleanup()
{
    // The fixture is torn down while the stream manager and the logger are still set. Only then
    // are both instances dropped, so that the next init() starts with new ones.
    _fx.tearDown();
    SyncStreamManager::setInstance(nullptr);
    AppLogger::setInstance(nullptr);
}

TicketDetailsScreen *TestTicketDetailsScreen::open(const char *ticket)
{
    // The text has to be a JSON object, since as_object() doesn't accept another kind of value.
    return open(parsed(ticket).as_object());
}

// Opens the screen and waits for its notes and its three look-ups.
TicketDetailsScreen *TestTicketDetailsScreen::open(Json::Object ticket)
{
    const auto asked = [this](const QString &path) { return _fx.server->requestsTo(path).size(); };
    // The server's record grows through a test, so a second opening can't wait for a fixed total.
    // The count is taken before the screen exists, or requests sent early would be missed.
    const qsizetype before = asked(employeesPath) + asked(teamsPath) + asked(priorityPath);
    auto *screen = new TicketDetailsScreen(std::move(ticket));
    _fx.navigator->open(screen);
    // The end of loading doesn't show that the look-ups have been sent, so both conditions are
    // polled, for up to five seconds. A request that has arrived may still have its answer under
    // way, which is why the names are fetched again below.
    const bool settled = QTest::qWaitFor(
        [&] {
            return !screen->loading() && asked(employeesPath) + asked(teamsPath) + asked(priorityPath) == before + 3;
        },
        5000);
    // QVERIFY can't be used here, since it returns without a value from a function that must
    // return a pointer. The caller's QVERIFY reports the failure instead.
    if (!settled)
        return nullptr;
    // Asked once more and awaited, the names are those of the scripted answers.
    run(screen->fetchEmployees());
    run(screen->fetchTeamNames());
    run(screen->fetchPriorityTicket());
    return screen;
}

void TestTicketDetailsScreen::notesAreReadOnceAndStored_data()
{
    QTest::addColumn<Json::Value>("answer");
    // The notes may come as a page object, with the list in its own data member beside the
    // counters, or as a bare list. Both rows have to give the same request, key and cards.
    QTest::newRow("page in data") << Json::Value(Json::Object{
        {"data", Json::Object{{"data", parsed(twoNotes)}, {"current_page", 1}, {"last_page", 3}, {"total", 25}}}});
    QTest::newRow("list in data") << Json::Value(Json::Object{{"data", parsed(twoNotes)}});
}

void TestTicketDetailsScreen::notesAreReadOnceAndStored()
{
    QFETCH(Json::Value, answer);
    // Replaces the answer from init(), and must come before open(), which sends the one notes
    // read.
    _fx.server->script("POST", fetchPath, ScriptedAnswer::json(200, answer));
    TicketDetailsScreen *screen = open(R"({"id":42,"ticket_number":"TK-42"})");
    QVERIFY(screen);

    const QList<RecordedRequest> reads = _fx.server->requestsTo(fetchPath);
    // Exactly one read, even though the page row announces a last_page of 3: further pages aren't
    // fetched on opening.
    QCOMPARE(reads.size(), 1);
    QCOMPARE(reads.front().method, QByteArray("POST"));
    QCOMPARE(reads.front().header("Authorization"), QByteArray("Bearer TOK"));
    // The body is compared as text, so the order of its members counts too. The numeric id 42 is
    // sent as the string "42" inside a list.
    QCOMPARE(QString::fromUtf8(reads.front().body),
             QStringLiteral(R"({"model":"TicketNote","page":1,"filters":[{"value":["42"],"attribute":"ticket_id"}],)"
                            R"("sorting":[],"search":[],"period":[]})"));
    // The cache key is built from the ticket id and the page, here 42 and P1, so pages of
    // different tickets don't overwrite each other.
    QCOMPARE(screen->notesKey(), QStringLiteral("TicketNoteModelIdTicket_id42P1"));
    QVERIFY(_fx.stored(QStringLiteral("TicketNoteModelIdTicket_id42P1")).is_object());
    QCOMPARE(screen->notes().size(), std::size_t(2));
    QVERIFY(!screen->error());
    QCOMPARE(screen->notesTab()->view(), TicketNotesTab::View::Notes);
    const QList<TicketNoteCard *> cards = screen->notesTab()->cards();
    QCOMPARE(cards.size(), 2);
    // The card's view interprets the markup: the tags of the first note are gone from its plain
    // text.
    QCOMPARE(cards.at(0)->text()->toPlainText(), QStringLiteral("First look"));
    QCOMPARE(cards.at(0)->dateText(), QStringLiteral("2024-05-01"));
    // 15:05 becomes 03:05 PM with a leading zero and no shift of zone; Tokyo's time would have
    // been 12:05 AM.
    QCOMPARE(cards.at(0)->timeText(), QStringLiteral("03:05 PM"));
    // A time that can't be parsed gives an empty string and the card is still made.
    QCOMPARE(cards.at(1)->timeText(), QString());

    // A second opening reads the stored page.
    TicketDetailsScreen *again = open(R"({"id":42})");
    QVERIFY(again);
    // The count is still 1 although this ticket map holds nothing but the id: the id alone leads
    // to the stored page.
    QCOMPARE(_fx.server->requestsTo(fetchPath).size(), 1);
    QCOMPARE(again->notesTab()->cards().size(), 2);
}

void TestTicketDetailsScreen::refusedNotesShowTheBusyBlock()
{
    // The 500 has to be in place before the opening, with nothing stored for this ticket, so that
    // the screen has no notes to fall back on.
    _fx.server->script("POST", fetchPath, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    TicketDetailsScreen *screen = open(R"({"id":42,"subject":"Printer jam"})");
    QVERIFY(screen);
    QVERIFY(screen->error());
    QCOMPARE(screen->notesTab()->view(), TicketNotesTab::View::Busy);
    QVERIFY(screen->notes().empty());
    // The details tab stays as it is, and stays the tab shown.
    QCOMPARE(screen->tabs()->currentWidget(), screen->detailsTab());
    QCOMPARE(screen->detailsTab()->subject()->text(), QStringLiteral("Printer jam"));
    // The labels of a tab that isn't current are hidden, so the notes tab must be brought forward
    // before the search below can find its message.
    screen->tabs()->setCurrentWidget(screen->notesTab());
    QStringList texts;
    for (const QLabel *label : screen->notesTab()->findChildren<QLabel *>()) {
        // Leaves out labels belonging to views that exist but aren't on show, so the message
        // counts only if the user would see it.
        if (label->isVisibleTo(screen))
            texts.append(label->text());
    }
    QVERIFY2(texts.contains(QStringLiteral("Sorry, The server is busy")), qPrintable(texts.join(u'|')));
}

void TestTicketDetailsScreen::refusedPrioritiesSetTheErrorFlag()
{
    TicketDetailsScreen *screen = open(R"({"id":42,"priority":2})");
    QVERIFY(screen);
    // Priority 2 is first resolved through the good answer, which shows that the later error comes
    // from the repeated read and not from the opening.
    QCOMPARE(screen->detailsTab()->priorityChip()->text(), QStringLiteral("Urgent"));
    _fx.server->script("GET", priorityPath, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    // Created after the opening, so the recorded console text comes from the failing read.
    const ConsoleRecorder console;
    run(screen->fetchPriorityTicket());
    // A value and a console line, not a failure that escapes.
    QVERIFY(screen->error());
    // The screen has one error flag for its reads, so a failed priority look-up also turns the
    // notes tab to the busy block, although its notes were read.
    QCOMPARE(screen->notesTab()->view(), TicketNotesTab::View::Busy);
    QVERIFY(console.containsText(QStringLiteral("Failed to load priorities")));
    // The last writer of the flag wins: a notes read that succeeds clears it.
    run(screen->fetchData());
    QVERIFY(!screen->error());
    QCOMPARE(screen->notesTab()->view(), TicketNotesTab::View::Notes);
}

void TestTicketDetailsScreen::detailsShowTheTicket()
{
    // Window and navigator get the same fixed size because the chip's width is checked at the end:
    // 0.7 * 1280 / 3 is 298.67, rounded to 299 pixels.
    _fx.window->resize(1280, 800);
    _fx.navigator->resize(1280, 800);
    const Json::Object ticket = parsed(R"({"id":42,"ticket_number":"TK-42","subject":"Printer jam",
        "content":"<p>Paper <b>stuck</b></p>","list_status":"open","list_ticket_types":"hardware","priority":"9",
        "created_at":"2024-05-01T15:05:00.000000Z","updated_at":"2024-05-02T23:30:00Z",
        "images":["tickets/a/one.png","tickets/a/two.png"],"video":[],
        "files":[{"file":"tickets/a/report.pdf","size":1536,"mime_type":"application/pdf"},
                 {"file":"b/sheet.csv","size":2048,"mime_type":"text/csv"}]})")
                                    .as_object();
    TicketDetailsScreen *screen = open(ticket);
    QVERIFY(screen);
    TicketDetailsTab *details = screen->detailsTab();
    QCOMPARE(details->subject()->text(), QStringLiteral("Printer jam"));
    QCOMPARE(details->content()->toPlainText(), QStringLiteral("Paper stuck"));
    // The status is capitalised for its chip, while the type among the fields below keeps its
    // lower case.
    QCOMPARE(details->statusChip()->text(), QStringLiteral("Open"));
    // Priority 9 isn't among the scripted ids 2 and 3, so the chip falls back to N/A instead of
    // showing the raw id.
    QCOMPARE(details->priorityChip()->text(), QStringLiteral("N/A"));
    QStringList fields;
    // Label and value are joined into one string per field, so a single comparison checks the
    // texts, the number of fields and their order. The last update, 23:30Z, would fall on 3 May in
    // Tokyo's time.
    for (const TextCustomfield *field : details->fields())
        fields.append(field->label()->fullText() + QStringLiteral("=") + field->value()->fullText());
    // Written in UTC and shown so, not in Tokyo's time.
    QCOMPARE(fields, QStringList({QStringLiteral("Type=hardware"), QStringLiteral("Created At=2024-05-01 15:05"),
                                  QStringLiteral("Last Updated=2024-05-02 23:30")}));

    TicketAttachmentsPanel *attachments = details->attachments();
    QCOMPARE(attachments->pictures().size(), 2);
    QCOMPARE(attachments->pictures().at(0)->address(), storage() + QStringLiteral("tickets/a/one.png"));
    QVERIFY(attachments->videos().isEmpty());
    const QList<TicketDocumentEntry *> documents = attachments->documents();
    QCOMPARE(documents.size(), 2);
    // The entry shows only the last part of the path, without its folders.
    QCOMPARE(documents.at(0)->name(), QStringLiteral("report.pdf"));
    // Sizes are divided by 1024 and shown with one decimal: 1536 / 1024 is 1.5, and 2048 gives 2.0
    // with its zero kept.
    QCOMPARE(documents.at(0)->sizeLine(), QStringLiteral("Size: 1.5 KB"));
    QCOMPARE(documents.at(0)->typeLine(), QStringLiteral("Type: application/pdf"));
    QCOMPARE(documents.at(1)->sizeLine(), QStringLiteral("Size: 2.0 KB"));
    // The pictures arrive through the shared loader; unknown paths show broken.
    for (TicketPicture *picture : attachments->pictures())
        QTRY_COMPARE(picture->state(), TicketPicture::State::Broken);

    // The columns take shares of the window's width.
    QTRY_COMPARE(details->priorityChip()->width(), qRound(0.7 * 1280 / 3.0));
}

void TestTicketDetailsScreen::namesFromTheLookups_data()
{
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("teams");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QStringList>("owners");
    QTest::addColumn<QString>("updater");
    // Ids match whether the ticket holds them as strings or as numbers: priority "3" and team "3"
    // are text, employee 5 and updater 7 are numbers.
    QTest::newRow("matched") << R"({"id":1,"priority":"3","employee_id":5,"team_id":"3","updator_id":7})"
                             << R"({"3":"Help Desk"})"
                             << "High" << QStringList{"Ann Keller", "Help Desk"} << "Bob Tremblay";
    // Teams may also arrive as a list of objects with id and name. With no employee_id the owners
    // hold the team alone.
    QTest::newRow("teams as a list") << R"({"id":1,"team_id":3})"
                                     << R"([{"id":3,"name":"Field Service"}])"
                                     << "N/A" << QStringList{"Field Service"} << "";
    // Each kind of id has its own fallback when the look-up doesn't know it: N/A for the priority,
    // Unknown for an owner, and an empty text for the updater.
    QTest::newRow("unmatched") << R"({"id":1,"priority":9,"employee_id":99,"team_id":98,"updator_id":97})"
                               << R"({"3":"Help Desk"})"
                               << "N/A" << QStringList{"Unknown", "Unknown"} << "";
    // An empty string or null means that no owner was set, so no entry is made, unlike an id that
    // is set but unknown.
    QTest::newRow("none named") << R"({"id":1,"employee_id":"","team_id":null})"
                                << R"({"3":"Help Desk"})"
                                << "N/A" << QStringList() << "";
}

void TestTicketDetailsScreen::namesFromTheLookups()
{
    QFETCH(QString, ticket);
    QFETCH(QString, teams);
    // Scripted before open(), so both the screen's own read and the repeated one in open() get
    // this row's teams.
    _fx.server->script("GET", teamsPath, ScriptedAnswer::jsonText(200, teams.toStdString()));
    TicketDetailsScreen *screen = open(parsed(ticket).as_object());
    QVERIFY(screen);
    QTEST(screen->detailsTab()->priorityChip()->text(), "priority");
    QTEST(screen->detailsTab()->ownerNames(), "owners");
    QTEST(screen->detailsTab()->updater()->value()->fullText(), "updater");
}

void TestTicketDetailsScreen::customersAndStaff_data()
{
    QTest::addColumn<bool>("customer");
    QTest::newRow("staff") << false;
    QTest::newRow("customer") << true;
}

void TestTicketDetailsScreen::customersAndStaff()
{
    QFETCH(bool, customer);
    if (customer)
        QVERIFY(run(StoredList::save(QStringLiteral("roles_name"), Json::Array{"Customer"})));
    // The role is stored before this point because the staff panel's presence is decided by it; a
    // customer gets no panel at all, hence the null check.
    TicketDetailsScreen *screen = open(R"({"id":42,"creator_name":"Maria Lopez"})");
    QVERIFY(screen);
    QCOMPARE(screen->detailsTab()->staffPanel() != nullptr, !customer);
    if (!customer)
        QCOMPARE(screen->detailsTab()->creator()->text(), QStringLiteral("Maria Lopez"));

    const int depth = _fx.navigator->depth();
    // The screen may be deleted once it leaves the navigator. The guarded pointer then turns null,
    // so the wait below never compares a dangling address.
    const QPointer<TicketDetailsScreen> details(screen);
    auto *back = screen->findChild<QToolButton *>(QStringLiteral("back"));
    QVERIFY(back);
    click(back);
    QTRY_VERIFY(!_fx.navigator->routes().contains(details.data()));
    // The depth stays the same because the way back puts a ticket list in the place of the details
    // screen, rather than just uncovering what lay beneath.
    QCOMPARE(_fx.navigator->depth(), depth);
    QWidget *top = _fx.navigator->top();
    QCOMPARE(qobject_cast<CustomerTicketViewScreen *>(top) != nullptr, customer);
    QCOMPARE(qobject_cast<TicketViewScreen *>(top) != nullptr, !customer);
}

void TestTicketDetailsScreen::editOpensTheEditForm()
{
    TicketDetailsScreen *screen = open(R"({"id":42,"subject":"Printer jam"})");
    QVERIFY(screen);
    auto *edit = screen->findChild<QToolButton *>(QStringLiteral("edit"));
    QVERIFY(edit);
    click(edit);
    // A null result from the cast means that some other page, or still the details screen, is on
    // top.
    auto *form = qobject_cast<TicketEditScreen *>(_fx.navigator->top());
    QVERIFY(form);
    QCOMPARE(Json::integer(form->ticket(), "id"), 42);
    // Its callback redraws the screen, which still shows the map it was opened with.
    run(form->onSaved()());
    QCOMPARE(screen->detailsTab()->subject()->text(), QStringLiteral("Printer jam"));
}

void TestTicketDetailsScreen::documentsOpenInTheSystem_data()
{
    QTest::addColumn<QString>("link"); // empty: the backend's address
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("refusing");
    QTest::addColumn<QString>("handed"); // the address given to the launcher, after the storage address
    // The empty link in this and the next rows leaves the address as the fixture has it, so the
    // expected result is storage() followed by the last column.
    QTest::newRow("one slash") << ""
                               << "tickets/a/report.pdf" << false << "tickets/a/report.pdf";
    QTest::newRow("blank encoded") << ""
                                   << "tickets/a b.pdf" << false << "tickets/a%20b.pdf";
    // The leading slash is dropped so that the address has no double slash, and # is encoded as
    // %23, since a bare one would begin a fragment and cut the file name short.
    QTest::newRow("leading slash") << ""
                                   << "/tickets/x#1.pdf" << false << "tickets/x%231.pdf";
    QTest::newRow("system refuses") << ""
                                    << "tickets/a/report.pdf" << true << "tickets/a/report.pdf";
    // The stored link makes this a file: address. The empty last column tells the test that
    // nothing may be opened.
    QTest::newRow("not a web address") << "file:///etc/"
                                       << "passwd" << false << "";
}

void TestTicketDetailsScreen::documentsOpenInTheSystem()
{
    QFETCH(QString, link);
    QFETCH(QString, file);
    QFETCH(bool, refusing);
    QFETCH(QString, handed);
    // The link must be stored before the screen is built and clicked, as it replaces the backend's
    // address for the documents.
    if (!link.isEmpty())
        QVERIFY(run(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(link))));
    // It isn't handed to the screen, so it has to exist before the click and stay in scope until
    // the checks are done.
    RecordingUrlLauncher launcher;
    launcher.refusing = refusing;
    Json::Object ticket{{"id", 42}};
    ticket["files"] = Json::Array{Json::Object{{"file", Json::fromQString(file)}, {"size", 10}, {"mime_type", "x"}}};
    // open() isn't needed here: the document entries come from the ticket map itself and don't
    // depend on the notes or the look-ups.
    auto *screen = new TicketDetailsScreen(ticket);
    _fx.navigator->open(screen);
    const QList<TicketDocumentEntry *> documents = screen->detailsTab()->attachments()->documents();
    QCOMPARE(documents.size(), 1);
    click(documents.front());

    const bool opens = !refusing && !handed.isEmpty();
    if (handed.isEmpty()) {
        QVERIFY(launcher.opened.isEmpty());
    } else {
        // A refusing launcher is still asked once, but records nothing as opened. This separates a
        // refusal by the system from an address that was never offered.
        QCOMPARE(launcher.opened.size(), refusing ? 0 : 1);
        QCOMPARE(launcher.asked.size(), 1);
        // The encoded form is compared because toString() would show %20 as a blank again and hide
        // a missing encoding.
        QCOMPARE(QString::fromLatin1(launcher.asked.front().toEncoded()), storage() + handed);
    }
    // The user hears of a failure through one message bar, the same for a refusal and for an
    // address that isn't a web one; a success shows none.
    QCOMPARE(_fx.messenger->bars.size(), opens ? 0 : 1);
    if (!opens) {
        QCOMPARE(_fx.messenger->bars.front().text, QStringLiteral("Could not open the file."));
        QCOMPARE(_fx.messenger->bars.front().background, QColor::fromRgba(0xFFF44336));
    }
}

void TestTicketDetailsScreen::serverHtmlRunsAndLoadsNothing()
{
    const QString base = _fx.server->baseUrl().toString();
    // The same markup goes into the ticket's content and into a note, since each is shown by its
    // own view. It has text to keep, a script, a remote image and a script link.
    const QString html = QStringLiteral("<p>Hello</p><script>document.write('INJECTED')</script>"
                                        "<img src=\"%1spy.png\"><a href=\"javascript:alert(1)\">press</a>")
                             .arg(base);
    // The image is really available, so a view that did load it would succeed and leave a request
    // in the server's record.
    _fx.server->script("GET", QStringLiteral("/spy.png"), ScriptedAnswer::text(200, png({4, 4}), "image/png"));
    _fx.server->script("POST", fetchPath,
                       ScriptedAnswer::json(
                           200, Json::Object{{"data", Json::Array{Json::Object{{"notes", Json::fromQString(html)}}}}}));
    RecordingUrlLauncher launcher;
    TicketDetailsScreen *screen = open(Json::Object{{"id", 42}, {"content", Json::fromQString(html)}});
    QVERIFY(screen);
    QCOMPARE(screen->notesTab()->cards().size(), 1);
    QList<HtmlView *> views{screen->detailsTab()->content(), screen->notesTab()->cards().front()->text()};
    // The details tab was current during the opening. Bringing the notes tab forward gives its
    // view a turn on show as well.
    screen->tabs()->setCurrentWidget(screen->notesTab());
    for (HtmlView *view : views) {
        // Paints a visible view at once instead of waiting for the event loop, so that a load
        // triggered by painting would start before the check.
        view->repaint();
        const QString shown = view->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("Hello")) && !shown.contains(QStringLiteral("INJECTED")),
                 qPrintable(shown));
        // The signal is emitted directly, so the test needn't find where the link was laid out.
        emit view->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    }
    // An absent request can't be polled for. The pause gives a wrongly started load time to reach
    // the server before the record is checked.
    QTest::qWait(200);
    QVERIFY(_fx.server->requestsTo(QStringLiteral("/spy.png")).isEmpty());
    for (const QUrl &url : launcher.opened)
        QVERIFY2(!UrlLauncher::isOpenable(url), qPrintable(url.toString()));
}

void TestTicketDetailsScreen::videosOpenTheVideoPage()
{
    // A fixed size is needed for the player's 800 by 480 tile below, which has the same 0.6
    // proportion as the small ones.
    _fx.window->resize(1000, 760);
    _fx.navigator->resize(1000, 760);
    TicketDetailsScreen *screen = open(R"({"id":42,"video":["tickets/v/one.mp4","tickets/v/two.mp4"]})");
    QVERIFY(screen);
    // The list is taken once and used across the loop, so going back from the player must return
    // to the same screen with its tiles intact.
    const QList<ChewieVideoWidget *> tiles = screen->detailsTab()->attachments()->videos();
    QCOMPARE(tiles.size(), 2);
    const QStringList paths{QStringLiteral("tickets/v/one.mp4"), QStringLiteral("tickets/v/two.mp4")};
    for (int i = 0; i < tiles.size(); ++i) {
        ChewieVideoWidget *tile = tiles.at(i);
        QCOMPARE(tile->text(), QStringLiteral("Not Supported"));
        // Never wider than its panel, in the proportions of the box.
        QTRY_VERIFY(tile->width() > 0);
        QVERIFY(tile->width() <= screen->detailsTab()->attachments()->contentsRect().width());
        // The height follows the width: a tile 500 pixels wide would be 300 high. The layout may
        // still be settling, hence the retry.
        QTRY_COMPARE(tile->height(), qRound(0.6 * tile->width()));

        click(tile);
        auto *page = qobject_cast<VideoPlayerScreen *>(_fx.navigator->top());
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("Video Player"));
        QCOMPARE(page->address(), storage() + paths.at(i));
        QCOMPARE(page->tile()->text(), QStringLiteral("Not Supported"));
        QTRY_COMPARE(page->tile()->size(), QSize(800, 480));
        click(page->backButton());
        QCOMPARE(_fx.navigator->top(), screen);
    }
}

void TestTicketDetailsScreen::picturesOpenTheImagePage_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("the cross") << false;
    QTest::newRow("Escape") << true;
}

void TestTicketDetailsScreen::picturesOpenTheImagePage()
{
    QFETCH(bool, escape);
    // This is the path under which storage() plus the ticket's relative path reaches the server,
    // so the picture loads instead of turning to Broken.
    _fx.server->script("GET", QStringLiteral("/storage/tickets/p.png"),
                       ScriptedAnswer::text(200, png({300, 200}), "image/png"));
    TicketDetailsScreen *screen = open(R"({"id":42,"images":["tickets/p.png"]})");
    QVERIFY(screen);
    TicketPicture *picture = screen->detailsTab()->attachments()->pictures().front();
    // The image comes over the network, so the thumbnail is awaited before it is clicked.
    QTRY_COMPARE(picture->state(), TicketPicture::State::Shown);
    click(picture);
    auto *page = qobject_cast<TicketImagePage *>(_fx.navigator->top());
    QVERIFY(page);
    QTRY_COMPARE(page->viewer()->state(), ZoomableImageView::State::Shown);
    QCOMPARE(page->viewer()->imageSize(), QSize(300, 200));
    // The limits are checked against the viewer's own scales, so the test doesn't depend on the
    // window's size. A fit scale of 2, for example, would give a minimum of 1.6.
    QCOMPARE(page->viewer()->minScale(), 0.8 * page->viewer()->fitScale());
    QCOMPARE(page->viewer()->maxScale(), 2.0 * page->viewer()->coverScale());
    if (escape)
        QTest::keyClick(page->viewer(), Qt::Key_Escape);
    else
        click(page->closeButton());
    QTRY_COMPARE(_fx.navigator->top(), screen);
}

void TestTicketDetailsScreen::addedNoteShowsAfterReplayAndRefresh()
{
    // The answers from init() would otherwise stand beside those of the demo backend, which has to
    // serve the notes and accept the new one itself.
    _fx.server->clearScripts();
    DemoBackend demo(*_fx.server);
    Json::Object ticket;
    for (const Json::Value &row : demo.rows(QStringLiteral("Ticket"))) {
        if (Json::integer(row.get_object(), "id") == 1201)
            ticket = row.get_object();
    }
    TicketDetailsScreen *screen = open(ticket);
    QVERIFY(screen);
    // The number of demo notes is taken as found, so the later checks depend on the growth by one
    // and not on the size of the demo data.
    const std::size_t seeded = screen->notes().size();
    QVERIFY(seeded > 0);

    click(screen->notesTab()->addButton());
    auto *form = qobject_cast<TicketNotesCreateScreen *>(_fx.navigator->top());
    QVERIFY(form);
    QTest::keyClicks(form->noteField(), QStringLiteral("Toner replaced"));
    click(form->saveButton());
    // Saving returns to the same details screen, even though the note is still waiting in the
    // queue.
    QTRY_COMPARE(_fx.navigator->top(), screen);
    // Not delivered yet: the reload after the note shows the server's page as it was.
    QCOMPARE(screen->notes().size(), seeded);

    // The replay delivers it: the open tab reads its page again and shows it,
    // its date and its time each once.
    run(QueueSystem::processQueue(nullptr));
    // The tab reads again on its own after the replay, so the new count arrives some time after
    // processQueue has finished and has to be awaited.
    QTRY_COMPARE(screen->notes().size(), seeded + 1);
    const TicketNoteCard *card = screen->notesTab()->cards().back();
    QCOMPARE(card->text()->toPlainText(), QStringLiteral("Toner replaced"));
    // The note is stamped while the test runs, so only the pattern can be checked. The anchors at
    // both ends make a date shown twice, or with a time attached, fail.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(card->dateText()).hasMatch(),
             qPrintable(card->dateText()));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2} [AP]M$")).match(card->timeText()).hasMatch(),
             qPrintable(card->timeText()));

    // The stored notes page holds it too.
    QVERIFY(_fx.navigator->close(screen));
    // A new screen, opened after the first was closed, must find the note without help from the
    // old one's state.
    TicketDetailsScreen *again = open(ticket);
    QVERIFY(again);
    QCOMPARE(again->notes().size(), seeded + 1);
    QCOMPARE(again->notesTab()->cards().back()->text()->toPlainText(), QStringLiteral("Toner replaced"));
}

void TestTicketDetailsScreen::demoStorageServesTheAttachments()
{
    _fx.server->clearScripts();
    DemoBackend demo(*_fx.server);
    // Fetches one attachment by the address the screen's documents use and returns its body and
    // content type. A failed or unfinished request gives an empty body, which the image and PDF
    // checks then reject.
    const auto get = [this](const QString &path) {
        const QUrl address = TicketDisplay::documentAddress(storage(), path);
        QNetworkReply *reply = networkAccess().get(QNetworkRequest(address));
        const bool finished = waitForFinished(reply);
        const QByteArray body = finished && reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        reply->deleteLater();
        return QPair<QByteArray, QByteArray>(body, type);
    };
    // Counted because the loops below would pass without a single check if the demo tickets had no
    // attachments.
    int pictures = 0;
    int documents = 0;
    for (const Json::Value &row : demo.rows(QStringLiteral("Ticket"))) {
        const Json::Object &ticket = row.get_object();
        for (const Json::Value &path : *Json::array(ticket, "images")) {
            const auto [body, type] = get(Json::toQString(path.get_string()));
            // Decoding the bytes proves more than a successful answer would: an error page sent
            // with status 200 would give a null image.
            QVERIFY2(!QImage::fromData(body).isNull(), qPrintable(Json::toQString(path.get_string())));
            ++pictures;
        }
        for (const Json::Value &path : *Json::array(ticket, "video"))
            QCOMPARE(get(Json::toQString(path.get_string())).second, QByteArray("video/mp4"));
        for (const Json::Value &file : *Json::array(ticket, "files")) {
            const auto [body, type] = get(Json::text(file.get_object(), "file"));
            QVERIFY(body.startsWith("%PDF"));
            // The size written in the ticket has to match the bytes served, since the details tab
            // shows the written one.
            QCOMPARE(qint64(body.size()), Json::integer(file.get_object(), "size"));
            QCOMPARE(QString::fromLatin1(type), Json::text(file.get_object(), "mime_type"));
            ++documents;
        }
    }
    QVERIFY(pictures >= 2);
    QVERIFY(documents >= 2);
}

// Supplies main() with an application object and runs the private slots. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTicketDetailsScreen)
#include "test_ticket_details_screen.moc"
