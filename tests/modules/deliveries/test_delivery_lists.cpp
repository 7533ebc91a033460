// The delivery control board and the deliveries of one type against the
// stand-in backend: their first requests and cache keys, the local filters,
// the search delay, the layouts, the refreshes from the server, the busy
// block, the rows a card cannot be made of, and one card per row whatever the ids.
#include "Api/sync_stream_manager.h"
#include "modules/deliveries/delivery_control_form_screen.h"
#include "modules/deliveries/delivery_control_view_screen.h"
#include "modules/deliveries/delivery_view_screen.h"
#include "modules/deliveries/widgets/delivery_card.h"
#include "modules/login/cubit/login_cubit.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "support/api_fixture.h"
#include "support/fake_timer_source.h"
#include "support/list_routes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

const QString fetchRoute = QStringLiteral("/api/fetchData");

// Builds the answer of the fetch route in the server's paging shape. A negative total stands for
// "count the rows", so page(rows) with five rows reports a total of 5, while a test may pass
// figures that do not fit the rows, as the footer test does with 93.
ScriptedAnswer page(const Json::Array &rows, int current = 1, int last = 1, qint64 total = -1)
{
    return ScriptedAnswer::json(200, Json::Object{{"data", rows},
                                                  {"current_page", current},
                                                  {"last_page", last},
                                                  {"total", total < 0 ? std::int64_t(rows.size()) : total}});
}

Json::Array rows(const char *text)
{
    return parsed(text).as_array();
}

// Each row is there for a filter. Row 3 has a parent, so it is an occurrence and stays off the
// board although its state and type would match. Row 5 has "ready" in small letters, which the
// active tab does not take. Rows 1 and 2 mark recurrence as 1 and as true. Without filters the
// board shows 1, 2, 4 and 5, so changing a row here shifts the expected ids of many tests.
const char *boardRows = R"([
  {"id":1,"receiver_name":"Ada","state_delivery":"Ready","type_delivery":"express","is_recurring":1,"delivery_code":"C-1"},
  {"id":2,"receiver_name":"Bo","state_delivery":"Scheduled","type_delivery":"Standard","is_recurring":true,"receiver_phone":"4165550123"},
  {"id":3,"receiver_name":"Cy","state_delivery":"ready","type_delivery":"EXPRESS","parent_delivery_id":3},
  {"id":4,"receiver_name":"Di","state_delivery":"Delivered","type_delivery":"Scheduled","receiver_address":"55 Bay St"},
  {"id":5,"receiver_name":"Ed","state_delivery":"ready","type_delivery":"Standard"}
])";

// Reads the id with at(), so each row passed in must have one. The test that includes an empty row
// compares cards and names instead.
QStringList idsOf(const QList<Json::Object> &shown)
{
    QStringList ids;
    for (const Json::Object &row : shown)
        ids.append(QString::fromStdString(Json::mapText(row.at("id"))));
    return ids;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and init and cleanup go round
// each data row as well as each plain test. A slot ending in _data is not a test itself but fills
// the table for the slot of the same name.
class TestDeliveryLists : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void boardStartsWithPageOne();
    void boardFilters_data();
    void boardFilters();
    void boardFooterKeepsTheServersFigures();
    void boardAllOccurrencesShowsTheEmptyPanel();
    void boardSearchWaitsForThePause();
    void boardSearchKeys_data();
    void boardSearchKeys();
    void boardSheetWritesAtOnceAndPassesLater();
    void boardColumns_data();
    void boardColumns();
    void boardRefreshAndAddReadTheServer();
    void boardFailedLoadShowsTheBusyBlock();
    void boardLongPressOpensQuickActions();
    void boardLeavesOutUnreadableRows();
    void boardKeepsCardsById();
    void oneCardPerRowWhateverTheIds_data();
    void oneCardPerRowWhateverTheIds();

    void typeListStartsWithItsType();
    void typeStatus_data();
    void typeStatus();
    void typeDates_data();
    void typeDates();
    void typeSearchPhoneAsTyped();
    void typeChipsAndClearAll();
    void typeSheetDraft();
    void typeCustomRangeDismissed();
    void typeFailedLoadShowsTheBusyBlock();
    void typeAddReturnReadsTheServer();

private:
    DeliveryControlViewScreen *openBoard(const Json::Array &shown, int width = 1280);
    DeliveryViewScreen *openList(const Json::Array &shown, const QString &type = QStringLiteral("parcel"));
    // The board and the list of one type post to the same route, so only the model and
    // delivery_type in the body tell their requests apart.
    QList<RecordedRequest> fetches() const { return _api.server->requestsTo(fetchRoute); }

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    // Not owned here: the navigator is a child of the window and is deleted with it.
    Navigator *_navigator = nullptr;
    // One clock serves the whole run and init does not set it back, so tests must advance from
    // now() and not to fixed times.
    FakeTimerSource _timers;
};

// The order matters: the log folder lies under the home that setUp() makes, and the answers needed
// when a list starts are scripted before a test opens a screen.
void TestDeliveryLists::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    Navigator::setNavigatorKey(_navigator);
}

// Takes things down in the reverse direction. The navigator key is cleared first so that it does
// not point at a navigator deleted with the window. The event loop is then settled while the
// stream manager and the backend still exist, because deferred deletions and late events of the
// screens may run there.
void TestDeliveryLists::cleanup()
{
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    LoginCubit::setCandidatesForTesting(std::nullopt);
    AppSession::instance().resetForTesting();
    _api.tearDown();
}

// Scripts the rows as page 1 of 1, opens the board at the given width and waits for the load to
// end, either well or with the busy block. The fake clock goes into the board, so its search delay
// passes only when a test advances the clock.
DeliveryControlViewScreen *TestDeliveryLists::openBoard(const Json::Array &shown, int width)
{
    _api.server->script("POST", fetchRoute, page(shown));
    _window->resize(width, 900);
    _navigator->resize(width, 900);
    _window->show();
    auto *board = new DeliveryControlViewScreen(nullptr, &_timers);
    _navigator->open(board);
    // QVERIFY leaves with a bare return and cannot be used in a function that returns a value. A
    // timeout therefore only warns, and the caller's own checks have to fail.
    if (!QTest::qWaitFor([board] { return !board->dataFetcher().loading() || board->showsServerBusy(); }, 5000))
        qWarning("the board did not load");
    // Gives events queued at the end of the load a chance to run before the test looks at the
    // screen.
    QTest::qWait(20);
    return board;
}

// The same steps as openBoard for the list of one type, at a fixed width. The list takes no timer
// source, and its search tests need none, since the rows follow the typed text at once. The second
// argument is the type in capitals, so "parcel" opens with "PARCEL".
DeliveryViewScreen *TestDeliveryLists::openList(const Json::Array &shown, const QString &type)
{
    _api.server->script("POST", fetchRoute, page(shown));
    _window->resize(900, 900);
    _navigator->resize(900, 900);
    _window->show();
    auto *list = new DeliveryViewScreen(type, type.toUpper());
    _navigator->open(list);
    if (!QTest::qWaitFor([list] { return !list->dataFetcher().loading() || list->showsServerBusy(); }, 5000))
        qWarning("the list did not load");
    QTest::qWait(20);
    return list;
}

// Checks the whole trail of a first opening: one filter request, one fetch for page 1, the page
// stored under its key, and that same key listed with a null lastUpdated because the page has just
// been registered.
void TestDeliveryLists::boardStartsWithPageOne()
{
    DeliveryControlViewScreen *board = openBoard(rows(boardRows));
    const QList<RecordedRequest> filters = _api.server->requestsTo(QStringLiteral("/api/getFilter"));
    QCOMPARE(filters.size(), 1);
    // The raw literal holds the JSON text as written, where a backslash is escaped, so its two
    // backslashes stand for one in the value.
    QCOMPARE(written(*filters.first().json()), QStringLiteral(R"({"filter_model":"App\\Models\\DeliveryControl"})"));
    QCOMPARE(fetches().size(), 1);
    QCOMPARE(written(*fetches().first().json()), QStringLiteral(R"({"model":"DeliveryControl","page":1})"));
    QVERIFY(_api.stored(QStringLiteral("DeliveryControlF0P1")).is_object());
    QCOMPARE(written(_api.stored(QStringLiteral("listModules"))),
             QStringLiteral(R"([{"dataKey":"DeliveryControlF0P1","lastUpdated":null}])"));
    QCOMPARE(AppSession::instance().currentPage(), QStringLiteral("deliveryControl"));
    // Occurrences never show on the board.
    QCOMPARE(idsOf(board->shownRows()), (QStringList{"1", "2", "4", "5"}));
}

void TestDeliveryLists::boardFilters_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("recurring: 1 and true") << "recurring"
                                           << "all" << QStringList{"1", "2"};
    // Only "Ready" and "Scheduled" in just this spelling count as active, which gives rows 1 and
    // 2. Row 5 with "ready" is left out.
    QTest::newRow("active: exact texts") << "active"
                                         << "all" << QStringList{"1", "2"};
    QTest::newRow("completed") << "completed"
                               << "all" << QStringList{"4"};
    // "Express" finds "express" in row 1. Row 3 has "EXPRESS" and would match too, but occurrences
    // are dropped whatever the filter.
    QTest::newRow("type in any case") << "all"
                                      << "Express" << QStringList{"1"};
    // Both filters must hold: the active tab leaves 1 and 2, and "Standard" keeps 2 of these. Row
    // 5 is "Standard" too but fails the tab.
    QTest::newRow("tab and type") << "active"
                                  << "Standard" << QStringList{"2"};
}

void TestDeliveryLists::boardFilters()
{
    QFETCH(QString, tab);
    QFETCH(QString, type);
    QFETCH(QStringList, ids);
    DeliveryControlViewScreen *board = openBoard(rows(boardRows));
    board->setStatusTab(tab);
    board->setTypeFilter(type);
    // One pass after both setters, so the rows answer to the two choices together.
    board->_applyFilters();
    QCOMPARE(idsOf(board->shownRows()), ids);
    // The count line must give the filtered number, such as "Deliveries - 1" for the completed
    // tab, and there must be just as many cards.
    QVERIFY(board->countLine()->text().endsWith(QStringLiteral(" - ") + QString::number(ids.size())));
    QCOMPARE(board->shownCards().size(), ids.size());
}

// Opened by hand, since openBoard would script a plain one-page answer. The footer repeats
// current_page, last_page and total as sent, so 2, 5 and 93 become "Showing 2-5 of 93". A local
// filter changes the count line but must leave these figures alone.
void TestDeliveryLists::boardFooterKeepsTheServersFigures()
{
    _api.server->script("POST", fetchRoute, page(rows(boardRows), 2, 5, 93));
    DeliveryControlViewScreen *board = new DeliveryControlViewScreen(nullptr, &_timers);
    _window->resize(1280, 900);
    _navigator->resize(1280, 900);
    _window->show();
    _navigator->open(board);
    QTRY_VERIFY(!board->dataFetcher().loading());
    QCOMPARE(board->footer()->label()->text(), QStringLiteral("Showing 2-5 of 93"));
    board->setStatusTab(QStringLiteral("completed"));
    board->_applyFilters();
    QCOMPARE(board->countLine()->text(), QStringLiteral("Deliveries - 1"));
    QCOMPARE(board->footer()->label()->text(), QStringLiteral("Showing 2-5 of 93"));
}

// The server did send two rows, but both have a parent. The empty panel therefore has to go by the
// rows left after filtering and not by the rows received.
void TestDeliveryLists::boardAllOccurrencesShowsTheEmptyPanel()
{
    DeliveryControlViewScreen *board =
        openBoard(rows(R"([{"id":8,"parent_delivery_id":1},{"id":9,"parent_delivery_id":1}])"));
    QVERIFY(board->showsEmptyPanel());
    QVERIFY(board->shownRows().isEmpty());
}

// Keys come at 0, 100 and 200 ms after the start, and each one begins the 300 ms wait again. The
// pass is thus due at 200 + 300 = 500 ms: none at 499, exactly one at 500.
void TestDeliveryLists::boardSearchWaitsForThePause()
{
    DeliveryControlViewScreen *board = openBoard(rows(boardRows));
    const int before = board->passes();
    const auto start = _timers.now();
    for (const char *typed : {"a", "ad", "ada"}) {
        board->searchField()->setText(QString::fromLatin1(typed));
        _timers.advanceTo(_timers.now() + 100ms);
    }
    // The clock now stands at 300 ms. A wait that ran on from the first key would already have
    // made a pass here.
    QCOMPARE(board->passes(), before);
    _timers.advanceTo(start + 200ms + 299ms);
    QCOMPARE(board->passes(), before);
    _timers.advanceTo(start + 200ms + 300ms);
    QCOMPARE(board->passes(), before + 1);
    QCOMPARE(idsOf(board->shownRows()), QStringList{"1"});
    QVERIFY(board->clearButton()->isVisibleTo(board));
    // Clearing does not wait: the pass is counted and all four rows are back without the clock
    // being moved.
    board->clearButton()->click();
    QCOMPARE(board->passes(), before + 2);
    QCOMPARE(board->shownRows().size(), 4);
}

// Each text can match through one field only: "555012" lies inside the phone 4165550123 of row 2,
// "c-1" is the code of row 1, and "BAY" is part of the address of row 4. Letters match in any
// case.
void TestDeliveryLists::boardSearchKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("name in another case") << "ADA" << QStringList{"1"};
    QTest::newRow("phone") << "555012" << QStringList{"2"};
    QTest::newRow("code") << "c-1" << QStringList{"1"};
    QTest::newRow("address") << "BAY" << QStringList{"4"};
}

void TestDeliveryLists::boardSearchKeys()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, ids);
    DeliveryControlViewScreen *board = openBoard(rows(boardRows));
    board->searchField()->setText(typed);
    // Moves the clock by the full search delay; without this the rows would still be the
    // unfiltered ones.
    _timers.advanceTo(_timers.now() + 300ms);
    QCOMPARE(idsOf(board->shownRows()), ids);
}

// The sheet of the board has no confirm step. A click in it changes the status tab at once, while
// the rows wait for the next pass. The list of one type works the other way, with a draft that is
// applied on confirming.
void TestDeliveryLists::boardSheetWritesAtOnceAndPassesLater()
{
    DeliveryControlViewScreen *board = openBoard(rows(boardRows));
    board->filterButton()->click();
    QTRY_COMPARE(_navigator->top()->objectName(), QStringLiteral("boardFilterSheet"));
    QWidget *sheet = _navigator->top();
    QTRY_VERIFY(sheet->findChild<QPushButton *>(QStringLiteral("status_completed")));
    sheet->findChild<QPushButton *>(QStringLiteral("status_completed"))->click();
    QCOMPARE(board->statusTab(), QStringLiteral("completed"));
    sheet->findChild<QToolButton *>(QStringLiteral("closeFilterSheet"))->click();
    QTRY_VERIFY(_navigator->top() == board);
    // isVisibleTo asks whether the widget would show if the board did, so the check does not
    // depend on the state of the window.
    QVERIFY(board->filterDot()->isVisibleTo(board));
    QVERIFY(board->filterChip()->isVisibleTo(board));
    // Still the four unfiltered rows: the dot and the chip already tell of the new choice, but
    // closing the sheet makes no pass.
    QCOMPARE(board->shownRows().size(), 4);
    // The next pass applies it.
    board->_applyFilters();
    QCOMPARE(idsOf(board->shownRows()), QStringList{"4"});
    // Clicking the chip resets the tab and also makes the pass itself, so the rows return without
    // a call to _applyFilters. The cast is unchecked and relies on the chip being a QToolButton.
    static_cast<QToolButton *>(board->filterChip())->click();
    QCOMPARE(board->statusTab(), QStringLiteral("all"));
    QCOMPARE(board->shownRows().size(), 4);
    QVERIFY(!board->filterDot()->isVisibleTo(board));
}

// The widths sit on the edges of the steps: 599 is the last width with one column, 600 the first
// of these with two, and 900 gives three.
void TestDeliveryLists::boardColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("599") << 599 << 1;
    QTest::newRow("600") << 600 << 2;
    QTest::newRow("900") << 900 << 3;
}

void TestDeliveryLists::boardColumns()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(DeliveryControlViewScreen::columnsFor(width), columns);
    // The list area of a window that wide lays them so.
    DeliveryControlViewScreen *board = openBoard(rows(boardRows), width + 32 + 2);
    // The expected number comes from the real width of the viewport and not from the data row, so
    // the check holds even when margins or a scroll bar take some of the width. It is retried
    // because the layout may settle after the window is shown.
    QTRY_COMPARE(board->shownColumns(), DeliveryControlViewScreen::columnsFor(board->listArea()->viewport()->width()));
}

// Two ways back to the server, the refresh button and the return from the add form. Both must ask
// for page 1 again although that page is already stored.
void TestDeliveryLists::boardRefreshAndAddReadTheServer()
{
    DeliveryControlViewScreen *board = openBoard(rows(boardRows));
    QCOMPARE(fetches().size(), 1);
    Json::Array more = rows(boardRows);
    // The new row has no parent, so the shown rows go from four to five. That number can only come
    // from the second answer.
    more.push_back(Json::Object{{"id", 6}, {"receiver_name", "Fay"}});
    _api.server->script("POST", fetchRoute, page(more));
    board->footer()->refreshButton()->click();
    QTRY_COMPARE(board->shownRows().size(), 5);
    QVERIFY(fetches().size() >= 2);
    QCOMPARE(written(*fetches().last().json()), QStringLiteral(R"({"model":"DeliveryControl","page":1})"));

    // The form closes before its look-ups answer.
    const QString lookups = QStringLiteral("/api/getAllListDeliveryForm");
    // The answer is held back for 300 ms so that the form can be closed while its request is still
    // open.
    _api.server->script(
        "POST", lookups,
        ScriptedAnswer::jsonText(200, R"({"data":{"types":{"Express":"Express"},"states":{"New":"New"}}})")
            .after(300ms));
    auto *add = board->appBar()->findChild<QToolButton *>(QStringLiteral("add"));
    QVERIFY(add);
    const qsizetype before = fetches().size();
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_VERIFY(_navigator->top() != board);
    // Waits until the request has reached the server. Closing the form earlier could mean that
    // there is no late answer to test.
    QTRY_COMPARE(_api.server->requestsTo(lookups).size(), 1);
    _navigator->close(_navigator->top());
    QTRY_VERIFY(fetches().size() > before);
    QCOMPARE(written(*fetches().last().json()), QStringLiteral(R"({"model":"DeliveryControl","page":1})"));
    // Its late answer is not written into the closed form (LeakSanitizer saw that).
    QTest::qWait(500);
    QCOMPARE(_navigator->top(), board);
}

// Opened by hand because openBoard scripts a good answer. A broken connection must show the busy
// block and not the empty panel, which would tell the user that there are no deliveries.
void TestDeliveryLists::boardFailedLoadShowsTheBusyBlock()
{
    _api.server->script("POST", fetchRoute, ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    _window->resize(1280, 900);
    _navigator->resize(1280, 900);
    _window->show();
    auto *board = new DeliveryControlViewScreen(nullptr, &_timers);
    _navigator->open(board);
    QTRY_VERIFY(board->showsServerBusy());
    QVERIFY(!board->showsEmptyPanel());
}

void TestDeliveryLists::boardLongPressOpensQuickActions()
{
    DeliveryControlViewScreen *board = openBoard(rows(boardRows));
    DeliveryCard *card = board->card(QStringLiteral("1"));
    QVERIFY(card);
    // Press and release are sent apart: the button stays down until the sheet has opened. The fake
    // clock is not moved here, so the hold runs in real time and the check is retried until the
    // sheet is on top.
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_COMPARE(_navigator->top()->objectName(), QStringLiteral("quickActionsSheet"));
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(20, 20));
    _navigator->close(_navigator->top());
    QTRY_VERIFY(_navigator->top() == board);
}

// The date "soon" and the state "ten" cannot be read, so rows 2 and 3 get no card. One bad row
// must not take its neighbours with it, so cards 1 and 4 remain.
void TestDeliveryLists::boardLeavesOutUnreadableRows()
{
    DeliveryControlViewScreen *board = openBoard(rows(R"([{"id":1,"receiver_name":"Ada"},
        {"id":2,"delivered_date":"soon"},{"id":3,"recurring_state":"ten"},{"id":4,"receiver_name":"Di"}])"));
    QStringList shown;
    for (DeliveryCard *card : board->shownCards())
        shown.append(card->key());
    QCOMPARE(shown, (QStringList{"1", "4"}));
}

// Compares pointers: a card whose row survives a pass must be the same widget as before, and not a
// new one with the same content.
void TestDeliveryLists::boardKeepsCardsById()
{
    DeliveryControlViewScreen *board = openBoard(rows(boardRows));
    DeliveryCard *first = board->card(QStringLiteral("1"));
    QVERIFY(first);
    board->setStatusTab(QStringLiteral("recurring"));
    board->_applyFilters();
    QCOMPARE(board->card(QStringLiteral("1")), first);
    QCOMPARE(board->shownCards().size(), 2);
    QCOMPARE(board->shownCards().front(), first);
}

void TestDeliveryLists::oneCardPerRowWhateverTheIds_data()
{
    QTest::addColumn<bool>("board");
    QTest::newRow("control board") << true;
    QTest::newRow("deliveries of one type") << false;
}

// Two rows share the id 1 and the third has none, so a card cannot be found by its id alone. Each
// row must still get its own card, and drawing again must give the same widgets in the same order.
void TestDeliveryLists::oneCardPerRowWhateverTheIds()
{
    QFETCH(bool, board);
    const Json::Array shown = rows(R"([{"id":1,"receiver_name":"Ada"},{"id":1,"receiver_name":"Bo"},{}])");
    QWidget *screen = nullptr;
    // The two screens share the rest of the test through these functions, as their filter calls
    // have different names.
    std::function<void()> redraw;
    std::function<QList<DeliveryCard *>()> cards;
    if (board) {
        DeliveryControlViewScreen *opened = openBoard(shown);
        screen = opened;
        redraw = [opened] { opened->_applyFilters(); };
        cards = [opened] { return opened->shownCards(); };
    } else {
        DeliveryViewScreen *opened = openList(shown);
        screen = opened;
        redraw = [opened] { opened->applyFilters(); };
        cards = [opened] { return opened->shownCards(); };
    }
    const QList<DeliveryCard *> first = cards();
    QCOMPARE(first.size(), 3);
    for (int draw = 0; draw < 2; ++draw) {
        redraw();
        // Lets pending deletions run, so that a card dropped by the redraw is really gone before
        // the count at the end.
        settleEventLoop();
        QCOMPARE(cards(), first);
    }
    QStringList names;
    for (DeliveryCard *card : first)
        names.append(Json::text(card->deliveryMap(), "receiver_name"));
    QCOMPARE(names, (QStringList{"Ada", "Bo", QString()}));
    // Nothing left behind outside the layout.
    QCOMPARE(screen->findChildren<DeliveryCard *>().size(), 3);
}

// Differs from the board in two ways. The type goes into the request and into the cache key, which
// keeps the pages of different types apart. Occurrences are shown too, as cards that are not
// masters.
void TestDeliveryLists::typeListStartsWithItsType()
{
    DeliveryViewScreen *list = openList(rows(R"([{"id":1,"receiver_name":"Ada"},{"id":2,"parent_delivery_id":1}])"));
    QCOMPARE(fetches().size(), 1);
    QCOMPARE(written(*fetches().first().json()),
             QStringLiteral(R"({"model":"Delivery","page":1,"delivery_type":"parcel"})"));
    QVERIFY(_api.stored(QStringLiteral("DeliveryF0P1Dparcel")).is_object());
    QCOMPARE(AppSession::instance().currentPage(), QStringLiteral("PARCELDelivery"));
    const QList<DeliveryCard *> cards = list->shownCards();
    QCOMPARE(cards.size(), 2);
    QVERIFY(cards[0]->isMaster());
    QVERIFY(!cards[1]->isMaster());
}

// The status is looked for inside the text and in any case. "Cancelled" also takes the spelling
// with one l, so "CANCELLED-late" and "Canceled" both pass, and "Ready" is found in "Already
// ready". Row 6 has no state and matches none of the three.
void TestDeliveryLists::typeStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("Cancelled: both spellings") << "Cancelled" << QStringList{"1", "2", "3"};
    QTest::newRow("Ready: containment") << "Ready" << QStringList{"4"};
    QTest::newRow("In Transit") << "In Transit" << QStringList{"5"};
}

void TestDeliveryLists::typeStatus()
{
    QFETCH(QString, status);
    QFETCH(QStringList, ids);
    const QList<Json::Object> all{
        parsed(R"({"id":1,"state_delivery":"cancelled"})").as_object(),
        parsed(R"({"id":2,"state_delivery":"CANCELLED-late"})").as_object(),
        parsed(R"({"id":3,"state_delivery":"Canceled"})").as_object(),
        parsed(R"({"id":4,"state_delivery":"Already ready"})").as_object(),
        parsed(R"({"id":5,"state_delivery":"In Transit"})").as_object(),
        parsed(R"({"id":6})").as_object(),
    };
    DeliveryViewScreen::Filters filters;
    filters.status = status;
    // The filter is static and gets the rows and the time as arguments, so no screen has to be
    // opened.
    QCOMPARE(idsOf(DeliveryViewScreen::filtered(all, filters, QString(), QDateTime::currentDateTime())), ids);
}

// The dates are judged from Wednesday 11 June 2025, 15:00 local time. This week runs from Monday
// the 9th to the end of Sunday the 15th, and next week begins on the 16th at 00:00.
void TestDeliveryLists::typeDates_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("kept");
    QTest::newRow("week: Monday 00:00") << "This Week"
                                        << "2025-06-09T00:00:00" << true;
    QTest::newRow("week: Sunday 23:59") << "This Week"
                                        << "2025-06-15T23:59:00" << true;
    // 16:00 is chosen to be later in the day than now. A week start counted back with the time of
    // day left in would fall on Sunday at 15:00 and let this date in; the bound has to be the
    // start of Monday.
    QTest::newRow("week: Sunday before, 16:00") << "This Week"
                                                << "2025-06-08T16:00:00" << false;
    QTest::newRow("week: next Monday 00:00") << "This Week"
                                             << "2025-06-16T00:00:00" << false;
    QTest::newRow("next week: Monday 00:00") << "Next Week"
                                             << "2025-06-16T00:00:00" << true;
    QTest::newRow("today") << "Today"
                           << "2025-06-11T23:30:00" << true;
    QTest::newRow("tomorrow") << "Tomorrow"
                              << "2025-06-12T00:10:00" << true;
    // 23:30 UTC on the 11th is the 12th in a zone east of UTC, the 11th west of
    // it.
    const QDateTime zoned = QDateTime(QDate(2025, 6, 11), QTime(23, 30), Qt::UTC).toLocalTime();
    // The expected value is worked out in the zone of the machine, so this row holds wherever the
    // tests run. An hour east of UTC the time is 00:30 on the 12th, and the row is not kept.
    QTest::newRow("today, a zoned time on its local day")
        << "Today"
        << "2025-06-11T23:30:00Z" << (zoned.date() == QDate(2025, 6, 11));
    QTest::newRow("this month") << "This Month"
                                << "2025-06-30T12:00:00" << true;
    QTest::newRow("range: first day 00:00") << "Custom Range"
                                            << "2025-01-05T00:00:00" << true;
    // Both ends of the range count as whole days, so 23:59 on the 12th is still inside.
    QTest::newRow("range: last day 23:59") << "Custom Range"
                                           << "2025-01-12T23:59:00" << true;
    QTest::newRow("range: the day before") << "Custom Range"
                                           << "2025-01-04T12:00:00" << false;
    // An empty text makes the test leave the field out of the row. A date filter drops such a row,
    // as it does one whose date cannot be read.
    QTest::newRow("no date") << "Today"
                             << "" << false;
    QTest::newRow("not a date") << "This Month"
                                << "soon" << false;
}

void TestDeliveryLists::typeDates()
{
    QFETCH(QString, option);
    QFETCH(QString, date);
    QFETCH(bool, kept);
    Json::Object row{{"id", 1}};
    if (!date.isEmpty())
        row["delivered_date"] = Json::fromQString(date);
    DeliveryViewScreen::Filters filters;
    filters.date = option;
    // Set for every option but used only by "Custom Range": the June dates pass under "Today"
    // although they lie far outside this January range.
    filters.rangeStart = QDate(2025, 1, 5);
    filters.rangeEnd = QDate(2025, 1, 12);
    const QDateTime now(QDate(2025, 6, 11), QTime(15, 0)); // a Wednesday, local time
    QCOMPARE(DeliveryViewScreen::filtered({row}, filters, QString(), now).size(), kept ? 1 : 0);
}

// The phone is compared exactly as typed, so "ABC" finds row 11 and "abc" does not, while the
// address ignores case. The digit 2 occurs only in the id 22, which shows that the id is searched
// as well. No clock is moved, because this list filters on each change.
void TestDeliveryLists::typeSearchPhoneAsTyped()
{
    DeliveryViewScreen *list = openList(rows(R"([{"id":11,"receiver_name":"Ada","receiver_phone":"+1 (416) ABC"},
        {"id":22,"receiver_name":"Bo","receiver_address":"55 Bay St"}])"));
    list->searchField()->setText(QStringLiteral("ABC"));
    QCOMPARE(idsOf(list->shownRows()), QStringList{"11"});
    list->searchField()->setText(QStringLiteral("abc"));
    QVERIFY(list->shownRows().isEmpty());
    list->searchField()->setText(QStringLiteral("BAY"));
    QCOMPARE(idsOf(list->shownRows()), QStringList{"22"});
    list->searchField()->setText(QStringLiteral("2"));
    QCOMPARE(idsOf(list->shownRows()), QStringList{"22"});
}

void TestDeliveryLists::typeChipsAndClearAll()
{
    DeliveryViewScreen *list = openList(rows(R"([{"id":1,"receiver_name":"Ada","state_delivery":"Ready"}])"));
    list->searchField()->setText(QStringLiteral("zz"));
    DeliveryViewScreen::Filters filters;
    filters.status = QStringLiteral("Ready");
    filters.receiver = QStringLiteral("Ad");
    filters.date = QStringLiteral("Custom Range");
    filters.rangeStart = QDate(2025, 1, 5);
    filters.rangeEnd = QDate(2025, 1, 12);
    list->setFilters(filters);
    // The chips come in a fixed order with "Clear All" at the end, and a custom range is shown by
    // its days and not by the name of the option.
    QCOMPARE(list->chipTexts(), (QStringList{"Status: Ready", "Date: Jan 05 - Jan 12", "Receiver: Ad", "Clear All"}));
    QCOMPARE(list->emptyText()->text(), QStringLiteral("No deliveries match your filters"));
    // "Clear All" keeps the search.
    list->chips()->findChildren<QPushButton *>().last()->click();
    QTRY_COMPARE(list->chipTexts(), QStringList());
    QCOMPARE(list->searchText(), QStringLiteral("zz"));
    QVERIFY(list->showsEmptyPanel());
    // "Clear All Filters" empties it too.
    list->clearAllFilters()->click();
    QCOMPARE(list->searchText(), QString());
    QCOMPARE(list->shownRows().size(), 1);
}

// The sheet works on a draft. Closing it throws the choice away and the status stays "All" with
// both rows shown; only the confirm button writes it to the list and filters the rows.
void TestDeliveryLists::typeSheetDraft()
{
    DeliveryViewScreen *list = openList(rows(R"([{"id":1,"state_delivery":"Ready"},{"id":2,"state_delivery":"New"}])"));
    list->_showFilterBottomSheet();
    QTRY_COMPARE(_navigator->top()->objectName(), QStringLiteral("listFilterSheet"));
    QWidget *sheet = _navigator->top();
    sheet->findChild<QPushButton *>(QStringLiteral("status_Ready"))->click();
    sheet->findChild<QToolButton *>(QStringLiteral("closeFilterSheet"))->click();
    QTRY_VERIFY(_navigator->top() == list);
    QCOMPARE(list->filters().status, QStringLiteral("All"));
    QCOMPARE(list->shownRows().size(), 2);

    list->_showFilterBottomSheet();
    QTRY_COMPARE(_navigator->top()->objectName(), QStringLiteral("listFilterSheet"));
    // The second opening is fetched again from the navigator, as the first pointer belongs to a
    // sheet that has been closed.
    sheet = _navigator->top();
    QTRY_VERIFY(sheet->findChild<QPushButton *>(QStringLiteral("status_Ready")));
    sheet->findChild<QPushButton *>(QStringLiteral("status_Ready"))->click();
    sheet->findChild<QPushButton *>(QStringLiteral("confirmFilters"))->click();
    QTRY_VERIFY(_navigator->top() == list);
    QCOMPARE(list->filters().status, QStringLiteral("Ready"));
    QCOMPARE(idsOf(list->shownRows()), QStringList{"1"});
}

void TestDeliveryLists::typeCustomRangeDismissed()
{
    DeliveryViewScreen *list = openList(rows(R"([{"id":1}])"));
    list->_showFilterBottomSheet();
    QTRY_COMPARE(_navigator->top()->objectName(), QStringLiteral("listFilterSheet"));
    QWidget *sheet = _navigator->top();
    // Looks the chip up at each call, so the check stays valid even if the sheet builds its chips
    // anew. A chip that is not found counts as unchecked, which is why each wait also asks for one
    // that is checked.
    const auto checked = [sheet](const QString &option) {
        auto *chip = sheet->findChild<QPushButton *>(QStringLiteral("date_") + option);
        return chip && chip->isChecked();
    };
    sheet->findChild<QPushButton *>(QStringLiteral("date_Custom Range"))->click();
    QTRY_COMPARE(_navigator->top()->objectName(), QStringLiteral("dateRangeDialog"));
    // The sheet under the dialog shows the choice.
    QTRY_VERIFY(checked(QStringLiteral("Custom Range")) && !checked(QStringLiteral("All")));
    // Closing the dialog without choosing days must put the option back to "All". Otherwise
    // confirming would leave a custom range with no days in the filters.
    _navigator->close(_navigator->top());
    QTRY_VERIFY(_navigator->top() == sheet);
    QTRY_VERIFY(checked(QStringLiteral("All")) && !checked(QStringLiteral("Custom Range")));
    QVERIFY(!sheet->findChild<QPushButton *>(QStringLiteral("rangeBox"))->isVisibleTo(sheet));
    sheet->findChild<QPushButton *>(QStringLiteral("confirmFilters"))->click();
    QTRY_VERIFY(_navigator->top() == list);
    QCOMPARE(list->filters().date, QStringLiteral("All"));
    QVERIFY(list->chipTexts().isEmpty());
}

void TestDeliveryLists::typeFailedLoadShowsTheBusyBlock()
{
    _api.server->script("POST", fetchRoute, ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    _window->resize(900, 900);
    _navigator->resize(900, 900);
    _window->show();
    auto *list = new DeliveryViewScreen(QStringLiteral("parcel"), QStringLiteral("PARCELS"));
    _navigator->open(list);
    QTRY_VERIFY(list->showsServerBusy());
}

// The stored page has one row and the scripted answer two, so reaching two rows proves that the
// return from the form read the server and not the cache.
void TestDeliveryLists::typeAddReturnReadsTheServer()
{
    DeliveryViewScreen *list = openList(rows(R"([{"id":1,"receiver_name":"Ada"}])"));
    QVERIFY(_api.stored(QStringLiteral("DeliveryF0P1Dparcel")).is_object());
    _api.server->script("POST", fetchRoute, page(rows(R"([{"id":1,"receiver_name":"Ada"},{"id":2}])")));
    auto *add = list->appBar()->findChild<QToolButton *>(QStringLiteral("add"));
    QVERIFY(add);
    const qsizetype before = fetches().size();
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_VERIFY(_navigator->top() != list);
    QCOMPARE(_navigator->top()->objectName(), QStringLiteral("DeliveryControlFormScreen"));
    _navigator->close(_navigator->top());
    // The cached page is not taken for the new one: page 1 comes from the server.
    QTRY_COMPARE(list->shownRows().size(), 2);
    QVERIFY(fetches().size() > before);
    QCOMPARE(written(*fetches().last().json()),
             QStringLiteral(R"({"model":"Delivery","page":1,"delivery_type":"parcel"})"));
}

// Makes a main function with a QApplication, which the widgets need. The moc file is included
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestDeliveryLists)
#include "test_delivery_lists.moc"
