// The lead list on screen against the stand-in backend: the cells of the
// table and the cards, the statuses, the footer, table or cards by width,
// the search over the page, the empty and busy states, opening a lead and
// the side menu's entry.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/leads/lead_list_parts.h"
#include "modules/leads/leads_create_screen.h"
#include "modules/leads/leads_details_screen.h"
#include "modules/leads/leads_view_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/components/saved_filter_bar.h"
#include "shared/components/shimmer_card.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "support/side_menu_route.h"
#include "widgets/formFields/text_custom_field.h"

#include <QLabel>
#include <QPushButton>

#include <ctime>

using namespace std::chrono_literals;

// Makes ScriptedAnswer storable in a QVariant, which addColumn and QFETCH need to pass it through
// the data table of statusRequest.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Scripted answers and recorded requests are both looked up by these paths, so one constant serves
// the script and the later count.
const QString fetchPath = QStringLiteral("/api/fetchData");
const QString statusPath = QStringLiteral("/api/getLeadsStatus");
const QString getFilterPath = QStringLiteral("/api/getFilter");
const QString activePath = QStringLiteral("/api/getActiveFilterV2");
const QString checkPath = QStringLiteral("/api/checkUpdatesSince");

// 14:05 on 3 May 2024, UTC.
const QDateTime now(QDate(2024, 5, 3), QTime(14, 5), Qt::UTC);

// The keys are text, even "3", so a lead whose status is the number 3 has to be turned into text
// before the lookup. "lost" is left out on purpose: lead 3 below carries it and must show "N/A".
const char *statuses = R"({"new":"New","qualified":"Qualified","3":"Won"})";

// Four leads: two names holding "ann", one without a name.
const char *fourLeads = R"([
  {"id":1,"is_business":1,"status":"qualified","name":"ANNA Berg","email":"anna@berg.test","phone":"4165550100",
   "created_at":"2024-03-05T14:07:00Z","updated_at":"2024-03-06T09:05:00Z"},
  {"id":2,"is_business":0,"status":"new","name":"Joanne Li","email":"jo@li.test","phone":"6475550111",
   "created_at":"2024-03-01T08:00:00Z","updated_at":"2024-03-02T08:00:00Z"},
  {"id":3,"is_business":true,"status":"lost","email":"ann@nameless.test","phone":"9055550123"},
  {"id":4,"is_business":"1","status":"new","name":"Bob Tremblay","email":"bob@tremblay.test","phone":"5145550ann"}
])";

// Joins the ids in row order, so that one string comparison checks which leads are shown and in
// what order, for example "1,2".
QString ids(const Json::Array &rows)
{
    QStringList out;
    for (const Json::Value &row : rows)
        out.append(QString::fromStdString(Json::mapText(row.at("id"))));
    return out.join(u',');
}

// The event goes to the given widget itself, not to a child lying under its centre. A click inside
// the table therefore has to look up the child first, as rowsAndCardsOpenTheLead does.
void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The zone of the process for a scope, for the date texts.
class Zone {
public:
    // The old value is read in the initializer list, before the body overwrites it. An empty zone
    // leaves the environment as it is. The C library picks up a new TZ only after tzset().
    explicit Zone(const QByteArray &zone) : _was(qgetenv("TZ")), _had(qEnvironmentVariableIsSet("TZ"))
    {
        if (!zone.isEmpty())
            qputenv("TZ", zone);
        tzset();
    }
    // Restoring in the destructor also covers a failed check, since QVERIFY and QCOMPARE leave the
    // test function by an early return.
    ~Zone()
    {
        // A variable that was unset must become unset again: an empty TZ is not the same as none,
        // because none means the system's own zone.
        if (_had)
            qputenv("TZ", _was);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray _was;
    bool _had;
};

} // namespace

class TestLeadsViewScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstFrameShowsTwoPlaceholders();
    void tableCells_data();
    void tableCells();
    void cardShowsTheLead_data();
    void cardShowsTheLead();
    void statusesBeforeTheyArrive();
    void statusRequest_data();
    void statusRequest();
    void footerEndsInResults_data();
    void footerEndsInResults();
    void tableOrCardsByWidth_data();
    void tableOrCardsByWidth();
    void searchNarrowsThePageWithoutAsking();
    void searchKeepsTheCardsOfShownLeads();
    void newPageClosesTheSearch_data();
    void newPageClosesTheSearch();
    void emptyPageShowsTheEmptyPanel();
    void failedPageShowsOnlyTheBusyBlock();
    void rowsAndCardsOpenTheLead();
    void addButtonAndFilterEditorRefresh();
    void sideMenuEntryOpensTheList();

private:
    LeadsViewScreen *open(int width = 1280, bool waitForStatuses = true);
    void scriptPage(const char *rows, qint64 current = 1, qint64 last = 1, qint64 total = -1);
    QList<RecordedRequest> requests(const QString &path) const { return _api.server->requestsTo(path); }
    QList<LeadListParts::LeadCard *> shownCards(LeadsViewScreen *screen) const;

    // Declared first and so destroyed last: the demo backend below is built on this fixture's
    // server.
    ApiFixture _api;
    std::unique_ptr<DemoBackend> _demo;
    std::unique_ptr<QWidget> _window;
    // Set anew by init() for each run. cleanup() clears the registered key before the window is
    // destroyed, so no one can reach the old navigator through it.
    Navigator *_navigator = nullptr;
};

// Runs before each test function and each data row. Everything a screen asks for while opening is
// scripted here: no saved filters, no active filter, no changes since the last check, the statuses
// and one page of four leads. A test that needs another answer scripts the same path again before
// it opens the screen.
void TestLeadsViewScreen::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    _api.server->script("POST", getFilterPath, ScriptedAnswer::jsonText(200, R"({"data":[]})"));
    _api.server->script("POST", activePath, ScriptedAnswer::jsonText(200, R"({"data":null})"));
    _api.server->script("POST", checkPath, ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[]})"));
    _api.server->script("GET", statusPath, ScriptedAnswer::jsonText(200, statuses));
    scriptPage(fourLeads);
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    Navigator::setNavigatorKey(_navigator);
    // A plain page goes underneath, so the lead list is never the bottom page of the navigator.
    _navigator->open(new QWidget);
}

// The order matters. The window goes first, then the event loop gets a turn while the server, the
// sync manager and the logger still exist, so work left in the queue does not meet a destroyed
// object. The demo backend goes before the server it was built on.
void TestLeadsViewScreen::cleanup()
{
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    settleEventLoop();
    _demo.reset();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    AppLogger::setInstance(nullptr);
    // The candidates are set through a static function and would otherwise carry over into the
    // next run.
    LoginCubit::setCandidatesForTesting(std::nullopt);
}

// Scripts the answer for the next page request. A negative total stands for the number of rows
// given: fourLeads gives 4 and "[]" gives 0. The text must be a JSON list, because it is read with
// as_array().
void TestLeadsViewScreen::scriptPage(const char *rows, qint64 current, qint64 last, qint64 total)
{
    const Json::Value list = parsed(rows);
    _api.server->script(
        "POST", fetchPath,
        ScriptedAnswer::json(200, Json::Object{{"data", list},
                                               {"current_page", current},
                                               {"last_page", last},
                                               {"total", total < 0 ? qint64(list.as_array().size()) : total}}));
}

// Shows the screen at this width and waits until it is ready. Returns null if the window is not
// exposed or the data does not arrive within five seconds, so a caller must check the result
// before using it. Pass false for waitForStatuses where the statuses come late or not at all;
// otherwise the wait runs out.
LeadsViewScreen *TestLeadsViewScreen::open(int width, bool waitForStatuses)
{
    _window->resize(width, 800);
    _navigator->resize(width, 800);
    // The fixed clock makes texts that fall back to the current time predictable: a lead without
    // "updated_at" shows 2024-05-03 02:05 PM.
    auto *screen = new LeadsViewScreen(nullptr, [] { return now; });
    _navigator->open(screen);
    _window->show();
    if (!QTest::qWaitForWindowExposed(_window.get()))
        return nullptr;
    // The page and the statuses are separate requests and can finish in either order. Waiting for
    // the page alone could leave "N/A" in the status cells.
    const bool loaded = QTest::qWaitFor(
        [&] { return !screen->dataFetcher().loading() && (!waitForStatuses || !screen->leadStatuses().empty()); },
        5000);
    return loaded ? screen : nullptr;
}

// Collects the cards that are not hidden inside the list, since a search may leave cards in the
// tree that it no longer shows. The order is that of the object tree; the tests index into it for
// freshly built cards only.
QList<LeadListParts::LeadCard *> TestLeadsViewScreen::shownCards(LeadsViewScreen *screen) const
{
    QList<LeadListParts::LeadCard *> cards;
    for (auto *card : screen->list()->cards()->findChildren<LeadListParts::LeadCard *>()) {
        if (card->isVisibleTo(screen->list()))
            cards.append(card);
    }
    return cards;
}

// Does not use open(), which would wait until the placeholders are gone.
void TestLeadsViewScreen::firstFrameShowsTwoPlaceholders()
{
    _window->resize(1280, 800);
    _navigator->resize(1280, 800);
    auto *screen = new LeadsViewScreen(nullptr, [] { return now; });
    _navigator->open(screen);
    _window->show();
    // The test has not yet waited on the event loop, so the page's answer cannot have been handled
    // and this is still the loading state.
    QVERIFY(screen->list()->showsLoadingPanel());
    auto *shimmer = screen->list()->findChild<ShimmerCard *>();
    QVERIFY(shimmer);
    QCOMPARE(shimmer->count(), 2);
    QVERIFY(!screen->filterBar()->searchBox());
    // Before an answer the page numbers stand at 1 and the total at 0. An empty page gives the
    // same text.
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 1-1 of 0 results"));
    QVERIFY(!screen->list()->previousButton()->isEnabled());
    QVERIFY(!screen->list()->nextButton()->isEnabled());
    // Once the page is in, the placeholders give way to the rows and the search box appears. It
    // was missing before, and it stays missing on an empty page.
    QTRY_VERIFY(!screen->dataFetcher().loading());
    QVERIFY(!screen->list()->showsLoadingPanel());
    QVERIFY(screen->filterBar()->searchBox());
}

// Each row serves a single lead and names one cell by its column, 0 to 5, in the order of the
// titles checked in tableCells().
void TestLeadsViewScreen::tableCells_data()
{
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("cell");
    const QByteArray utc = "UTC";
    // Kiritimati is 14 hours ahead of UTC, so a conversion to local time could not go unnoticed:
    // 09:05 would become 11:05 PM, and 21:30 would become 11:30 AM on the next day.
    const QByteArray far = "Pacific/Kiritimati";
    QTest::newRow("business 1") << R"({"id":1,"is_business":1})" << utc << 0 << "True";
    QTest::newRow("business true") << R"({"id":1,"is_business":true})" << utc << 0 << "True";
    // The flag may come as a number, a boolean or text. "0" is the case to watch, since a mere
    // test for non-empty text would make it true.
    QTest::newRow("business \"1\"") << R"({"id":1,"is_business":"1"})" << utc << 0 << "True";
    QTest::newRow("business \"0\"") << R"({"id":1,"is_business":"0"})" << utc << 0 << "False";
    QTest::newRow("business missing") << R"({"id":1})" << utc << 0 << "False";
    QTest::newRow("status listed") << R"({"id":1,"status":"qualified"})" << utc << 1 << "Qualified";
    // The number 3 has to match the text key "3" of the status list.
    QTest::newRow("status as a number") << R"({"id":1,"status":3})" << utc << 1 << "Won";
    // A status that is not in the list is not shown as its raw key.
    QTest::newRow("status not listed") << R"({"id":1,"status":"lost"})" << utc << 1 << "N/A";
    QTest::newRow("no status") << R"({"id":1})" << utc << 1 << "N/A";
    QTest::newRow("name") << R"({"id":1,"name":"Ann Lee"})" << utc << 2 << "Ann Lee";
    QTest::newRow("no name") << R"({"id":1})" << utc << 2 << "N/A";
    QTest::newRow("null name") << R"({"id":1,"name":null})" << utc << 2 << "N/A";
    QTest::newRow("no email") << R"({"id":1})" << utc << 3 << "N/A";
    QTest::newRow("numeric phone") << R"({"id":1,"phone":4165550100})" << utc << 4 << "4165550100";
    QTest::newRow("no phone") << R"({"id":1})" << utc << 4 << "N/A";
    QTest::newRow("updated, UTC") << R"({"id":1,"updated_at":"2024-03-06T09:05:00Z"})" << utc << 5
                                  << "2024-03-06 09:05 AM";
    QTest::newRow("updated, far zone") << R"({"id":1,"updated_at":"2024-03-06T09:05:00Z"})" << far << 5
                                       << "2024-03-06 09:05 AM";
    // The time is shown as the server wrote it, even in the far zone: 21:30 becomes 09:30 PM on
    // the same date. The six-digit fraction must not stop the parsing.
    QTest::newRow("updated, afternoon") << R"({"id":1,"updated_at":"2024-03-06T21:30:00.000000Z"})" << far << 5
                                        << "2024-03-06 09:30 PM";
    // Without a time the cell takes the injected clock, 14:05, and is not left empty. The card's
    // creation time behaves differently and stays blank.
    QTest::newRow("no updated_at: now") << R"({"id":1})" << utc << 5 << "2024-05-03 02:05 PM";
}

void TestLeadsViewScreen::tableCells()
{
    QFETCH(QString, lead);
    QFETCH(QByteArray, zone);
    QFETCH(int, column);
    // Must be in place before the screen opens and last until the end of the test, because the
    // date texts are formed in between.
    const Zone inZone(zone);
    const QByteArray rows = "[" + lead.toUtf8() + "]";
    scriptPage(rows.constData());
    LeadsViewScreen *screen = open();
    QVERIFY(screen);
    GenericTableWidget *table = screen->list()->table();
    QVERIFY(screen->list()->showsTable());
    QCOMPARE(table->rowCount(), 1);
    // Checking all the titles ties the column numbers of the data rows to their meaning. A moved
    // column fails here and not just in a confusing cell.
    QCOMPARE(table->columnTitles(), (QStringList{"Is Business", "Status", "Name", "Email", "Phone", "Last Updated"}));
    // QTEST compares with the "cell" column of the current data row, which is why that column is
    // not fetched above.
    QTEST(table->shownRow(0).value(column).toString(), "cell");
}

void TestLeadsViewScreen::cardShowsTheLead_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("far from UTC") << QByteArray("Pacific/Kiritimati");
    // On that day Los Angeles is 8 hours behind UTC, so 14:07 would turn into 06:07 AM if it were
    // converted. Together with the zone ahead of UTC, a shift in either direction is caught.
    QTest::newRow("west of UTC") << QByteArray("America/Los_Angeles");
}

void TestLeadsViewScreen::cardShowsTheLead()
{
    QFETCH(QByteArray, zone);
    const Zone inZone(zone);
    // 760 is under the limit of 1000 at which the table gives way to cards.
    LeadsViewScreen *screen = open(760);
    QVERIFY(screen);
    QVERIFY(!screen->list()->showsTable());
    // The cards may be built a little after the page has loaded, so their number is polled.
    QTRY_COMPARE(shownCards(screen).size(), 4);
    const QList<LeadListParts::LeadCard *> cards = shownCards(screen);
    LeadListParts::LeadCard *first = cards.at(0);
    QCOMPARE(first->nameLabel()->fullText(), QStringLiteral("ANNA Berg"));
    QCOMPARE(first->statusPill()->text(), QStringLiteral("Qualified"));
    QCOMPARE(first->emailLabel()->fullText(), QStringLiteral("anna@berg.test"));
    QCOMPARE(first->phoneLabel()->fullText(), QStringLiteral("4165550100"));
    // Two blanks between the year and the hour, as written.
    QCOMPARE(first->createdLabel()->fullText(), QStringLiteral("05 Mar 2024  02:07 PM"));
    QCOMPARE(first->height(), LeadListParts::cardHeight);
    // The stripes alternate by place: the first and third cards are striped, the second is plain.
    QVERIFY(!first->plain());
    QVERIFY(cards.at(1)->plain());
    QVERIFY(!cards.at(2)->plain());
    // No name, an unlisted status, no creation time.
    QCOMPARE(cards.at(2)->nameLabel()->fullText(), QStringLiteral("N/A"));
    QCOMPARE(cards.at(2)->statusPill()->text(), QStringLiteral("N/A"));
    // A missing creation time leaves the label empty; neither "N/A" nor the clock stands in for
    // it.
    QCOMPARE(cards.at(2)->createdLabel()->fullText(), QString());
}

void TestLeadsViewScreen::statusesBeforeTheyArrive()
{
    // The delay keeps the statuses back long enough for the page to arrive first. The emptiness
    // check below depends on the page loading within these 800 ms.
    _api.server->script("GET", statusPath, ScriptedAnswer::jsonText(200, statuses).after(800ms));
    LeadsViewScreen *screen = open(1280, false);
    QVERIFY(screen);
    QVERIFY(screen->leadStatuses().empty());
    GenericTableWidget *table = screen->list()->table();
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(table->shownRow(row).value(1).toString(), QStringLiteral("N/A"));
    // The cells must change by themselves when the statuses arrive, with no new page request. Row
    // 0 is "qualified" and row 1 is "new".
    QTRY_COMPARE(table->shownRow(0).value(1).toString(), QStringLiteral("Qualified"));
    QCOMPARE(table->shownRow(1).value(1).toString(), QStringLiteral("New"));
}

// One good answer and four bad ones. The last is valid JSON of the wrong shape, a list where an
// object is expected, and must end like the others in "N/A".
void TestLeadsViewScreen::statusRequest_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("first");
    QTest::newRow("200") << ScriptedAnswer::jsonText(200, statuses) << "Qualified";
    QTest::newRow("500") << faultyAnswer(Fault::ServerError) << "N/A";
    QTest::newRow("429") << ScriptedAnswer::jsonText(429, R"({"message":"Too Many Attempts."})") << "N/A";
    QTest::newRow("not JSON") << faultyAnswer(Fault::NotJson) << "N/A";
    QTest::newRow("not an object") << ScriptedAnswer::jsonText(200, R"(["New"])") << "N/A";
}

void TestLeadsViewScreen::statusRequest()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, first);
    _api.server->script("GET", statusPath, answer);
    // The rows with a bad answer never fill the statuses, so open() must not wait for them.
    LeadsViewScreen *screen = open(1280, false);
    QVERIFY(screen);
    QTRY_COMPARE(requests(statusPath).size(), 1);
    // Once per screen: not again on a page change or a refresh.
    run(screen->dataFetcher().refreshData());
    run(screen->dataFetcher().goToPage(1));
    // Gives a surplus request time to reach the server before the count is taken again.
    settleEventLoop();
    QCOMPARE(requests(statusPath).size(), 1);
    const RecordedRequest sent = requests(statusPath).front();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
    QTRY_COMPARE(screen->list()->table()->shownRow(0).value(1).toString(), first);
    GenericTableWidget *table = screen->list()->table();
    // Without a status list even the leads with a known key such as "new" show "N/A". With the
    // list only lead 3 would.
    if (first == u"N/A") {
        for (int row = 0; row < table->rowCount(); ++row)
            QCOMPARE(table->shownRow(row).value(1).toString(), QStringLiteral("N/A"));
    }
    // The user is not told.
    QVERIFY(_api.messenger->bars.isEmpty());
    // A failed status request costs only the names of the statuses. A failed page request, in
    // contrast, replaces the whole screen by the busy block.
    QVERIFY(!screen->showsBusy());
}

void TestLeadsViewScreen::footerEndsInResults_data()
{
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    // The two numbers are the current and the last page, not a range of rows: page 2 of 5 reads
    // "2-5" although four leads are shown. Both buttons work here because there is a page on
    // either side.
    QTest::newRow("page 2 of 5") << qint64(2) << qint64(5) << qint64(97) << "Showing 2-5 of 97 results" << true << true;
    QTest::newRow("page 1 of 1") << qint64(1) << qint64(1) << qint64(4) << "Showing 1-1 of 4 results" << false << false;
    QTest::newRow("last of several") << qint64(5) << qint64(5) << qint64(97) << "Showing 5-5 of 97 results" << true
                                     << false;
}

void TestLeadsViewScreen::footerEndsInResults()
{
    QFETCH(qint64, current);
    QFETCH(qint64, last);
    QFETCH(qint64, total);
    // Four rows are served with totals up to 97, so the footer has to take the server's total and
    // not count the rows.
    scriptPage(fourLeads, current, last, total);
    LeadsViewScreen *screen = open();
    QVERIFY(screen);
    ListFrame *list = screen->list();
    QTEST(list->footer()->text(), "footer");
    QCOMPARE(list->footerRow()->pageLabel()->text(), QStringLiteral("%1 / %2").arg(current).arg(last));
    QTEST(list->previousButton()->isEnabled(), "previous");
    QTEST(list->nextButton()->isEnabled(), "next");
}

void TestLeadsViewScreen::tableOrCardsByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("cardColumns");
    // 1000 and 1001 sit on either side of the limit: cards up to and including 1000, the table
    // above it. No card columns are reported while the table shows.
    QTest::newRow("1000: two columns of cards") << 1000 << false << 2;
    QTest::newRow("1001: the table") << 1001 << true << 0;
    QTest::newRow("349: one column") << 349 << false << 1;
}

void TestLeadsViewScreen::tableOrCardsByWidth()
{
    QFETCH(int, width);
    LeadsViewScreen *screen = open(width);
    QVERIFY(screen);
    // The list fills the whole window, so the widths in the data rows are also the widths the list
    // decides by.
    QCOMPARE(screen->list()->width(), width);
    QTEST(screen->list()->showsTable(), "table");
    QTEST(screen->list()->shownCardColumns(), "cardColumns");
    // Cards are built only while they show.
    QFETCH(bool, table);
    settleEventLoop();
    // Counts all the cards in the tree, hidden ones too, to prove that none were built behind the
    // table.
    QCOMPARE(screen->list()->cards()->findChildren<LeadListParts::LeadCard *>().size(), table ? 0 : 4);
    // The table, unlike the cards, holds its rows at any width.
    QCOMPARE(screen->list()->table()->rowCount(), 4);
}

// A search keeps the card of a lead it shows again, striped for its new place.
void TestLeadsViewScreen::searchKeepsTheCardsOfShownLeads()
{
    LeadsViewScreen *screen = open(760);
    QVERIFY(screen);
    QTRY_COMPARE(shownCards(screen).size(), 4);
    const QList<LeadListParts::LeadCard *> before = shownCards(screen);
    // The fourth place is plain, which makes the change of stripe below visible.
    QVERIFY(before.at(3)->plain());
    auto *box = qobject_cast<SearchFieldWithFilter *>(screen->filterBar()->searchBox());
    QVERIFY(box);
    click(box->searchButton());
    // QComboBox sends activated() only when the user picks an entry, not on setCurrentIndex(), so
    // the signal is sent by hand. Entry 1 is the phone.
    box->filterMenu()->setCurrentIndex(1);
    emit box->filterMenu()->activated(1);
    QTest::keyClicks(box->searchField(), QStringLiteral("ann"));
    // Only lead 4 has "ann" in its phone, "5145550ann".
    QCOMPARE(ids(screen->dataFetcher().visibleRows()), QStringLiteral("4"));
    settleEventLoop();
    const QList<LeadListParts::LeadCard *> after = shownCards(screen);
    QCOMPARE(after.size(), 1);
    // Compares pointers: it must be the same widget, not a new card with the same content. It now
    // stands in first place and so changes from plain to striped.
    QCOMPARE(after.at(0), before.at(3));
    QVERIFY(!after.at(0)->plain());

    box->closeButton()->click();
    settleEventLoop();
    QCOMPARE(shownCards(screen).size(), 4);
    // Searched for with contains(), because the place of a card in the object tree need not be its
    // place on screen.
    QVERIFY(shownCards(screen).contains(before.at(3)));
    QVERIFY(before.at(3)->plain());
}

void TestLeadsViewScreen::searchNarrowsThePageWithoutAsking()
{
    LeadsViewScreen *screen = open();
    QVERIFY(screen);
    auto *box = qobject_cast<SearchFieldWithFilter *>(screen->filterBar()->searchBox());
    QVERIFY(box);
    QCOMPARE(box->selectedFilterKey(), QStringLiteral("name"));
    QStringList keys;
    for (const SearchFilter &field : box->filters())
        keys.append(field.key);
    QCOMPARE(keys, (QStringList{"name", "phone", "email"}));
    // Counted after loading. The search works on the page already in memory, so this number must
    // be unchanged at the end of the test.
    const qsizetype sent = _api.server->requests().size();

    click(box->searchButton());
    QVERIFY(screen->isSearchOpen());
    // The target width is compared, so the check does not depend on the slot having already
    // reached it.
    QCOMPARE(screen->filterBar()->searchSlotTargetWidth(), SavedFilterBar::openSearchWidth);
    QTest::keyClicks(box->searchField(), QStringLiteral("ann"));
    // Upper and mixed case match; the lead without a name does not.
    QCOMPARE(ids(screen->dataFetcher().visibleRows()), QStringLiteral("1,2"));
    QCOMPARE(screen->list()->table()->rowCount(), 2);

    // The same text over the phones of the same page.
    box->filterMenu()->setCurrentIndex(1);
    emit box->filterMenu()->activated(1);
    QCOMPARE(box->selectedFilterKey(), QStringLiteral("phone"));
    // Changing the field applies the typed text again at once: leads 1 and 2 drop out, and lead 4
    // comes in for its phone.
    QCOMPARE(ids(screen->dataFetcher().visibleRows()), QStringLiteral("4"));
    QCOMPARE(screen->list()->table()->rowCount(), 1);

    box->closeButton()->click();
    QVERIFY(!screen->isSearchOpen());
    QCOMPARE(screen->filterBar()->searchSlotTargetWidth(), SavedFilterBar::closedSearchWidth);
    QCOMPARE(ids(screen->dataFetcher().visibleRows()), QStringLiteral("1,2,3,4"));
    // A request sent late would still be counted after this.
    settleEventLoop();
    QCOMPARE(_api.server->requests().size(), sent);
}

void TestLeadsViewScreen::newPageClosesTheSearch_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("next page") << "next";
    QTest::newRow("refresh") << "refresh";
    QTest::newRow("a chip") << "chip";
}

void TestLeadsViewScreen::newPageClosesTheSearch()
{
    QFETCH(QString, how);
    if (how == u"chip") {
        // Chips come from saved filters, and init() scripts none. The demo backend answers in
        // place of those scripts.
        _api.server->clearScripts();
        _demo = std::make_unique<DemoBackend>(*_api.server);
    } else {
        // A second page must exist, or the next button would be disabled.
        scriptPage(fourLeads, 1, 2, 8);
    }
    LeadsViewScreen *screen = open();
    QVERIFY(screen);
    // True at once for the other two ways. For the chip it waits until there are two, since the
    // second one is clicked below.
    QTRY_VERIFY(how != u"chip" || screen->filterBar()->chips().size() > 1);
    auto *box = qobject_cast<SearchFieldWithFilter *>(screen->filterBar()->searchBox());
    QVERIFY(box);
    click(box->searchButton());
    // Matches no lead, so the view is empty while the page still holds its rows. If the filter
    // outlived the new page, the comparison of visible and loaded rows below would fail.
    QTest::keyClicks(box->searchField(), QStringLiteral("zzz"));
    QVERIFY(screen->isSearchOpen());
    QCOMPARE(screen->dataFetcher().visibleRows().size(), std::size_t(0));

    const char *secondPage = R"([{"id":21,"name":"Carla Mendes"},{"id":22,"name":"Dev Patel"}])";
    // Counted before the action. Right after a click loading() may still be false, so waiting for
    // it alone could pass on the old page; a higher count proves that a new request went out.
    const qsizetype pages = requests(fetchPath).size();
    if (how == u"next") {
        scriptPage(secondPage, 2, 2, 8);
        screen->list()->nextButton()->click();
    } else if (how == u"refresh") {
        scriptPage(secondPage, 1, 2, 8);
        screen->list()->footerRow()->refreshButton()->click();
    } else {
        click(screen->filterBar()->chips().at(1));
    }
    QTRY_VERIFY(requests(fetchPath).size() > pages);
    QTRY_VERIFY(!screen->dataFetcher().loading());
    QTRY_COMPARE(screen->dataFetcher().visibleRows(), screen->dataFetcher().rows());
    QVERIFY(!screen->isSearchOpen());
    QCOMPARE(screen->filterBar()->searchSlotTargetWidth(), SavedFilterBar::closedSearchWidth);
    // Asked for again and not taken from the old pointer, because the new page may have brought a
    // new box.
    auto *fresh = qobject_cast<SearchFieldWithFilter *>(screen->filterBar()->searchBox());
    QVERIFY(fresh);
    QVERIFY(!fresh->isOpen());
    QVERIFY(fresh->searchField()->text().isEmpty());
    // The real width may lag behind the target, so it is polled.
    QTRY_COMPARE(fresh->parentWidget()->width(), SavedFilterBar::closedSearchWidth);
    // The chip's page comes from the demo backend, whose ids this test does not fix.
    if (how != u"chip")
        QCOMPARE(ids(screen->dataFetcher().visibleRows()), QStringLiteral("21,22"));
}

void TestLeadsViewScreen::emptyPageShowsTheEmptyPanel()
{
    // The total follows from the empty list and is 0. The footer still reads "1-1", since it shows
    // pages and not rows.
    scriptPage("[]");
    LeadsViewScreen *screen = open();
    QVERIFY(screen);
    QVERIFY(screen->list()->showsEmptyPanel());
    auto *panel = screen->list()->findChild<MessageNoDataScreen *>();
    QVERIFY(panel);
    QCOMPARE(panel->sentence(), QStringLiteral("You have no leads yet."));
    QCOMPARE(panel->createButton()->text(), QStringLiteral("NEW LEADS"));
    QVERIFY(!screen->filterBar()->searchBox());
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 1-1 of 0 results"));
    click(panel->createButton());
    QTRY_VERIFY(qobject_cast<LeadsCreateScreen *>(_navigator->top()));
}

// Waits for the busy state itself and so does not go through open(), which waits for a page and
// statuses.
void TestLeadsViewScreen::failedPageShowsOnlyTheBusyBlock()
{
    _api.server->script("POST", fetchPath, faultyAnswer(Fault::NoConnection));
    _window->resize(1280, 800);
    _navigator->resize(1280, 800);
    auto *screen = new LeadsViewScreen(nullptr, [] { return now; });
    _navigator->open(screen);
    _window->show();
    QTRY_VERIFY(screen->showsBusy());
    QVERIFY(!screen->appBar()->isVisible());
    QVERIFY(!screen->filterBar()->isVisible());
    QVERIFY(!screen->list()->isVisible());
    QStringList texts;
    for (const QLabel *label : screen->findChildren<QLabel *>()) {
        // Labels of the hidden parts are still in the tree, so only the visible ones say what the
        // user reads.
        if (label->isVisible())
            texts.append(label->text());
    }
    QVERIFY(texts.contains(QStringLiteral("Sorry, The server is busy")));
    QVERIFY(texts.contains(QStringLiteral("Please try again later few minutes.")));
}

void TestLeadsViewScreen::rowsAndCardsOpenTheLead()
{
    LeadsViewScreen *screen = open();
    QVERIFY(screen);
    GenericTableWidget *table = screen->list()->table();
    // Name descending: the lead without a name shows "N/A", after "Joanne Li".
    QTest::mouseClick(
        table->childAt(table->headerCellRect(2).center()), Qt::LeftButton, {},
        table->childAt(table->headerCellRect(2).center())->mapFrom(table, table->headerCellRect(2).center()));
    const QPoint cell = table->cellRect(0, 2).center();
    // Read from the table after the header click, so the check holds for whichever lead has come
    // to the top.
    const QString shownName = table->shownRow(0).value(2).toString();
    QWidget *target = table->childAt(cell);
    QVERIFY(target);
    // The click goes to the child under the cell, with the point translated into that child's
    // coordinates. Sent to the table itself it would miss the cells.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, cell));
    auto *details = qobject_cast<LeadsDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    QCOMPARE(LeadListParts::shownText(details->lead(), "name"), shownName);
    QVERIFY(details->reload());
    _navigator->pop();
    QCOMPARE(_navigator->top(), screen);

    // Shrinking the open screen below the limit must swap the table for cards without opening it
    // again.
    _window->resize(700, 800);
    _navigator->resize(700, 800);
    QTRY_COMPARE(shownCards(screen).size(), 4);
    click(shownCards(screen).at(1));
    details = qobject_cast<LeadsDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    // The second card belongs to the second lead of the page and opens just that one.
    QCOMPARE(Json::integer(details->lead(), "id"), 2);
}

void TestLeadsViewScreen::addButtonAndFilterEditorRefresh()
{
    LeadsViewScreen *screen = open();
    QVERIFY(screen);
    auto *add = screen->appBar()->findChild<QToolButton *>(QStringLiteral("add"));
    QVERIFY(add);
    click(add);
    auto *form = qobject_cast<LeadsCreateScreen *>(_navigator->top());
    QVERIFY(form);
    const qsizetype filterReads = requests(getFilterPath).size();
    // Closing the form is enough to start the refresh, even though nothing was filled in or saved.
    _navigator->close(form);
    // A refresh: the saved filters and page 1 again.
    QTRY_VERIFY(requests(getFilterPath).size() > filterReads);
    // The first refresh has to finish here, or its requests could be mistaken for those of the
    // editor below.
    QTRY_VERIFY(!screen->dataFetcher().loading());

    click(screen->filterBar()->editorButton());
    QWidget *editor = _navigator->top();
    QVERIFY(editor != screen);
    const qsizetype again = requests(getFilterPath).size();
    _navigator->close(editor);
    QTRY_VERIFY(requests(getFilterPath).size() > again);
    QTRY_VERIFY(!screen->dataFetcher().loading());
}

void TestLeadsViewScreen::sideMenuEntryOpensTheList()
{
    _api.server->clearScripts();
    _demo = std::make_unique<DemoBackend>(*_api.server);
    // The entry is reached through the side menu of a signed-in user, so a sign-in has to come
    // before it.
    signInAsDemoAdministrator(*_api.server);
    _window->resize(1280, 800);
    _navigator->resize(1280, 800);
    _window->show();
    openFromSideMenu(_navigator, QStringLiteral("leads"));
    LeadsViewScreen *screen = nullptr;
    // The assignment inside the condition is intended: the cast is repeated until the top page is
    // the lead list, and the pointer then stays set for the checks below.
    QTRY_VERIFY((screen = qobject_cast<LeadsViewScreen *>(_navigator->top())));
    QTRY_COMPARE(screen->list()->table()->rowCount(), 10);
    // Ten rows to a page make two pages of twelve leads, hence "1-2 of 12".
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 1-2 of 12 results"));
    // Polled, because the status names arrive by a request of their own.
    QTRY_COMPARE(screen->list()->table()->shownRow(0).value(1).toString(), QStringLiteral("Qualified"));
    QCOMPARE(screen->list()->table()->shownRow(0).value(2).toString(), QStringLiteral("Grace Holm"));
}

QTEST_MAIN(TestLeadsViewScreen)

#include "test_leads_view_screen.moc"
