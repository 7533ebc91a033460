// The ticket list on screen against the stand-in backend.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/filters/Ticket/ticket_create_filter_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/tickets/ticket_create_screen.h"
#include "modules/tickets/ticket_details_screen.h"
#include "modules/tickets/ticket_list_parts.h"
#include "modules/tickets/ticket_view_screen.h"
#include "modules/tickets/ticket_edit_screen.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/components/saved_filter_bar.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "widgets/avatars/animated_avatar.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace std::chrono_literals;

// QTest stores each data cell by its meta type, and priorityLookupOutcomes has a column of
// ScriptedAnswer. The macro has to stand at global scope, so it comes before the unnamed
// namespace.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// The same constants serve to script an answer and to look up the recorded requests, so the two
// sides of a test cannot drift apart in spelling.
const QString fetchPath = QStringLiteral("/api/fetchData");
const QString getFilterPath = QStringLiteral("/api/getFilter");
const QString activePath = QStringLiteral("/api/getActiveFilterV2");
const QString setActivePath = QStringLiteral("/api/setActiveFilter");
const QString deletePath = QStringLiteral("/api/deleteFilter");
const QString checkPath = QStringLiteral("/api/checkUpdatesSince");
const QString priorityPath = QStringLiteral("/api/getTicketPriority");

// A moment in UTC, 14:05 on 3 May 2024.
const QDateTime now(QDate(2024, 5, 3), QTime(14, 5), Qt::UTC);

// Three tickets: one with five owners, created 47 hours before now.
const char *threeTickets = R"([
  {"id":11,"ticket_number":"TK-1001","subject":"Printer jam","list_status":"open","list_ticket_types":"hardware",
   "priority":2,"creator_name":"Ann Keller","created_at":"2024-05-01T15:05:00.000000Z",
   "employee":{"user":{"name":"Ann Keller","image":""}},
   "team":{"employees":[{"user":{"name":"Bob Tremblay","image":""}},{"user":{"name":"Omar Haddad","image":""}},
                        {"user":{"name":"Lina Sato","image":""}},{"user":{"name":"Sam Ortega","image":""}}]}},
  {"id":12,"ticket_number":"TK-2002","subject":"VPN down","list_status":"closed","priority":"3",
   "created_at":"2024-05-02T15:05:00Z"},
  {"id":13,"ticket_number":"TK-1003","subject":"Access badge","list_status":" ","priority":"",
   "created_at":"2024-05-03T10:00:00Z"}
])";

// Collects label texts first and button texts after them, so the order is not that on screen and
// callers should test with contains(). isVisibleTo(root) asks about visibility relative to root,
// which leaves out hidden panels even if root itself is not showing.
QStringList visibleTexts(const QWidget *root)
{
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

// Joins the row ids in row order, for example "11,13", so that one comparison checks which rows
// are there, how many and in what order.
QString ids(const Json::Array &rows)
{
    QStringList out;
    for (const Json::Value &row : rows)
        out.append(QString::fromStdString(Json::mapText(row.at("id"))));
    return out.join(u',');
}

// The event is delivered to the given widget itself, not to a child that may lie under its centre.
// Use tapTable where the widget under the point matters.
void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// A tap on the point of the table, given in the table's coordinates.
void tapTable(GenericTableWidget *table, QPoint at)
{
    // The table is built of child widgets, so the tap must go to the deepest one under the point,
    // with the point mapped into its coordinates. A failed QVERIFY returns from this helper alone;
    // the calling test runs on but is already marked as failed.
    QWidget *target = table->childAt(at);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, at));
}

} // namespace

// Drives a real TicketViewScreen inside a Navigator and a window, while a local server gives
// scripted answers and records what was asked. For each test init() scripts a default answer per
// endpoint and builds the window; a test may script other answers, then calls open(), acts through
// clicks and keys, and checks both the widgets and the recorded requests. Answers that should
// shape the first load must be scripted before open(). Tests of saved filters drop the scripts and
// let DemoBackend answer instead.
class TestTicketViewScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstFrameShowsThePlaceholder();
    void tableOrCardsByWidth_data();
    void tableOrCardsByWidth();
    void footerFollowsThePage_data();
    void footerFollowsThePage();
    void rowsAndCardsShowTheTickets();
    void priorityLookupOutcomes_data();
    void priorityLookupOutcomes();
    void emptyPageShowsTheEmptyPanel();
    void rowTapAfterSortingOpensThatRow();
    void editOpensTheEditFormOnly();
    void addButtonOpensTheCreateForm();
    void searchNarrowsThePageWithoutAsking();

    void chipsOfTheSavedFilters();
    void pickingAChipAppliesItsFilter();
    void deleteQuestion_data();
    void deleteQuestion();
    void closingTheEditorReloadsTheSavedFilters();

    void syncRedrawsFromTheCache();
    void priorityAnswerAfterCloseTouchesNothing();

private:
    // Opens the screen over the first page at that width and waits for its
    // page and its priority look-up.
    TicketViewScreen *open(int width = 1280);
    // Scripts the answer for the page of tickets. A negative total stands for the number of rows
    // given; 0 is taken as a real total.
    void scriptPage(const char *rows, qint64 current = 1, qint64 last = 1, qint64 total = -1);
    QList<RecordedRequest> requests(const QString &path) const { return _api.server->requestsTo(path); }

    ApiFixture _api;
    // Set by the tests that need the demo's saved filters, null in the others. It is built on a
    // reference to the server in _api, so it must go before _api is torn down.
    std::unique_ptr<DemoBackend> _demo;
    std::unique_ptr<QWidget> _window;
    // Not owned here: it is created with _window as its parent and goes with it. After cleanup()
    // the pointer is stale until the next init() assigns it.
    Navigator *_navigator = nullptr;
};

// QTest calls this before each test function and again before each data row, so no row sees the
// answers or requests of the row before it.
void TestTicketViewScreen::init()
{
    QVERIFY(_api.setUp());
    // Needs _api.setUp() to have run, because the log folder lies under the fixture's own home
    // path.
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    // The defaults describe a quiet server: no saved filters, no active filter, no changes to
    // sync. A test replaces one by scripting the same path again.
    _api.server->script("POST", getFilterPath, ScriptedAnswer::jsonText(200, R"({"data":[]})"));
    _api.server->script("POST", activePath, ScriptedAnswer::jsonText(200, R"({"data":null})"));
    _api.server->script("POST", checkPath, ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[]})"));
    // The names are keyed by the priority id as text. "urgent" is in lower case on purpose of the
    // checks: the table shows it as it came, the cards show "Urgent".
    _api.server->script("GET", priorityPath, ScriptedAnswer::jsonText(200, R"({"2":"urgent","3":"High"})"));
    scriptPage(threeTickets);
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    Navigator::setNavigatorKey(_navigator);
    // A plain page at the bottom of the stack, so the screen under test is opened above another
    // one and the depth is still 1 after it has gone.
    _navigator->open(new QWidget);
}

// The order matters. The navigator key is cleared before its navigator is destroyed with the
// window; the event loop then settles while the server and the sync manager still exist, so work
// left over from the screen can end. The demo goes before the server it refers to, and the logger
// is kept until last.
void TestTicketViewScreen::cleanup()
{
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    settleEventLoop();
    _demo.reset();
    SyncStreamManager::setInstance(nullptr);
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

void TestTicketViewScreen::scriptPage(const char *rows, qint64 current, qint64 last, qint64 total)
{
    const Json::Value list = parsed(rows);
    _api.server->script(
        "POST", fetchPath,
        ScriptedAnswer::json(200, Json::Object{{"data", list},
                                               {"current_page", current},
                                               {"last_page", last},
                                               {"total", total < 0 ? qint64(list.as_array().size()) : total}}));
}

// Returns null if the window is not exposed or the page has not loaded within five seconds, so
// each caller checks the result first. The clock passed to the screen returns the fixed moment
// now, which keeps the days shown on tickets independent of the day the test runs.
TicketViewScreen *TestTicketViewScreen::open(int width)
{
    // The width is set before the screen is opened, so its first layout already chooses between
    // table and cards for that width.
    _window->resize(width, 800);
    _navigator->resize(width, 800);
    auto *screen = new TicketViewScreen(nullptr, [] { return now; });
    _navigator->open(screen);
    _window->show();
    if (!QTest::qWaitForWindowExposed(_window.get()))
        return nullptr;
    // loading() is true from the moment the screen is opened, as firstFrameShowsThePlaceholder
    // checks, so this cannot pass before the page was asked for. For the priorities it sees only
    // that the request was sent, not that the answer was read, hence the awaited call further
    // down.
    const bool loaded =
        QTest::qWaitFor([&] { return !screen->loader().loading() && !requests(priorityPath).isEmpty(); }, 5000);
    if (!loaded)
        return nullptr;
    // Asked once more and awaited, the names are those of the scripted answer.
    run(screen->fetchPriorityTicket());
    return screen;
}

// Repeats the opening steps by hand because open() waits for the page. Nothing here turns the
// event loop before the first checks, so they see the state in which no answer has been handled.
void TestTicketViewScreen::firstFrameShowsThePlaceholder()
{
    _window->resize(1280, 800);
    _navigator->resize(1280, 800);
    auto *screen = new TicketViewScreen(nullptr, [] { return now; });
    _navigator->open(screen);
    _window->show();
    QVERIFY(screen->loader().loading());
    QVERIFY(screen->list()->showsLoadingPanel());
    QVERIFY(!screen->list()->showsTable());
    QVERIFY(!screen->list()->showsEmptyPanel());
    QVERIFY(!screen->filterBar()->searchBox());
    QVERIFY(!screen->showsBusy());
    // This turns the event loop and lets the answer in. From here on the placeholder has to be
    // gone and the search box has to exist.
    QTRY_VERIFY(!screen->loader().loading());
    QVERIFY(!screen->list()->showsLoadingPanel());
    QVERIFY(screen->filterBar()->searchBox());
}

void TestTicketViewScreen::tableOrCardsByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("cardColumns");
    // 1000 and 1001 are the two sides of the switch: the table starts above 1000. With the table
    // shown the expected number of card columns is 0.
    QTest::newRow("1000: cards in two columns") << 1000 << false << 2;
    QTest::newRow("1001: the table") << 1001 << true << 0;
    QTest::newRow("300: one column") << 300 << false << 1;
    // At this width the table must win, however many card columns would fit.
    QTest::newRow("1400 wide cards would be four") << 1400 << true << 0;
}

void TestTicketViewScreen::tableOrCardsByWidth()
{
    QFETCH(int, width);
    TicketViewScreen *screen = open(width);
    QVERIFY(screen);
    QTEST(screen->list()->showsTable(), "table");
    QTEST(screen->list()->shownCardColumns(), "cardColumns");
}

// The footer text is made of page numbers and not of row numbers: page 2 of 7 with 133 tickets
// reads "Showing 2-7 of 133". Previous is enabled from page 2 on, next as long as the current page
// is below the last.
void TestTicketViewScreen::footerFollowsThePage_data()
{
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("pageOfLast");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("page 2 of 7") << qint64(2) << qint64(7) << qint64(133) << "Showing 2-7 of 133"
                                 << "2 / 7" << true << true;
    QTest::newRow("page 1 of 1") << qint64(1) << qint64(1) << qint64(3) << "Showing 1-1 of 3"
                                 << "1 / 1" << false << false;
    QTest::newRow("last page") << qint64(7) << qint64(7) << qint64(133) << "Showing 7-7 of 133"
                               << "7 / 7" << true << false;
}

void TestTicketViewScreen::footerFollowsThePage()
{
    QFETCH(qint64, current);
    QFETCH(qint64, last);
    QFETCH(qint64, total);
    // Must come before open(), which loads the first page; the numbers in the footer come from
    // this answer, although the same three rows are sent each time.
    scriptPage(threeTickets, current, last, total);
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    ListFrame *list = screen->list();
    QVERIFY(list->footer()->isVisible());
    QTEST(list->footer()->text(), "footer");
    QTEST(list->footerRow()->pageLabel()->text(), "pageOfLast");
    QTEST(list->previousButton()->isEnabled(), "previous");
    QTEST(list->nextButton()->isEnabled(), "next");
    // The desktop's pull-to-refresh.
    QVERIFY(list->footerRow()->refreshButton()->isEnabled());
}

// Checks one set of tickets in both layouts, first as table rows at the default width, then as
// cards after narrowing the window, since the two format the same fields differently.
void TestTicketViewScreen::rowsAndCardsShowTheTickets()
{
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    GenericTableWidget *table = screen->list()->table();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->columnTitles().size(), 9);
    QCOMPARE(table->columnTitles().last(), QStringLiteral("Actions"));
    const QVariantList first = table->shownRow(0);
    // Column 0 holds whole days since creation. The first ticket is 47 hours old at the fixed
    // moment, which gives 1 and not 2.
    QCOMPARE(first.value(0).toString(), QStringLiteral("1"));
    QCOMPARE(first.value(1).toString(), QStringLiteral("TK-1001"));
    QCOMPARE(first.value(3).toString(), QStringLiteral("OPEN"));
    QCOMPARE(first.value(4).toString(), QStringLiteral("hardware"));
    // This ticket carries its priority as the number 2, the second one as the text "3". Both have
    // to find their name in the map keyed by text.
    QCOMPARE(first.value(5).toString(), QStringLiteral("urgent"));
    // The first ticket has five owners, the employee and four team members, but the table cell
    // stops at tableOwners avatars. The card further down shows all five.
    QCOMPARE(GenericTableWidget::cellWidget(first.value(6))->findChildren<AnimatedAvatar *>().size(),
             TicketListParts::tableOwners);
    QCOMPARE(table->shownRow(1).value(5).toString(), QStringLiteral("High"));
    // Created on 2 May at 15:05, so 23 hours before now: less than one full day counts as 0.
    QCOMPARE(table->shownRow(1).value(0).toString(), QStringLiteral("0"));
    // No owners: an empty text; an unknown priority: empty.
    QCOMPARE(table->shownRow(2).value(6).toString(), QString());
    QCOMPARE(table->shownRow(2).value(5).toString(), QString());
    QCOMPARE(screen->getNameById(QStringLiteral("3")), QStringLiteral("High"));
    QCOMPARE(screen->getNameById(QStringLiteral("9")), QString());

    // The cards: every owner, capitalised status and priority, the days.
    _window->resize(700, 800);
    // 700 lies below the width at which the table starts, so the same loaded page is laid out
    // again as cards.
    _navigator->resize(700, 800);
    QTRY_VERIFY(!screen->list()->showsTable());
    // Cards of an earlier layout go on a later turn; the new ones show on one.
    const auto shownCards = [screen] {
        QList<TicketListParts::TicketCard *> cards;
        for (auto *card : screen->list()->cards()->findChildren<TicketListParts::TicketCard *>()) {
            if (card->isVisibleTo(screen->list()))
                cards.append(card);
        }
        return cards;
    };
    QTRY_COMPARE(shownCards().size(), 3);
    const QList<TicketListParts::TicketCard *> cards = shownCards();
    TicketListParts::TicketCard *card = cards.front();
    QCOMPARE(card->findChildren<AnimatedAvatar *>().size(), 5);
    // The same status "open" reads "OPEN" in the table and "Open" on the card.
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("statusChip"))->text(), QStringLiteral("Open"));
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("priorityChip"))->text(), QStringLiteral("Urgent"));
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("daysOpen"))->text(), QStringLiteral("1 Days"));
    QCOMPARE(card->height(), TicketListParts::cardHeight);
    // The first two tickets differ in status and priority, and their cards must not look alike.
    QVERIFY(card->styleSheet() != cards.at(1)->styleSheet());

    // A tap on a card opens its ticket.
    click(cards.at(1));
    auto *details = qobject_cast<TicketDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    QCOMPARE(Json::integer(details->ticket(), "id"), 12);
}

// Two groups of failure. A reply with an error status, 500 or 429, puts the whole screen into its
// busy state; a lost connection or a body that is not a JSON object just leaves the names empty
// and the list in place.
void TestTicketViewScreen::priorityLookupOutcomes_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("busy");
    QTest::newRow("status 500") << faultyAnswer(Fault::ServerError) << true;
    QTest::newRow("status 429") << ScriptedAnswer::jsonText(429, R"({"message":"Too Many Attempts."})") << true;
    QTest::newRow("connection reset") << faultyAnswer(Fault::NoConnection) << false;
    QTest::newRow("not JSON") << faultyAnswer(Fault::NotJson) << false;
    QTest::newRow("not an object") << ScriptedAnswer::jsonText(200, R"(["High"])") << false;
}

void TestTicketViewScreen::priorityLookupOutcomes()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, busy);
    // Start with no names at all, then ask again once the page is shown.
    _api.server->script("GET", priorityPath, faultyAnswer(Fault::NoConnection));
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    QVERIFY(!screen->showsBusy());
    // Scripted after open(), so the failure under test hits the second look-up, on a screen that
    // already shows its list without being busy.
    _api.server->script("GET", priorityPath, answer);
    // Starts recording here so that messages from the opening look-up, which failed too, are not
    // counted.
    ConsoleRecorder console;
    run(screen->fetchPriorityTicket());

    QCOMPARE(screen->showsBusy(), busy);
    // The failed priority look-up also marks the loader as failed, although the page of tickets
    // itself had loaded.
    QCOMPARE(screen->loader().error(), busy);
    QCOMPARE(console.containsText(QStringLiteral("Failed to load priorities")), busy);
    if (busy) {
        const QStringList texts = visibleTexts(screen);
        QVERIFY(texts.contains(QStringLiteral("Sorry, The server is busy")));
        QVERIFY(texts.contains(QStringLiteral("Please try again later few minutes.")));
        QVERIFY(texts.contains(QStringLiteral("Back to Dashboard")));
        QVERIFY(!screen->appBar()->isVisible());
        QVERIFY(!screen->filterBar()->isVisible());
        QVERIFY(!screen->list()->isVisible());
        // The next page that loads brings the list back.
        run(screen->loader().refreshData());
        QVERIFY(!screen->showsBusy());
    } else {
        // No earlier names can hide a wrong result here, because the look-ups during open() failed
        // as well.
        QVERIFY(screen->priorityMap().empty());
        QVERIFY(screen->list()->showsTable());
        QCOMPARE(screen->list()->table()->shownRow(0).value(5).toString(), QString());
        QVERIFY(screen->appBar()->isVisible());
    }
}

// With no rows scripted the total becomes 0, and the panel replaces the table.
void TestTicketViewScreen::emptyPageShowsTheEmptyPanel()
{
    scriptPage("[]");
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    QVERIFY(screen->list()->showsEmptyPanel());
    auto *panel = screen->list()->findChild<MessageNoDataScreen *>();
    QVERIFY(panel);
    QCOMPARE(panel->sentence(), QStringLiteral("You have no tickets yet."));
    QCOMPARE(panel->getStartedLabel()->text(), QStringLiteral("Get started now"));
    QCOMPARE(panel->createButton()->text(), QStringLiteral("NEW TICKETS"));
    // There is nothing to search, so the box is missing, but the filter editor stays within reach.
    QVERIFY(!screen->filterBar()->searchBox());
    QVERIFY(screen->filterBar()->editorButton()->isVisible());
    // The page numbers are still 1 and 1, so the footer reads "1-1" even though the total is 0.
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 1-1 of 0"));

    // Its button opens the new-ticket form.
    click(panel->createButton());
    QTRY_VERIFY(qobject_cast<TicketCreateScreen *>(_navigator->top()));
}

// After sorting, the row on screen and the row in the loaded page have different positions. VPN
// down is shown at 0 but loaded at 1; opening by the shown position without mapping it back would
// give Printer jam.
void TestTicketViewScreen::rowTapAfterSortingOpensThatRow()
{
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    GenericTableWidget *table = screen->list()->table();
    // Subject descending: VPN down, Printer jam, Access badge.
    tapTable(table, table->headerCellRect(2).center());
    // The first tap on the header sorts ascending, the second turns the order round.
    tapTable(table, table->headerCellRect(2).center());
    QCOMPARE(table->shownRow(0).value(2).toString(), QStringLiteral("VPN down"));

    tapTable(table, table->cellRect(0, 2).center());
    auto *details = qobject_cast<TicketDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    const Json::Array rows = parsed(threeTickets).as_array();
    // Compares the whole ticket in written form, so the details screen must receive every field of
    // the row and not just its id.
    QCOMPARE(written(details->ticket()), written(rows.at(1)));
}

// The Edit button lies inside a row that opens the details when tapped. One click must add exactly
// one route, the form, and not the details as well.
void TestTicketViewScreen::editOpensTheEditFormOnly()
{
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    GenericTableWidget *table = screen->list()->table();
    // The ninth and last column, index 8, is "Actions"; its cell holds the button itself.
    auto *edit = qobject_cast<QAbstractButton *>(GenericTableWidget::cellWidget(table->shownRow(2).value(8)));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("Edit"));
    const int routes = _navigator->depth();
    click(edit);
    QCOMPARE(_navigator->depth(), routes + 1);
    auto *form = qobject_cast<TicketEditScreen *>(_navigator->top());
    QVERIFY(form);
    QCOMPARE(Json::integer(form->ticket(), "id"), 13);

    // Its callback reloads the current page of the list below.
    QSignalSpy redrawn(screen->pages(), &ListPageModel::stateChanged);
    // onSaved() returns the callback and the second pair of parentheses calls it. run() waits for
    // the reload, so the redraw has been recorded by the next line.
    run(form->onSaved()());
    QVERIFY(!redrawn.isEmpty());
    QVERIFY(!screen->loader().loading());
}

void TestTicketViewScreen::addButtonOpensTheCreateForm()
{
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    auto *add = screen->appBar()->findChild<QToolButton *>(QStringLiteral("add"));
    QVERIFY(add);
    click(add);
    auto *form = qobject_cast<TicketCreateScreen *>(_navigator->top());
    QVERIFY(form);
    // Closing the form refreshes the list from the server.
    const qsizetype pages = requests(fetchPath).size();
    // The number of page requests is taken before closing, because the close itself sets off the
    // reload that the next line waits for.
    _navigator->close(form);
    QTRY_VERIFY(requests(fetchPath).size() > pages);
    QTRY_VERIFY(!screen->loader().loading());
}

// Search works on the rows already loaded. The count of all requests is taken before the box opens
// and must be the same at the end, after both narrowing and restoring the list.
void TestTicketViewScreen::searchNarrowsThePageWithoutAsking()
{
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    auto *box = qobject_cast<SearchFieldWithFilter *>(screen->filterBar()->searchBox());
    QVERIFY(box);
    QCOMPARE(box->selectedFilterKey(), QStringLiteral("ticket_number"));
    QCOMPARE(box->filters().size(), 4);
    const qsizetype sent = _api.server->requests().size();

    click(box->searchButton());
    QVERIFY(screen->isSearchOpen());
    // The slot grows by animation, so the test reads the width it is heading for and need not wait
    // for it to arrive.
    QCOMPARE(screen->filterBar()->searchSlotTargetWidth(), SavedFilterBar::openSearchWidth);
    // With ticket_number selected, "tk-1" matches TK-1001 and TK-1003 whatever the case, and
    // leaves out TK-2002.
    QTest::keyClicks(box->searchField(), QStringLiteral("tk-1"));
    QCOMPARE(ids(screen->loader().visibleRows()), QStringLiteral("11,13"));
    QCOMPARE(screen->list()->table()->rowCount(), 2);

    // Pressed as soon as it stands, while the field still grows.
    box->closeButton()->click();
    QVERIFY(!screen->isSearchOpen());
    QCOMPARE(screen->filterBar()->searchSlotTargetWidth(), SavedFilterBar::closedSearchWidth);
    QCOMPARE(ids(screen->loader().visibleRows()), QStringLiteral("11,12,13"));
    QCOMPARE(screen->list()->table()->rowCount(), 3);
    QCOMPARE(_api.server->requests().size(), sent);
}

void TestTicketViewScreen::chipsOfTheSavedFilters()
{
    // Removes the answers scripted by init(), the empty list of filters among them, so that those
    // of the demo take their place.
    _api.server->clearScripts();
    _demo = std::make_unique<DemoBackend>(*_api.server);
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    QTRY_COMPARE(screen->filterBar()->chips().size(), 3);
    const QList<SavedFilterChip *> chips = screen->filterBar()->chips();
    QCOMPARE(chips.at(0)->name(), QStringLiteral("All"));
    QVERIFY(chips.at(0)->isAllRecords());
    // The chip for all records has no close button, so the delete question cannot be reached from
    // it.
    QVERIFY(!chips.at(0)->closeButton());
    QVERIFY(chips.at(0)->isActive());
    for (SavedFilterChip *chip : {chips.at(1), chips.at(2)}) {
        QVERIFY(chip->closeButton());
        QVERIFY(!chip->isActive());
    }
    // The count in its badge.
    QVERIFY(chips.at(1)->countBadge());
    QCOMPARE(chips.at(1)->countBadge()->text(), QStringLiteral("4"));
    // A chip without a count to show has no badge at all, rather than an empty one.
    QVERIFY(!chips.at(2)->countBadge());
}

void TestTicketViewScreen::pickingAChipAppliesItsFilter()
{
    _api.server->clearScripts();
    _demo = std::make_unique<DemoBackend>(*_api.server);
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    QTRY_COMPARE(screen->filterBar()->chips().size(), 3);
    // Forgets the requests of the opening, so that the first one recorded below is the first one
    // caused by the click.
    _api.server->clearRequests();

    click(screen->filterBar()->chips().at(2));
    QTRY_VERIFY(!requests(fetchPath).isEmpty());
    QTRY_VERIFY(!screen->loader().loading());
    const QList<RecordedRequest> sent = _api.server->requests();
    // The choice is stored on the server before the page is asked for; the third chip carries
    // filter id 3.
    QCOMPARE(sent.front().path, setActivePath);
    QCOMPARE(sent.front().query.queryItemValue(QStringLiteral("filter_id")), QStringLiteral("3"));
    // Compared byte by byte, so the order of the keys counts as well as the criteria, and the page
    // has to start again at 1.
    QCOMPARE(requests(fetchPath).front().body,
             QByteArray(R"({"model":"Ticket","page":1,"filters":[{"value":["open"],"attribute":"list_status"}]})"));
    // The chips are fetched anew on each try instead of being kept, since the bar may rebuild
    // them. The size check comes first and guards at(2).
    QTRY_VERIFY(screen->filterBar()->chips().size() == 3 && screen->filterBar()->chips().at(2)->isActive());
    for (const Json::Value &row : screen->loader().rows())
        QCOMPARE(Json::text(row.as_object(), "list_status"), QStringLiteral("open"));
}

void TestTicketViewScreen::deleteQuestion_data()
{
    QTest::addColumn<bool>("pickFirst"); // make "Open" the active filter first
    QTest::addColumn<QString>("button"); // "cancel" or "confirm"
    QTest::addColumn<int>("refusal");    // status of a scripted refusal; 0: the demo's answer
    QTest::addColumn<QStringList>("chipsAfter");
    QTest::newRow("cancel sends nothing") << false << "cancel" << 0 << QStringList{"All", "High priority", "Open"};
    QTest::newRow("delete an inactive one") << false << "confirm" << 0 << QStringList{"All", "High priority"};
    QTest::newRow("delete the active one") << true << "confirm" << 0 << QStringList{"All", "High priority"};
    QTest::newRow("refused") << false << "confirm" << 422 << QStringList{"All", "High priority", "Open"};
}

// One body for all four rows: optionally activate the filter, open the question from its chip,
// press a button, then compare requests, chips and messages with the row.
void TestTicketViewScreen::deleteQuestion()
{
    QFETCH(bool, pickFirst);
    QFETCH(QString, button);
    QFETCH(int, refusal);
    QFETCH(QStringList, chipsAfter);
    _api.server->clearScripts();
    _demo = std::make_unique<DemoBackend>(*_api.server);
    // Scripted after the demo is in place, so that it takes over this one path while the demo goes
    // on answering the rest.
    if (refusal)
        _api.server->script("POST", deletePath,
                            ScriptedAnswer::jsonText(refusal, R"({"message":"The filter is in use."})"));
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    QTRY_COMPARE(screen->filterBar()->chips().size(), 3);
    if (pickFirst) {
        click(screen->filterBar()->chips().at(2));
        QTRY_VERIFY(screen->filterBar()->chips().size() == 3 && screen->filterBar()->chips().at(2)->isActive());
        QTRY_VERIFY(!screen->loader().loading());
        QCOMPARE(screen->loader().selectedFilterId(), std::optional<QString>(QStringLiteral("3")));
    }
    // Drops what opening and picking have sent; the cancel case relies on this when it expects no
    // request whatever.
    _api.server->clearRequests();

    click(screen->filterBar()->chips().at(2)->closeButton());
    QWidget *dialog = _navigator->top();
    QCOMPARE(dialog->objectName(), QStringLiteral("confirmationDialog"));
    const QStringList texts = visibleTexts(dialog);
    QVERIFY(texts.contains(QStringLiteral("Delete Filter")));
    QVERIFY(texts.contains(QStringLiteral("Are you sure you want to delete \"Open\" filter?")));
    QVERIFY(texts.contains(QStringLiteral("Cancel")));
    QVERIFY(texts.contains(QStringLiteral("Delete")));
    click(dialog->findChild<QPushButton *>(button));
    // The dialog closes on the click itself, without waiting for the server's answer.
    QCOMPARE(_navigator->top(), screen);

    if (button == u"cancel") {
        // Lets pending work run first, so that a request sent on a later turn would also be
        // caught.
        settleEventLoop();
        QVERIFY(_api.server->requests().isEmpty());
    } else {
        QTRY_COMPARE(requests(deletePath).size(), 1);
        const RecordedRequest sent = requests(deletePath).front();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.query.queryItems(), (QList<QPair<QString, QString>>{{"model", "Filter"}, {"id", "3"}}));
    }
    QStringList names;
    // The lambda is called again on each try, so the names must be cleared each time. Waiting for
    // the loader as well matters when the active filter was deleted, because that reloads the
    // page.
    QTRY_VERIFY([&] {
        names.clear();
        for (SavedFilterChip *chip : screen->filterBar()->chips())
            names.append(chip->name());
        return names == chipsAfter && !screen->loader().loading();
    }());

    if (pickFirst) {
        // Back to the first page without criteria.
        QCOMPARE(screen->loader().selectedFilterId(), std::optional<QString>(QStringLiteral("0")));
        // The body has no "filters" key at all once the selection has fallen back to id 0.
        QCOMPARE(requests(fetchPath).last().body, QByteArray(R"({"model":"Ticket","page":1})"));
        QCOMPARE(screen->loader().currentPage(), 1);
    }
    // A refusal keeps the chip and tells the user in a bar on opaque red. The text names the
    // status, 422, and not the message in the server's body.
    if (refusal) {
        QTRY_COMPARE(_api.messenger->bars.size(), 1);
        const SnackBar bar = _api.messenger->bars.front();
        QCOMPARE(bar.text, QStringLiteral("Error deleting filter: the server answered with status 422"));
        QCOMPARE(bar.background, QColor::fromRgba(0xFFF44336));
    } else {
        QVERIFY(_api.messenger->bars.isEmpty());
    }
}

void TestTicketViewScreen::closingTheEditorReloadsTheSavedFilters()
{
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    const qsizetype filterReads = requests(getFilterPath).size();
    click(screen->filterBar()->editorButton());
    auto *editor = qobject_cast<TicketCreateFilterScreen *>(_navigator->top());
    QVERIFY(editor);
    // Opening the editor must not read the filters yet; this is checked before the close so that
    // the one read after it can be put down to closing.
    QCOMPARE(requests(getFilterPath).size(), filterReads);
    _navigator->close(editor);
    QTRY_COMPARE(requests(getFilterPath).size(), filterReads + 1);
    QTRY_VERIFY(!screen->loader().loading());
}

// The new answers are scripted once the three rows are shown. The check reports ticket 12 as
// changed, the follow-up delivers a page holding that ticket alone, and the table has to go from
// three rows to one without the test touching the screen.
void TestTicketViewScreen::syncRedrawsFromTheCache()
{
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    QCOMPARE(screen->list()->table()->rowCount(), 3);

    _api.server->script("POST", checkPath,
                        ScriptedAnswer::jsonText(
                            200, R"({"has_changes":true,"events":[{"model":"Ticket","model_id":12,"action_type":10}],)"
                                 R"("last_sync_time":"2024-05-03T14:00:00Z"})"));
    _api.server->script(
        "POST", QStringLiteral("/api/getDataForChangedModels"),
        ScriptedAnswer::jsonText(200, R"([{"dataKey":"TicketF0P1","data":{"data":[{"id":12,"subject":"VPN back up",)"
                                      R"("list_status":"closed"}],"last_page":1,"total":1}}])"));
    // Started by hand and awaited, so the test does not depend on when the manager would sync by
    // itself. The redraw may follow on a later turn, hence the QTRY below.
    run(SyncStreamManager::instance().triggerManualSync());
    QTRY_COMPARE(screen->list()->table()->rowCount(), 1);
    QCOMPARE(screen->list()->table()->shownRow(0).value(2).toString(), QStringLiteral("VPN back up"));
    QCOMPARE(screen->list()->footer()->text(), QStringLiteral("Showing 1-1 of 1"));
}

// Guards the case where the screen is destroyed while its look-up is still waiting. The task must
// finish without using the screen.
void TestTicketViewScreen::priorityAnswerAfterCloseTouchesNothing()
{
    TicketViewScreen *screen = open();
    QVERIFY(screen);
    _api.server->script("GET", priorityPath, faultyAnswer(Fault::ServerError));
    ConsoleRecorder console;
    // Asked, then closed before the answer is read.
    QCoro::Task<> asked = screen->fetchPriorityTicket();
    delete screen;
    // Deleting the screen also takes it off the navigator's stack, leaving the plain page from
    // init().
    QCOMPARE(_navigator->depth(), 1);
    // Carries the waiting task to its end after the screen has gone; a use of the deleted screen
    // would happen in here.
    run(std::move(asked));
    // One request from opening the screen, one from the repeat inside open(), and the one made
    // here.
    QCOMPARE(requests(priorityPath).size(), 3);
    // On a living screen the same status 500 does log this text, as priorityLookupOutcomes shows,
    // so its absence proves that the answer was dropped.
    QVERIFY(!console.containsText(QStringLiteral("Failed to load priorities")));
}

// Supplies main() with the application object that widgets need. The .moc file has to be included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestTicketViewScreen)

#include "test_ticket_view_screen.moc"
