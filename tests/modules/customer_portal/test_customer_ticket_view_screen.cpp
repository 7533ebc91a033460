// The customer's own ticket list on screen against the stand-in backend.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "layout/cubit/cubit_app.h"
#include "modules/customer_portal/customer_ticket_create_screen.h"
#include "modules/customer_portal/customer_ticket_view_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/tickets/ticket_create_screen.h"
#include "modules/tickets/ticket_details_screen.h"
#include "modules/tickets/ticket_edit_screen.h"
#include "modules/tickets/ticket_list_parts.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "widgets/avatars/animated_avatar.h"
#include "widgets/formFields/text_custom_field.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace std::chrono_literals;

// Lets a ScriptedAnswer sit in a QVariant, which is how addColumn<ScriptedAnswer>() and QFETCH
// carry whole server answers through the data tables of priorityLookup and
// statusLookupOnlyWritesTheConsole. The macro has to stand at global scope, so it can't move into
// the unnamed namespace below.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QString fetchPath = QStringLiteral("/api/fetchData");
const QString getFilterPath = QStringLiteral("/api/getFilter");
const QString checkPath = QStringLiteral("/api/checkUpdatesSince");
const QString priorityPath = QStringLiteral("/api/getTicketPriority");
const QString statusPath = QStringLiteral("/api/getTicketStatus");

// 14:05 UTC on 3 May 2024.
const QDateTime now(QDate(2024, 5, 3), QTime(14, 5), Qt::UTC);

// 31: five owners, the assignee also on the team, 49 hours old, status
// "in_progress". 32: no owner, a priority without a name. 33: nothing but its id.
const char *tickets = R"([
  {"id":31,"ticket_number":"TK-31","subject":"Crown came loose","list_status":"in_progress",
   "list_ticket_types":"hardware","priority":"high","creator_name":"Grace Liu","created_at":"2024-05-01T13:05:00Z",
   "employee":{"user":{"name":"Ann Keller","image":"a.png"}},
   "team":{"employees":[{"user":{"name":"Ann Keller","image":"a.png"}},{"user":{"name":"Bob Tremblay","image":""}},
                        {"user":{"name":"Omar Haddad","image":""}},{"user":{"name":"Lina Sato","image":""}},
                        {"user":{"name":"Sam Ortega","image":""}}]}},
  {"id":32,"ticket_number":"TK-32","subject":"Invoice e-mail","list_status":"open","list_ticket_types":"network",
   "priority":9,"creator_name":"Grace Liu","created_at":"2024-05-03T10:05:00Z"},
  {"id":33}
])";

// The click goes straight to the given widget, at its centre in its own coordinates. Nothing looks
// up which widget lies on top there, so it arrives even where another page covers the target.
void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// QTest hands a click to exactly the widget it is given, so the deepest child under the point is
// looked up first and the point is mapped into that child's coordinates. A failed QVERIFY leaves
// only this helper: the failure is recorded, but the calling test runs on.
void tapTable(GenericTableWidget *table, QPoint at)
{
    QWidget *target = table->childAt(at);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, at));
}

QStringList visibleTexts(const QWidget *root)
{
    // Labels come first and buttons after them, not in screen order, so callers should only ask
    // whether a text is contained. isVisibleTo(root) leaves out what is hidden below root and
    // holds even if root itself is not shown.
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root))
            texts.append(label->text());
    }
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(root))
            texts.append(button->text());
    }
    return texts;
}

int avatarsIn(const QVariant &cell)
{
    // A cell that holds plain text has no widget and gives -1, which keeps it apart from a widget
    // without avatars, which gives 0.
    QWidget *widget = GenericTableWidget::cellWidget(cell);
    return widget ? int(widget->findChildren<AnimatedAvatar *>().size()) : -1;
}

} // namespace

// Each test starts from init(), which scripts the backend and builds a window with a navigator.
// The test may replace an answer with a later script() call, then calls open() and checks the
// screen, the recorded requests or the navigator's top page. Answers that should shape the first
// load must therefore be scripted before open().
class TestCustomerTicketViewScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pageOfTheStoredUser_data();
    void pageOfTheStoredUser();
    void rowsAndCards_data();
    void rowsAndCards();
    void lateNamesRedraw();
    void priorityLookup_data();
    void priorityLookup();
    void statusLookupOnlyWritesTheConsole_data();
    void statusLookupOnlyWritesTheConsole();
    void tableOrCardsByWidth_data();
    void tableOrCardsByWidth();
    void searchWithoutMatchShowsNoEmptyPanel();
    void emptyPanelOpensTheCustomersForm();
    void addButtonOpensTheGeneralForm();
    void savedEditReloadsAndPagesHoldTheirOwnHolders();
    void demoListsTheHarborTickets();

private:
    // Returns null when the window is not exposed or the first load does not end in time, so
    // callers check the pointer before using it. The navigator takes the screen; the caller must
    // not delete it.
    CustomerTicketViewScreen *open(int width = 1280);
    void scriptPage(const char *rows, qint64 current = 1, qint64 last = 1);
    QList<TicketListParts::TicketCard *> shownCards(CustomerTicketViewScreen *screen) const;
    QList<RecordedRequest> requests(const QString &path) const { return _api.server->requestsTo(path); }

    ApiFixture _api;
    // Set only by the demo test. It is built on the fixture's server by reference, so cleanup()
    // drops it before the fixture is torn down.
    std::unique_ptr<DemoBackend> _demo;
    // Parent of the navigator, so resetting it destroys the navigator as well.
    std::unique_ptr<QWidget> _window;
    // Not owned here. It dangles from cleanup() until the next init() sets it again.
    Navigator *_navigator = nullptr;
};

void TestCustomerTicketViewScreen::init()
{
    // Must come first: the log folder, the cache and the scripts below all rely on the fixture's
    // home folder and server.
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    // The screen takes its user from this stored id, and 42 comes back in the filter and cache key
    // that pageOfTheStoredUser expects.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("id"), Json::Value(42))));
    _api.server->script("POST", checkPath, ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[]})"));
    // The name of "high" is deliberately lower case. The table then shows "high" as read while the
    // card shows "High", so rowsAndCards can tell that only the card capitalises it.
    _api.server->script("GET", priorityPath, ScriptedAnswer::jsonText(200, R"({"high":"high","low":"Low"})"));
    _api.server->script("GET", statusPath, ScriptedAnswer::jsonText(200, R"({"data":{"open":"Open"}})"));
    scriptPage(tickets);
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    Navigator::setNavigatorKey(_navigator);
    // A blank page at the bottom of the stack, so the screen under test is opened on top of
    // another page.
    _navigator->open(new QWidget);
}

void TestCustomerTicketViewScreen::cleanup()
{
    // The key goes before the window, because resetting the window deletes the navigator it points
    // to. The event loop is settled while the server, the stream manager and the logger still
    // exist, so work left over from the screen can finish against live objects.
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    settleEventLoop();
    _demo.reset();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// Replaces the answer for fetchData with one page. The rows must be a JSON array, and the total is
// the count of the rows given, whatever the last page is: three rows with last = 2 still report a
// total of 3.
void TestCustomerTicketViewScreen::scriptPage(const char *rows, qint64 current, qint64 last)
{
    const Json::Value list = parsed(rows);
    _api.server->script("POST", fetchPath,
                        ScriptedAnswer::json(200, Json::Object{{"data", list},
                                                               {"current_page", current},
                                                               {"last_page", last},
                                                               {"total", qint64(list.as_array().size())}}));
}

CustomerTicketViewScreen *TestCustomerTicketViewScreen::open(int width)
{
    _window->resize(width, 800);
    // The navigator is sized by hand along with the window, as no layout does it here. The screen
    // chooses between table and cards by its width, so both sizes have to match.
    _navigator->resize(width, 800);
    // The fixed clock keeps the days column the same on every run.
    auto *screen = new CustomerTicketViewScreen(nullptr, [] { return now; });
    _navigator->open(screen);
    _window->show();
    if (!QTest::qWaitForWindowExposed(_window.get()))
        return nullptr;
    // loading() alone could be false before the first load has begun, so the wait also asks for a
    // priority request. That request shows only that the lookup was sent, not that its answer was
    // read.
    const bool loaded =
        QTest::qWaitFor([&] { return !screen->dataFetcher().loading() && !requests(priorityPath).isEmpty(); }, 5000);
    if (!loaded)
        return nullptr;
    // Runs the priority lookup once more to its end, so the names, or the effect of a failed
    // lookup, are in place when a test starts checking. The priority path is therefore asked more
    // than once per open().
    run(screen->fetchPriorityTicket());
    return screen;
}

QList<TicketListParts::TicketCard *> TestCustomerTicketViewScreen::shownCards(CustomerTicketViewScreen *screen) const
{
    QList<TicketListParts::TicketCard *> cards;
    // Cards that exist but are hidden are left out. The rest keep the order of findChildren, and
    // rowsAndCards relies on that to index them by row.
    for (auto *card : screen->list()->cards()->findChildren<TicketListParts::TicketCard *>()) {
        if (card->isVisibleTo(screen->list()))
            cards.append(card);
    }
    return cards;
}

void TestCustomerTicketViewScreen::pageOfTheStoredUser_data()
{
    QTest::addColumn<bool>("storeId");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("body");
    // The key repeats what the body asks for: model CustomerTicket, attribute Creator_id, value 42
    // and page 1 as P1. The body is compared byte for byte, so a changed member order or added
    // space fails the row too.
    QTest::newRow("id 42") << true << "CustomerTicketModelIdCreator_id42P1"
                           << QByteArray(R"({"model":"CustomerTicket","page":1,)"
                                         R"("filters":[{"value":["42"],"attribute":"Creator_id"}]})");
    // Without a stored id the word "null" takes the id's place, as a string in the filter and as
    // plain text in the key. The request is still sent.
    QTest::newRow("no id") << false << "CustomerTicketModelIdCreator_idnullP1"
                           << QByteArray(R"({"model":"CustomerTicket","page":1,)"
                                         R"("filters":[{"value":["null"],"attribute":"Creator_id"}]})");
}

void TestCustomerTicketViewScreen::pageOfTheStoredUser()
{
    QFETCH(bool, storeId);
    QFETCH(QString, key);
    QFETCH(QByteArray, body);
    // init() has stored 42, so the row without an id removes it again before the screen exists to
    // read it.
    if (!storeId)
        QVERIFY(run(CacheHelper::removeData(QStringLiteral("id"))));
    CustomerTicketViewScreen *screen = open();
    QVERIFY(screen);
    // Exactly one page request: opening the screen must not load the list twice. The filter sits
    // in the body of fetchData, and getFilter is not asked at all.
    QCOMPARE(requests(fetchPath).size(), 1);
    QCOMPARE(requests(fetchPath).front().body, body);
    QVERIFY(requests(getFilterPath).isEmpty());
    // The page is cached in two places that belong together: listModules registers an entry with
    // the dataKey, and the rows lie under that key itself. Checking only one would miss an entry
    // without data or data without an entry.
    const Json::Value registry = _api.stored(QStringLiteral("listModules"));
    QVERIFY(registry.is_array());
    QStringList keys;
    for (const Json::Value &entry : registry.as_array())
        keys.append(Json::text(entry.as_object(), "dataKey"));
    QVERIFY2(keys.contains(key), qPrintable(keys.join(u',')));
    QVERIFY(!_api.stored(key).is_null());
}

void TestCustomerTicketViewScreen::rowsAndCards_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("tableStatus");
    QTest::addColumn<QString>("cardStatus");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("cardPriority");
    QTest::addColumn<int>("tableAvatars"); // -1: the text "N/A"
    QTest::addColumn<int>("cardAvatars");
    // Created on 1 May at 13:05 and seen on 3 May at 14:05 makes 49 hours, so 2 full days. The
    // assignee and the team give six entries, but Ann Keller is in both, which leaves five owners:
    // the card shows all five, the table stops at three. The table writes the whole status in
    // capitals, the card only its first letter.
    QTest::newRow("five owners, 49 hours") << 31 << "2"
                                           << "TK-31"
                                           << "IN_PROGRESS"
                                           << "In_progress"
                                           << "hardware"
                                           << "high"
                                           << "High" << 3 << 5;
    // 10:05 to 14:05 on the same day is 4 hours, so 0 days rather than an empty cell. Priority 9
    // is not among the scripted names and falls back to "N/A".
    QTest::newRow("no owner, unknown priority") << 32 << "0"
                                                << "TK-32"
                                                << "OPEN"
                                                << "Open"
                                                << "network"
                                                << "N/A"
                                                << "N/A" << -1 << 0;
    // Without a creation time the days cell stays empty instead of showing 0. A missing status
    // reads "N/A" in the table but is empty on the card.
    QTest::newRow("nothing but the id") << 33 << ""
                                        << "N/A"
                                        << "N/A"
                                        << ""
                                        << "N/A"
                                        << "N/A"
                                        << "N/A" << -1 << 0;
}

void TestCustomerTicketViewScreen::rowsAndCards()
{
    QFETCH(int, id);
    QFETCH(QString, number);
    QFETCH(QString, tableStatus);
    QFETCH(QString, cardStatus);
    QFETCH(QString, priority);
    QFETCH(QString, cardPriority);
    QFETCH(int, tableAvatars);
    QFETCH(int, cardAvatars);
    CustomerTicketViewScreen *screen = open();
    QVERIFY(screen);
    GenericTableWidget *table = screen->list()->table();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->columnTitles().size(), 9);
    // The ids 31 to 33 are scripted in row order, so 31 is row 0 and 33 is row 2. Reordering or
    // renumbering the tickets breaks this.
    const int row = id - 31;
    const QVariantList cells = table->shownRow(row);
    QTEST(cells.value(0).toString(), "days");
    QCOMPARE(cells.value(1).toString(), number);
    QCOMPARE(cells.value(3).toString(), tableStatus);
    QTEST(cells.value(4).toString(), "type");
    QCOMPARE(cells.value(5).toString(), priority);
    // The owner cell is either the text "N/A" or a widget with avatars, and -1 in the data marks
    // the text.
    if (tableAvatars < 0)
        QCOMPARE(cells.value(6).toString(), QStringLiteral("N/A"));
    else
        QCOMPARE(avatarsIn(cells.value(6)), tableAvatars);
    QCOMPARE(cells.value(7).toString(), id == 33 ? QStringLiteral("N/A") : QStringLiteral("Grace Liu"));
    QCOMPARE(screen->getNameById(QStringLiteral("9")), QStringLiteral("N/A"));

    // 700 is within the range for cards, so the same loaded screen changes its layout without a
    // new open(). The checks below wait, since the change may need the event loop.
    _window->resize(700, 800);
    _navigator->resize(700, 800);
    QTRY_VERIFY(!screen->list()->showsTable());
    QTRY_COMPARE(shownCards(screen).size(), 3);
    TicketListParts::TicketCard *card = shownCards(screen).at(row);
    QCOMPARE(Json::integer(card->ticket(), "id"), id);
    // The height is the same for a ticket with all its fields and for one with only an id.
    QCOMPARE(card->height(), TicketListParts::cardHeight);
    QCOMPARE(card->findChildren<AnimatedAvatar *>().size(), cardAvatars);
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("statusChip"))->text(), cardStatus);
    // The chip may show a shortened text when space is tight, so the full text is compared rather
    // than what is painted.
    auto *chip = qobject_cast<ClampedLabel *>(card->findChild<QLabel *>(QStringLiteral("priorityChip")));
    QVERIFY(chip);
    QCOMPARE(chip->fullText(), cardPriority);
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("ticketNumber"))->text(), number);
    QVERIFY(card->findChild<QLabel *>(QStringLiteral("ticketNumber"))->alignment() & Qt::AlignHCenter);

    click(card);
    auto *details = qobject_cast<TicketDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    QCOMPARE(Json::integer(details->ticket(), "id"), id);
}

void TestCustomerTicketViewScreen::lateNamesRedraw()
{
    // Replaces the quick answer from init() so that the page arrives before the names. open()
    // can't be used here: it waits for the priority lookup, and the state in between would be
    // gone.
    _api.server->script("GET", priorityPath, ScriptedAnswer::jsonText(200, R"({"high":"High"})").after(600ms));
    _window->resize(1280, 800);
    _navigator->resize(1280, 800);
    auto *screen = new CustomerTicketViewScreen(nullptr, [] { return now; });
    _navigator->open(screen);
    _window->show();
    QTRY_VERIFY(!screen->dataFetcher().loading() && screen->list()->table()->rowCount() == 3);
    // Has to be read within the 600 ms delay. The row is drawn with "N/A" first and then changes
    // without the page being loaded again by the test.
    QCOMPARE(screen->list()->table()->shownRow(0).value(5).toString(), QStringLiteral("N/A"));
    QTRY_COMPARE(screen->list()->table()->shownRow(0).value(5).toString(), QStringLiteral("High"));
}

void TestCustomerTicketViewScreen::priorityLookup_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("busy");
    // An answer with status 500 turns the whole screen into the busy message, while a lost
    // connection only leaves the names empty and the list in place.
    QTest::newRow("status 500") << faultyAnswer(Fault::ServerError) << true;
    QTest::newRow("connection reset") << faultyAnswer(Fault::NoConnection) << false;
}

void TestCustomerTicketViewScreen::priorityLookup()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, busy);
    _api.server->script("GET", priorityPath, answer);
    CustomerTicketViewScreen *screen = open();
    QVERIFY(screen);
    QCOMPARE(screen->showsBusy(), busy);
    // The page itself was answered normally. It is the failed priority lookup that sets the
    // fetcher's error, so a fault in this side request hides the loaded list.
    QCOMPARE(screen->dataFetcher().error(), busy);
    if (busy) {
        const QStringList texts = visibleTexts(screen);
        QVERIFY(texts.contains(QStringLiteral("Sorry, The server is busy")));
        QVERIFY(texts.contains(QStringLiteral("Please try again later few minutes.")));
        QVERIFY(texts.contains(QStringLiteral("Back to Dashboard")));
        QVERIFY(!screen->appBar()->isVisible());
        QVERIFY(!screen->list()->isVisible());
        // A page that loads brings the list back.
        run(screen->dataFetcher().refreshData());
        QVERIFY(!screen->showsBusy());
    } else {
        // The list stays usable without names: every lookup misses, so even "high" shows as "N/A".
        QVERIFY(screen->priorityNames().empty());
        QVERIFY(screen->list()->showsTable());
        QCOMPARE(screen->list()->table()->shownRow(0).value(5).toString(), QStringLiteral("N/A"));
    }
}

void TestCustomerTicketViewScreen::statusLookupOnlyWritesTheConsole_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("line");
    // An empty line means that the lookup must write nothing under the screen's logging category.
    QTest::newRow("read") << ScriptedAnswer::jsonText(200, R"({"data":{"open":"Open"}})") << "";
    QTest::newRow("status 500") << faultyAnswer(Fault::ServerError) << "Error 500";
    QTest::newRow("connection reset") << faultyAnswer(Fault::NoConnection) << "Error: ";
}

void TestCustomerTicketViewScreen::statusLookupOnlyWritesTheConsole()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, line);
    CustomerTicketViewScreen *screen = open();
    QVERIFY(screen);
    // Scripted after open(), so the first load meets the good answer from init() and only the
    // direct call below meets the fault.
    _api.server->script("GET", statusPath, answer);
    // Created just before the call, so messages from opening the screen are not recorded.
    const ConsoleRecorder console;
    run(screen->getTicketStatus());
    const RecordedRequest asked = requests(statusPath).last();
    QCOMPARE(asked.header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(asked.header("Content-Type"), QByteArray("application/json"));
    if (!line.isEmpty())
        QVERIFY(console.containsText(line));
    else
        QVERIFY(console.of(QStringLiteral("orvane.customer_portal.tickets")).isEmpty());
    // Unlike the priority lookup, a status 500 here leaves the screen and its three rows as they
    // are.
    QVERIFY(!screen->showsBusy());
    QCOMPARE(screen->list()->table()->rowCount(), 3);
}

void TestCustomerTicketViewScreen::tableOrCardsByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("cardColumns");
    // The widths stand on both sides of each limit: 699 gives one column of cards and 700 gives
    // two, 1000 still shows cards and 1001 the table. While the table is shown the card column
    // count is 0.
    QTest::newRow("699") << 699 << false << 1;
    QTest::newRow("700") << 700 << false << 2;
    QTest::newRow("1000") << 1000 << false << 2;
    QTest::newRow("1001") << 1001 << true << 0;
    QTest::newRow("300") << 300 << false << 1;
}

void TestCustomerTicketViewScreen::tableOrCardsByWidth()
{
    QFETCH(int, width);
    CustomerTicketViewScreen *screen = open(width);
    QVERIFY(screen);
    // The footer checked below reads 1-1 both for three rows and, in
    // emptyPanelOpensTheCustomersForm, for none, so its range does not count rows. Only the last
    // number is the total.
    QTEST(screen->list()->showsTable(), "table");
    QTEST(screen->list()->shownCardColumns(), "cardColumns");
    // Page 1 of 1: both buttons off.
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 1-1 of 3"));
    QVERIFY(!screen->list()->previousButton()->isEnabled());
    QVERIFY(!screen->list()->nextButton()->isEnabled());
}

void TestCustomerTicketViewScreen::searchWithoutMatchShowsNoEmptyPanel()
{
    CustomerTicketViewScreen *screen = open();
    QVERIFY(screen);
    SearchFieldWithFilter *box = screen->searchBox();
    QVERIFY(box->isVisibleTo(screen));
    QCOMPARE(box->selectedFilterKey(), QStringLiteral("ticket_number"));
    QStringList labels;
    for (const SearchFilter &field : box->filters())
        labels.append(field.key + QLatin1Char('=') + field.label);
    // Each entry is key=label, and the order counts too. The field selected at the start,
    // ticket_number, is not the first in the list.
    QCOMPARE(labels, (QStringList{"subject=Title", "ticket_number=Ticket Number", "list_status=State",
                                  "list_ticket_types=Type"}));
    // Taken before typing and compared at the end: the search filters the rows already loaded and
    // sends nothing to the server.
    const qsizetype sent = _api.server->requests().size();
    // The field has to be opened first, as it must be visible to take the keys.
    click(box->searchButton());
    QVERIFY(box->isOpen());
    QVERIFY2(box->searchField()->isVisible(), "field hidden");
    QTest::keyClicks(box->searchField(), QStringLiteral("zz-none"));
    QCOMPARE(box->searchField()->text(), QStringLiteral("zz-none"));
    QVERIFY(box->lastResult().empty());
    QVERIFY(screen->dataFetcher().visibleRows().empty());
    // The empty panel is for a user without tickets, not for a search without a match. The search
    // box stays too, so the text can be changed.
    QVERIFY(!screen->list()->showsEmptyPanel());
    QVERIFY(box->isVisibleTo(screen));
    QCOMPARE(_api.server->requests().size(), sent);
}

void TestCustomerTicketViewScreen::emptyPanelOpensTheCustomersForm()
{
    // Must precede open(), or the screen would load the three tickets scripted by init().
    scriptPage("[]");
    CustomerTicketViewScreen *screen = open();
    QVERIFY(screen);
    QVERIFY(screen->list()->showsEmptyPanel());
    // With no tickets there is nothing to search, so the box is hidden, unlike after a search
    // without a match.
    QVERIFY(!screen->searchBox()->isVisibleTo(screen));
    auto *panel = screen->list()->findChild<MessageNoDataScreen *>();
    QVERIFY(panel);
    QCOMPARE(panel->sentence(), QStringLiteral("You have no tickets yet."));
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 1-1 of 0"));
    click(panel->createButton());
    // The panel leads to the customer's own form, while the button in the bar opens the general
    // TicketCreateScreen.
    auto *form = qobject_cast<CustomerTicketCreateScreen *>(_navigator->top());
    QVERIFY(form);
    // Its on-created action reloads the current page.
    QSignalSpy redrawn(screen->pages(), &ListPageModel::stateChanged);
    // onCreated() returns the stored action and the second pair of parentheses calls it. The spy
    // is set up before, so a signal sent during the call is not missed.
    form->onCreated()();
    QTRY_VERIFY(!redrawn.isEmpty());
    QTRY_VERIFY(!screen->dataFetcher().loading());
}

void TestCustomerTicketViewScreen::addButtonOpensTheGeneralForm()
{
    CustomerTicketViewScreen *screen = open();
    QVERIFY(screen);
    // Found by its object name, so renaming the button breaks this test.
    auto *add = screen->appBar()->findChild<QToolButton *>(QStringLiteral("add"));
    QVERIFY(add);
    click(add);
    auto *form = qobject_cast<TicketCreateScreen *>(_navigator->top());
    QVERIFY(form);
    QSignalSpy redrawn(screen->pages(), &ListPageModel::stateChanged);
    form->onTicketCreated()();
    QTRY_VERIFY(!redrawn.isEmpty());
    // The reload caused by the action must end before the page requests are counted below.
    // Otherwise a late request from it could pass for the one that closing the form should send.
    QTRY_VERIFY(!screen->dataFetcher().loading());
    // Closing it refreshes the list from the server.
    const qsizetype pages = requests(fetchPath).size();
    _navigator->close(form);
    QTRY_VERIFY(requests(fetchPath).size() > pages);
    QTRY_VERIFY(!screen->dataFetcher().loading());
}

void TestCustomerTicketViewScreen::savedEditReloadsAndPagesHoldTheirOwnHolders()
{
    CustomerTicketViewScreen *screen = open();
    QVERIFY(screen);
    GenericTableWidget *table = screen->list()->table();
    // A tap on column 2, the subject, opens the details. The edit button lies in column 8 of the
    // same row and leads elsewhere.
    tapTable(table, table->cellRect(0, 2).center());
    auto *details = qobject_cast<TicketDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    // Closed with an empty result, after which the list must be the top page again.
    _navigator->close(details, {});
    QTRY_COMPARE(_navigator->top(), screen);

    auto *edit = qobject_cast<QAbstractButton *>(GenericTableWidget::cellWidget(table->shownRow(1).value(8)));
    QVERIFY(edit);
    click(edit);
    auto *form = qobject_cast<TicketEditScreen *>(_navigator->top());
    QVERIFY(form);
    QCOMPARE(Json::integer(form->ticket(), "id"), 32);
    QSignalSpy redrawn(screen->pages(), &ListPageModel::stateChanged);
    // This action returns a task that is run to its end, so the reload is complete and the checks
    // below need no waiting, unlike those after the create forms.
    run(form->onSaved()());
    QVERIFY(!redrawn.isEmpty());
    QVERIFY(!screen->dataFetcher().loading());

    // A second details page: each holds a notes holder of its own.
    tapTable(table, table->cellRect(0, 2).center());
    auto *second = qobject_cast<TicketDetailsScreen *>(_navigator->top());
    QVERIFY(second);
    // The edit form was never closed, so both pages are alive and their holders can be compared by
    // address. Only direct children count: a holder deeper inside a page would not be its own.
    const QList<CubitApp *> formHolders = form->findChildren<CubitApp *>(Qt::FindDirectChildrenOnly);
    const QList<CubitApp *> detailHolders = second->findChildren<CubitApp *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(formHolders.size(), 1);
    QCOMPARE(detailHolders.size(), 1);
    QVERIFY(formHolders.front() != detailHolders.front());
}

void TestCustomerTicketViewScreen::demoListsTheHarborTickets()
{
    // The answers scripted by init() are removed first, so that the demo backend supplies the
    // data.
    _api.server->clearScripts();
    _demo = std::make_unique<DemoBackend>(*_api.server);
    // Replaces id 42 with the user whose tickets the demo data holds. As before, this has to
    // happen before open().
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("id"), Json::Value(3))));
    CustomerTicketViewScreen *screen = open();
    QVERIFY(screen);
    // 12 tickets at 10 to a page make 2 pages, and the second holds the remaining 2.
    QCOMPARE(screen->dataFetcher().rows().size(), std::size_t(10));
    QCOMPARE(screen->dataFetcher().lastPage(), 2);
    QCOMPARE(screen->dataFetcher().total(), 12);
    QVERIFY(!screen->priorityNames().empty());
    // Every priority of the demo rows has its name.
    for (int row = 0; row < screen->list()->table()->rowCount(); ++row)
        QVERIFY(screen->list()->table()->shownRow(row).value(5).toString() != u"N/A");
    run(screen->dataFetcher().goToPage(2));
    QCOMPARE(screen->dataFetcher().rows().size(), std::size_t(2));
}

QTEST_MAIN(TestCustomerTicketViewScreen)

#include "test_customer_ticket_view_screen.moc"
