// The catalogue: its two reads, paging by scrolling, the reload from the
// server and the pages after it, a failed later page, the search wait, filters, sorting, columns, panels, and the
// product card's texts and sizes.
#include "modules/marketplace/market_place_details.h"
#include "modules/marketplace/market_place_picture.h"
#include "modules/marketplace/market_place_view.h"
#include "modules/marketplace/product_card.h"
#include "platform/navigator.h"
#include "shared/local/app_logger.h"
#include "support/api_fixture.h"
#include "support/fake_timer_source.h"
#include "widgets/formFields/text_custom_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimeZone>
#include <QToolButton>

using namespace std::chrono_literals;

// Lets SortOption be a column type for addColumn and QFETCH. The macro specialises a Qt template
// and therefore has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(SortOption)

namespace {

// Products and configuration share this route. The "model" field in the body tells them apart, so
// tests that count requests may have to look at it.
const QString fetchData = QStringLiteral("/api/fetchData");
// The clock handed to the view and to the date sorting, so that rows without a readable date land
// at a repeatable moment. It is in UTC like the dates in the rows.
const QDateTime fixedNow(QDate(2026, 12, 16), QTime(10, 30), QTimeZone::utc());

// count rows with ids from first, each a product of sale amount 10.
Json::Array serviceRows(int count, int first)
{
    Json::Array rows;
    // The ids run from first to first + count - 1: serviceRows(20, 101) gives 101 to 120. Distinct
    // ranges let a test tell from the ids which page a row came from.
    for (int id = first; id < first + count; ++id)
        rows.push_back(Json::Object{{"id", id},
                                    {"booking_title", Json::fromQString(QStringLiteral("Item %1").arg(id))},
                                    {"is_product", 1},
                                    {"sale_amount", 10},
                                    {"stock_status", "in_stock"}});
    return rows;
}

// Keeps order and duplicates, so a comparison also catches a row that was appended twice or in the
// wrong place.
QList<qint64> ids(const Json::Array &rows)
{
    QList<qint64> list;
    for (const Json::Value &row : rows)
        list.append(Json::integer(row.get_object(), "id"));
    return list;
}

// The rows after filters and sorting. Tests about what was loaded use ids(model.rows) instead.
QList<qint64> shownIds(const MarketPlaceViewModel &model)
{
    return ids(model.shownRows());
}

} // namespace

class TestMarketPlaceView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsThePageAndTheConfiguration();
    void disabled_data();
    void disabled();
    void paging_data();
    void paging();
    void secondScrollDuringALoadSendsNothing();
    void refreshReadsTheFirstPageFromTheServer();
    void failedPageShowsTheErrorPanel();
    void pagesAfterARefreshComeFromTheServer();
    void refreshDropsTheAnswerOfAPageInFlight();
    void failedLaterPageKeepsTheRowsShown();
    void searchWaitsThreeSeconds();

    void filters_data();
    void filters();
    void resetAndRemovableChipsGoTogether();
    void laterPageRaisesTheHighestPrice();
    void sorting_data();
    void sorting();
    void priceOrderFollowsAppendedAndReplacedRows();
    void filterChangeRestoresTheServerOrder();
    void sortSheetMarksTheAppliedOrder();

    void columns_data();
    void columns();
    void gridFollowsTheWidth();
    void resultsText_data();
    void resultsText();

    void card_data();
    void card();
    void cardSizes_data();
    void cardSizes();
    void missingImageShowsThePlaceholder();

private:
    MarketPlaceView *open();
    bool waitLoaded();
    // Pages 1 and 2 of 20 rows each on the server; the catalogue open on page 1.
    bool openWithTwoFullPages();
    ScriptedAnswer answer(const RecordedRequest &request);

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    // Owned by _window through Qt's parent relation; it must not be used after cleanup() has reset
    // the window.
    Navigator *_navigator = nullptr;
    // Not reset between tests, so its time runs on from one to the next. Tests therefore count
    // from _timers.now() and not from zero.
    FakeTimerSource _timers;
    // Turns null by itself when the view is destroyed, which waitLoaded() checks before it touches
    // the view.
    QPointer<MarketPlaceView> _view;
    // Rows of "Service" per page, and how its pages answer.
    QHash<qint64, Json::Array> _pages;
    // Fails every page of "Service", while _failedPages fails the listed ones. The configuration
    // keeps answering in both cases.
    bool _failService = false;
    QSet<qint64> _failedPages;
    std::chrono::milliseconds _serviceDelay{0};
};

// Qt Test uses one object for all tests, so the maps and switches that steer the server have to be
// put back by hand here.
void TestMarketPlaceView::init()
{
    QVERIFY(_api.setUp());
    // The log folder lies in the fixture's home, so the fixture must be set up first.
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("id"), 42)));
    // The flag market_place opens the catalogue. disabled() overwrites this record before it opens
    // the view.
    run(HiveService::writeData(QStringLiteral("authUser"), parsed(R"({"id": 42, "market_place": true})")));
    _pages.clear();
    _failService = false;
    _failedPages.clear();
    _serviceDelay = 0ms;
    // The handler runs for each request and reads the members at that moment, so a test can change
    // pages, failures or delay between two loads.
    _api.server->route("POST", fetchData, [this](const RecordedRequest &request) { return answer(request); });
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    Navigator::setNavigatorKey(_navigator);
    // The window has no layout, so the navigator has to be resized along with it. A width of 1000
    // gives four columns.
    _window->resize(1000, 900);
    _navigator->resize(1000, 900);
    // isVisible() is true only when the ancestors are shown too, so the tests on panels and chips
    // depend on this.
    _window->show();
}

void TestMarketPlaceView::cleanup()
{
    // The global key is cleared before the window destroys the navigator, or it would point to a
    // dead widget.
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    // Lets events left by the destroyed window run while the fixture still stands.
    settleEventLoop();
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// Plays the server for both models. The configuration is answered at once and without failing, so
// a failure or a delay in a test concerns the product pages.
ScriptedAnswer TestMarketPlaceView::answer(const RecordedRequest &request)
{
    const Json::Object body = request.json()->get_object();
    if (Json::text(body, "model") == QLatin1String("MarketPlaceConfiguration"))
        return ScriptedAnswer::json(200,
                                    parsed(R"({"data": [{"id": 1, "service_configurations": [{"show_price": true}]}],
                                                   "current_page": 1, "last_page": 1, "per_page": 20, "total": 1})"));
    const qint64 page = Json::integer(body, "page");
    if (_failService || _failedPages.contains(page))
        return ScriptedAnswer::jsonText(500, R"({"message": "Server Error"})");
    // A page that was not set answers with an empty list. last_page stays 9 whatever the rows, so
    // when paging stops after a short page, the number of rows decided it and not this field.
    Json::Object answered{
        {"data", _pages.value(page)}, {"current_page", page}, {"last_page", 9}, {"per_page", 20}, {"total", 180}};
    // The delay is taken when the request is handled. Changing _serviceDelay afterwards does not
    // speed up an answer already on its way.
    return ScriptedAnswer::json(200, answered).after(_serviceDelay);
}

// Hands the view the fake timers and the fixed clock, then runs the event loop once. The load is
// still under way on return, so callers follow with waitLoaded().
MarketPlaceView *TestMarketPlaceView::open()
{
    _view = new MarketPlaceView(&_timers, [] { return fixedNow; });
    _navigator->open(_view);
    QCoreApplication::processEvents();
    return _view;
}

// Both flags must be down, since a reload and a further page are tracked apart and may end in
// either order. It returns at once when nothing is loading, so it does not prove that a load took
// place; tests count the requests for that.
bool TestMarketPlaceView::waitLoaded()
{
    return QTest::qWaitFor([this] { return _view && !_view->viewModel()->isLoading && !_view->isLoadingMore(); }, 5000);
}

// Twenty rows make a full page, which is what lets the view ask for the next one. The ids are 1 to
// 20 and 101 to 120.
bool TestMarketPlaceView::openWithTwoFullPages()
{
    _pages[1] = serviceRows(20, 1);
    _pages[2] = serviceRows(20, 101);
    open();
    return waitLoaded();
}

// ---- reads and paging ----

void TestMarketPlaceView::readsThePageAndTheConfiguration()
{
    _pages[1] = serviceRows(3, 1);
    open();
    // Checked before waiting, while the answers are still outstanding.
    QCOMPARE(_view->body(), MarketPlaceView::Body::loading);
    QVERIFY(waitLoaded());

    QStringList bodies;
    for (const RecordedRequest &request : _api.server->requestsTo(fetchData))
        bodies.append(QString::fromUtf8(request.body));
    // The two requests may arrive in either order. Sorting the texts puts the configuration first,
    // as "MarketPlaceConfiguration" comes before "Service".
    bodies.sort();
    QCOMPARE(
        bodies,
        (QStringList{
            R"({"page":1,"model":"MarketPlaceConfiguration","filters":[],"sorting":[],"search":[],"period":[]})",
            R"({"page":1,"model":"Service","filters":[{"value":[true],"attribute":"available_for_booking"}],"sorting":[],"search":[],"period":[]})"}));
    QVERIFY(!_api.stored(QStringLiteral("ServiceUserId42P1")).is_null());
    QVERIFY(!_api.stored(QStringLiteral("MarketPlaceConfigUserId42P1")).is_null());
    // Each stored page also has an entry with its key in the registry "listModules", which is
    // sorted below for the same reason.
    const Json::Value registry = _api.stored(QStringLiteral("listModules"));
    QStringList registered;
    for (const Json::Value &entry : registry.as_array())
        registered.append(Json::text(entry.as_object(), "dataKey"));
    registered.sort();
    QCOMPARE(registered, (QStringList{"MarketPlaceConfigUserId42P1", "ServiceUserId42P1"}));
    QCOMPARE(_view->body(), MarketPlaceView::Body::grid);
    QCOMPARE(int(_view->grid()->cards().size()), 3);
    // The cards are dressed by the first configuration record, which a tap hands to the details.
    QVERIFY(static_cast<ProductCard *>(_view->grid()->cards().front())->style().showPrice);
    QTest::mouseClick(_view->grid()->cards().front(), Qt::LeftButton);
    // The cast gives null when something other than the details page is on top, so it is verified
    // before use.
    auto *details = qobject_cast<MarketPlaceDetails *>(_navigator->top());
    QVERIFY(details);
    QCOMPARE(Json::integer(details->viewModel()->item(), "id"), 1);
    QCOMPARE(Json::integer(details->viewModel()->configuration(), "id"), 1);
}

void TestMarketPlaceView::disabled_data()
{
    QTest::addColumn<QString>("user");
    QTest::addRow("false") << R"({"id": 42, "market_place": false})";
    QTest::addRow("absent") << R"({"id": 42})";
    // The text "true" does not count as the flag.
    QTest::addRow("a text") << R"({"id": 42, "market_place": "true"})";
}

void TestMarketPlaceView::disabled()
{
    QFETCH(QString, user);
    // Must come before open(), since the record written by init() would enable the catalogue.
    run(HiveService::writeData(QStringLiteral("authUser"), parsed(user)));
    open();
    QVERIFY(waitLoaded());
    QCOMPARE(_view->body(), MarketPlaceView::Body::disabled);
    QVERIFY(_view->findChild<QWidget *>(QStringLiteral("disabledPanel"))->isVisible());
    QVERIFY(!_view->searchField()->isVisible());
    QVERIFY(!_view->findChild<QPushButton *>(QStringLiteral("contactSupport"))->isEnabled());
    // Neither the products nor the configuration are asked for when the catalogue is disabled.
    QVERIFY(_api.server->requestsTo(fetchData).isEmpty());
}

void TestMarketPlaceView::paging_data()
{
    QTest::addColumn<int>("firstPage");
    QTest::addColumn<bool>("asksMore");
    // Twenty rows equal per_page, the smallest count that still promises a further page. With 19
    // the list is at its end.
    QTest::addRow("20 rows") << 20 << true;
    QTest::addRow("19 rows") << 19 << false;
    QTest::addRow("no rows") << 0 << false;
}

void TestMarketPlaceView::paging()
{
    QFETCH(int, firstPage);
    QFETCH(bool, asksMore);
    _pages[1] = serviceRows(firstPage, 1);
    // Page 2 exists in all cases, so when no request goes out it is the view that held back.
    _pages[2] = serviceRows(5, 101);
    open();
    QVERIFY(waitLoaded());
    QCOMPARE(_view->viewModel()->hasMoreData, asksMore);
    _api.server->clearRequests();

    QScrollBar *bar = _view->grid()->verticalScrollBar();
    // Rounded up so that the position does not fall short of four fifths: with a maximum of 101,
    // 80.8 becomes 81. With a maximum of 0 the value does not change and no scroll is reported.
    bar->setValue(int(std::ceil(0.8 * bar->maximum())));
    _view->_loadMoreData(); // what a scroll would do where the grid does not scroll
    QVERIFY(waitLoaded());
    if (!asksMore) {
        QVERIFY(_api.server->requestsTo(fetchData).isEmpty());
        return;
    }
    // Where the scroll has already started the load, the direct call after it must be ignored, so
    // one request is right in both cases.
    QCOMPARE(_api.server->requestsTo(fetchData).size(), 1);
    QCOMPARE(Json::integer(_api.server->requestsTo(fetchData).front().json()->get_object(), "page"), 2);
    QVERIFY(!_api.stored(QStringLiteral("ServiceUserId42P2")).is_null());
    QCOMPARE(_view->viewModel()->rows.size(), std::size_t(25));
    // The four rows around the seam, at positions 18 to 21: the last two of page 1, then the first
    // two of page 2, with nothing lost or repeated.
    QCOMPARE(ids(_view->viewModel()->rows).mid(18, 4), (QList<qint64>{19, 20, 101, 102}));
    QCOMPARE(int(_view->grid()->cards().size()), 25);
}

void TestMarketPlaceView::secondScrollDuringALoadSendsNothing()
{
    QVERIFY(openWithTwoFullPages());
    _api.server->clearRequests();
    // Set after page 1 has loaded, so that page 2 stays under way long enough for the second
    // scroll to fall into it.
    _serviceDelay = 300ms;
    QScrollBar *bar = _view->grid()->verticalScrollBar();
    // Without a scroll range setValue() would change nothing and the test would prove nothing.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    // The flag is up as soon as the scroll handler returns, before the event loop runs again. This
    // is what holds back a second request.
    QVERIFY(_view->isLoadingMore());
    QVERIFY(_view->grid()->loadingCell());
    // A scroll bar reports only a changed value, so it has to leave the end before it can reach it
    // again.
    bar->setValue(0);
    bar->setValue(bar->maximum());
    QVERIFY(waitLoaded());
    QCOMPARE(_api.server->requestsTo(fetchData).size(), 1);
    // A second load would have moved this on to 3.
    QCOMPARE(_view->viewModel()->currentPage, 2);
    QVERIFY(!_view->grid()->loadingCell());
}

void TestMarketPlaceView::refreshReadsTheFirstPageFromTheServer()
{
    QVERIFY(openWithTwoFullPages());
    _view->_loadMoreData();
    QVERIFY(waitLoaded());
    QCOMPARE(_view->viewModel()->rows.size(), std::size_t(40));

    // The server's first page changed since it was stored.
    _pages[1] = serviceRows(20, 501);
    _api.server->clearRequests();
    QTest::mouseClick(_view->refreshButton(), Qt::LeftButton);
    QVERIFY(waitLoaded());
    QList<qint64> pages;
    // The configuration uses the same route and is left out here. The list of pages shows that the
    // reload asks for page 1 alone, though two pages had been loaded.
    for (const RecordedRequest &request : _api.server->requestsTo(fetchData)) {
        if (Json::text(request.json()->get_object(), "model") == QLatin1String("Service"))
            pages.append(Json::integer(request.json()->get_object(), "page"));
    }
    QCOMPARE(pages, QList<qint64>{1});
    QCOMPARE(_view->viewModel()->currentPage, 1);
    QCOMPARE(_view->viewModel()->rows.size(), std::size_t(20));
    // The stored copy of page 1 starts with id 1, so 501 can only have come from the server.
    QCOMPARE(ids(_view->viewModel()->rows).front(), 501);
    QCOMPARE(int(_view->grid()->cards().size()), 20);
}

void TestMarketPlaceView::failedPageShowsTheErrorPanel()
{
    // With no rows to show, a failure takes over the whole body. Compare
    // failedLaterPageKeepsTheRowsShown(), where it does not.
    _failService = true;
    open();
    QVERIFY(waitLoaded());
    QCOMPARE(_view->body(), MarketPlaceView::Body::error);
    QVERIFY(_view->tryAgainButton()->isVisible());

    _failService = false;
    _pages[1] = serviceRows(2, 1);
    // Trying again has to clear the error as well as load, or the panel would stay over the new
    // rows.
    QTest::mouseClick(_view->tryAgainButton(), Qt::LeftButton);
    QVERIFY(waitLoaded());
    QCOMPARE(_view->body(), MarketPlaceView::Body::grid);
    QCOMPARE(_view->viewModel()->shownCount(), 2);
}

void TestMarketPlaceView::pagesAfterARefreshComeFromTheServer()
{
    QVERIFY(openWithTwoFullPages());
    _view->_loadMoreData();
    QVERIFY(waitLoaded());
    // The precondition of the test: page 2 is in the store and could be served from there after
    // the refresh.
    QVERIFY(!_api.stored(QStringLiteral("ServiceUserId42P2")).is_null());

    // A new item on the server pushes the last of page 1 onto page 2.
    Json::Array first = serviceRows(1, 900);
    // Page 1 becomes 900, 1 to 19 and page 2 becomes 20, 101 to 119. If the stored page 2 with 101
    // to 120 were appended to the new page 1, item 20 would be missing from the list.
    for (const Json::Value &row : serviceRows(19, 1))
        first.push_back(row);
    Json::Array second = serviceRows(1, 20);
    for (const Json::Value &row : serviceRows(19, 101))
        second.push_back(row);
    _pages[1] = first;
    _pages[2] = second;
    QTest::mouseClick(_view->refreshButton(), Qt::LeftButton);
    QVERIFY(waitLoaded());
    _api.server->clearRequests();
    _view->_loadMoreData();
    QVERIFY(waitLoaded());
    const QList<RecordedRequest> asked = _api.server->requestsTo(fetchData);
    // Exactly one request, for page 2: the refresh has made the stored copy unusable.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(Json::integer(asked.front().json()->get_object(), "page"), 2);
    QCOMPARE(ids(_view->viewModel()->rows), ids(first) + ids(second));
    QCOMPARE(int(_view->grid()->cards().size()), 40);
}

void TestMarketPlaceView::refreshDropsTheAnswerOfAPageInFlight()
{
    QVERIFY(openWithTwoFullPages());
    _serviceDelay = 300ms;
    _view->_loadMoreData();
    QVERIFY(_view->isLoadingMore());
    // The three are the configuration, page 1 and page 2. Waiting until the server has the third
    // fixes its delay at 300 ms before the delay is set to 0 below.
    QVERIFY(QTest::qWaitFor([this] { return _api.server->requestsTo(fetchData).size() == 3; }, 5000));

    _serviceDelay = 0ms;
    _pages[1] = serviceRows(20, 501);
    QTest::mouseClick(_view->refreshButton(), Qt::LeftButton);
    // The refresh ends first; the page asked before it answers later.
    QVERIFY(QTest::qWaitFor([this] { return !_view->viewModel()->isLoading; }, 5000));
    // Proves the order the test needs: the refresh is done while the older page is still
    // unanswered. Without it the late answer might not be late at all.
    QVERIFY(_view->isLoadingMore());
    QVERIFY(waitLoaded());
    QCOMPARE(_view->viewModel()->currentPage, 1);
    // The late rows 101 to 120 are thrown away and the page number stays at 1. Appending them
    // would mix a page from before the refresh with the new list.
    QCOMPARE(ids(_view->viewModel()->rows), ids(serviceRows(20, 501)));
    QCOMPARE(int(_view->grid()->cards().size()), 20);
}

void TestMarketPlaceView::failedLaterPageKeepsTheRowsShown()
{
    // Page 2 succeeds and page 3 fails, so there are 40 rows on screen to be kept.
    _failedPages.insert(3);
    QVERIFY(openWithTwoFullPages());
    _view->_loadMoreData();
    QVERIFY(waitLoaded());
    _view->_loadMoreData();
    QVERIFY(waitLoaded());
    QCOMPARE(_view->body(), MarketPlaceView::Body::grid);
    QVERIFY(!_view->viewModel()->hasError);
    QCOMPARE(ids(_view->viewModel()->rows), ids(serviceRows(20, 1)) + ids(serviceRows(20, 101)));
    QCOMPARE(int(_view->grid()->cards().size()), 40);
    // The user is told by one message bar, as the error panel would hide the rows.
    QCOMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars.front().text, QStringLiteral("Failed to load more items"));
    // Paging has stopped: no further page is asked for.
    QVERIFY(!_view->viewModel()->hasMoreData);
    _api.server->clearRequests();
    _view->_loadMoreData();
    QVERIFY(waitLoaded());
    QVERIFY(_api.server->requestsTo(fetchData).isEmpty());
}

void TestMarketPlaceView::searchWaitsThreeSeconds()
{
    // The search text "abc" is found in the title of row 1 and inside the category of row 2,
    // whatever the case. Row 3 has it nowhere.
    _pages[1] = parsed(R"([{"id": 1, "booking_title": "The ABC kit"}, {"id": 2, "name": "Plain", "category": "xAbCx"},
                           {"id": 3, "booking_title": "Other"}])")
                    .get_array();
    open();
    QVERIFY(waitLoaded());
    // The keys "ab" at 0 s would end their wait at 3 s. The "c" at 2 s moves the end to 5 s.
    const std::chrono::milliseconds start = _timers.now();
    QTest::keyClicks(_view->searchField(), QStringLiteral("ab"));
    _timers.advanceTo(start + 2000ms);
    QTest::keyClicks(_view->searchField(), QStringLiteral("c"));
    // The first wait would have ended at 3 s; the last keystroke restarted it.
    _timers.advanceTo(start + 4000ms);
    QCOMPARE(shownIds(*_view->viewModel()), (QList<qint64>{1, 2, 3}));
    _timers.advanceTo(start + 4999ms);
    // One millisecond before the end the query is still empty, and at exactly 5000 ms it is set.
    QCOMPARE(_view->viewModel()->searchQuery, QString());
    _timers.advanceTo(start + 5000ms);
    QCOMPARE(_view->viewModel()->searchQuery, QStringLiteral("abc"));
    QCOMPARE(shownIds(*_view->viewModel()), (QList<qint64>{1, 2}));
    QVERIFY(_view->findChild<QToolButton *>(QStringLiteral("clearSearch"))->isVisible());
}

// ---- filters and sorting on the loaded rows ----

void TestMarketPlaceView::filters_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<qint64>>("shown");
    // A product is a row whose is_product is the number 1, also when written 1.0. The flag true, 0
    // and a missing key all make a service.
    const QString mixed = R"([{"id": 1, "is_product": 1}, {"id": 2, "is_product": 0}, {"id": 3, "is_product": true},
                              {"id": 4}, {"id": 5, "is_product": 1.0}])";
    QTest::addRow("products") << mixed << QStringList{"Product"} << QList<qint64>{1, 5};
    // Choosing the selected type again takes the choice back and shows all rows.
    QTest::addRow("products chosen again")
        << mixed << QStringList{"Product", "Product"} << QList<qint64>{1, 2, 3, 4, 5};
    QTest::addRow("services") << mixed << QStringList{"Service"} << QList<qint64>{2, 3, 4};
    // A second type replaces the first; the two are not combined.
    QTest::addRow("services then products") << mixed << QStringList{"Service", "Product"} << QList<qint64>{1, 5};
    const QString stock = R"([{"id": 1, "stock_status": "in_stock"}, {"id": 2, "stock_status": "IN_STOCK"},
                              {"id": 3, "stock_status": "out_of_stock"}, {"id": 4}])";
    // The status is compared exactly, so "IN_STOCK" does not pass.
    QTest::addRow("in stock") << stock << QStringList{"stock"} << QList<qint64>{1};
    QTest::addRow("in stock twice") << stock << QStringList{"stock", "stock"} << QList<qint64>{1, 2, 3, 4};
    QTest::addRow("stock removed") << stock << QStringList{"stock", "removeStock"} << QList<qint64>{1, 2, 3, 4};
    // Tested against a highest price of 100: row 2 lies on the limit and passes, row 3 with 150
    // does not, and row 4 passes because its unreadable amount does not count as high.
    const QString prices = R"([{"id": 1, "sale_amount": 50, "discount_amount": 80},
                               {"id": 2, "sale_amount": "100", "discount_amount": "0"},
                               {"id": 3, "sale_amount": 150},
                               {"id": 4, "sale_amount": "abc"}])";
    QTest::addRow("discount above the sale amount passes") << prices << QStringList{} << QList<qint64>{1, 2, 4};
    // Reset clears the type but leaves maxPrice at 100, so row 3 stays hidden.
    QTest::addRow("reset keeps the price test") << prices << QStringList{"Product", "reset"} << QList<qint64>{1, 2, 4};
}

void TestMarketPlaceView::filters()
{
    QFETCH(QString, rows);
    QFETCH(QStringList, steps);
    QFETCH(QList<qint64>, shown);
    MarketPlaceViewModel model;
    model.setRows(parsed(rows).get_array());
    // Set before applyFilters(), which drops the rows above it. Each step then starts from a
    // filtered list.
    model.maxPrice = 100;
    model.applyFilters();
    // Three words name a call of their own; any other step is passed on as a type.
    for (const QString &step : steps) {
        if (step == QLatin1String("stock"))
            model.toggleStockFilter();
        else if (step == QLatin1String("removeStock"))
            model.removeStockStatusFilter();
        else if (step == QLatin1String("reset"))
            model.resetFilters();
        else
            model.toggleTypeFilter(step);
    }
    QCOMPARE(shownIds(model), shown);
}

void TestMarketPlaceView::resetAndRemovableChipsGoTogether()
{
    _pages[1] = serviceRows(3, 1);
    open();
    QVERIFY(waitLoaded());
    QPushButton *reset = _view->chip(QStringLiteral("resetChip"));
    QVERIFY(!reset->isVisible());
    QVERIFY(_view->removableChips().isEmpty());

    // One chip chooses the filter, and a second, removable one appears for it. Both it and the
    // reset chip follow from the same state, so they come and go together.
    QTest::mouseClick(_view->chip(QStringLiteral("productChip")), Qt::LeftButton);
    QVERIFY(reset->isVisible());
    QCOMPARE(_view->removableChips().size(), 1);
    QCOMPARE(_view->removableChips().front()->text(), QStringLiteral("Products"));
    QVERIFY(_view->chip(QStringLiteral("productChip"))->property("selected").toBool());

    // The chip is fetched anew from the list, since removing the filter takes this chip away,
    // while the reset chip is merely hidden.
    QTest::mouseClick(_view->removableChips().front(), Qt::LeftButton);
    QVERIFY(!reset->isVisible());
    QVERIFY(_view->removableChips().isEmpty());
    QCOMPARE(_view->viewModel()->selectedType, QStringLiteral("All"));
}

void TestMarketPlaceView::laterPageRaisesTheHighestPrice()
{
    // A full page of rows at 10 each: full so that page 2 is asked for, and equal so that the
    // highest price is known to be 10.
    _pages[1] = serviceRows(20, 1);
    _pages[2] = parsed(R"([{"id": 900, "booking_title": "Dear", "sale_amount": "500"}])").get_array();
    open();
    QVERIFY(waitLoaded());
    QCOMPARE(_view->viewModel()->maxPrice, 10.0);
    _view->_loadMoreData();
    QVERIFY(waitLoaded());
    QCOMPARE(_view->viewModel()->maxPrice, 500.0);
    // With the limit left at 10, the row at 500 would have been loaded and then filtered out of
    // sight.
    QCOMPARE(shownIds(*_view->viewModel()).last(), 900);
    // A limit that follows the loaded rows is not a choice of the user and must not count as a
    // filter.
    QVERIFY(!_view->viewModel()->hasActiveFilters());
}

void TestMarketPlaceView::sorting_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<SortOption>("option");
    QTest::addColumn<QList<qint64>>("order");
    // Sorted by the amount less the discount: row 1 gives 100 - 30 = 70, row 2 gives 50 and row 4
    // gives 20 - 40 = -20. The difference is not cut off at 0, so row 4 comes before row 3 with
    // its unreadable amount.
    const QString priced = R"([{"id": 1, "sale_amount": 100, "discount_amount": 30}, {"id": 2, "sale_amount": "50"},
                               {"id": 3, "sale_amount": "abc", "discount_amount": true},
                               {"id": 4, "sale_amount": 20, "discount_amount": 40}])";
    QTest::addRow("price low to high") << priced << SortOption::priceLowToHigh << QList<qint64>{4, 3, 2, 1};
    QTest::addRow("price high to low") << priced << SortOption::priceHighToLow << QList<qint64>{1, 2, 3, 4};
    // The booking title goes before the name, so row 3 sorts as "Cherry" and not as "aaa". Case is
    // ignored, or "banana" would come after "Cherry".
    const QString named = R"([{"id": 1, "booking_title": "banana"}, {"id": 2, "name": "Apple"},
                              {"id": 3, "booking_title": "Cherry", "name": "aaa"}])";
    QTest::addRow("name a to z") << named << SortOption::nameAZ << QList<qint64>{2, 1, 3};
    QTest::addRow("name z to a") << named << SortOption::nameZA << QList<qint64>{3, 1, 2};
    // A missing or unreadable moment sorts as now (16 December 2026).
    const QString dated = R"([{"id": 1, "created_at": "2026-11-02T10:00:00.000000Z"}, {"id": 2},
                              {"id": 3, "created_at": "2027-01-05T08:00:00Z"}, {"id": 4, "created_at": "soon"}])";
    // Row 3 is dated after the fixed moment, so the two rows without a usable date fall between it
    // and row 1.
    QTest::addRow("newest first") << dated << SortOption::dateNewest << QList<qint64>{3, 2, 4, 1};
    QTest::addRow("oldest first") << dated << SortOption::dateOldest << QList<qint64>{1, 2, 4, 3};
}

void TestMarketPlaceView::sorting()
{
    QFETCH(QString, rows);
    QFETCH(SortOption, option);
    QFETCH(QList<qint64>, order);
    MarketPlaceViewModel model([] { return fixedNow; });
    model.setRows(parsed(rows).get_array());
    // Above every amount in the data, so the filter drops nothing and the order alone is tested.
    model.maxPrice = 1000;
    model.applyFilters();
    model.applySorting(option);
    const QList<qint64> sorted = shownIds(model);
    if (option == SortOption::dateNewest || option == SortOption::dateOldest) {
        // The two rows that sort as now are equal; either may come first.
        QCOMPARE(sorted.first(), order.first());
        QCOMPARE(sorted.last(), order.last());
        // Leaves out the first and last position, which are fixed, and compares the two in the
        // middle as a set.
        QCOMPARE(QSet<qint64>(sorted.begin() + 1, sorted.end() - 1), QSet<qint64>({2, 4}));
    } else {
        QCOMPARE(sorted, order);
    }
    QCOMPARE(model.appliedSort, std::optional<SortOption>(option));
}

void TestMarketPlaceView::priceOrderFollowsAppendedAndReplacedRows()
{
    MarketPlaceViewModel model;
    model.setRows(parsed(R"([{"id": 1, "sale_amount": 30}, {"id": 2, "sale_amount": 10, "stock_status": "in_stock"},
                             {"id": 3, "sale_amount": 20}])")
                      .get_array());
    model.maxPrice = 1000;
    model.applyFilters();
    model.applySorting(SortOption::priceLowToHigh);
    QCOMPARE(shownIds(model), (QList<qint64>{2, 3, 1}));

    // A further page, as a scroll appends it: cheaper, dearer and equal rows.
    Json::Value page = parsed(R"([{"id": 4, "sale_amount": 5}, {"id": 5, "sale_amount": 40},
                                  {"id": 6, "sale_amount": 20, "stock_status": "in_stock"},
                                  {"id": 7, "sale_amount": 25, "discount_amount": 15}])");
    // Appended straight to the rows, without setRows(), so the model has to notice by itself that
    // the list has grown.
    for (Json::Value &row : page.get_array())
        model.rows.push_back(std::move(row));
    model.applyFilters();
    model.applySorting(SortOption::priceLowToHigh);
    // The prices in this order are 5, 10, 10, 20, 20, 30 and 40; row 7 counts as 25 - 15 = 10.
    // Rows of equal price keep their loaded order: 2 before 7 and 3 before 6.
    QCOMPARE(shownIds(model), (QList<qint64>{4, 2, 7, 3, 6, 1, 5}));
    model.applySorting(SortOption::priceHighToLow);
    QCOMPARE(shownIds(model).first(), 5);
    QCOMPARE(shownIds(model).last(), 4);
    model.toggleStockFilter();
    // Changing the filter drops the order, so it has to be applied again. Rows 2 and 6 are the
    // ones in stock.
    model.applySorting(SortOption::priceLowToHigh);
    QCOMPARE(shownIds(model), (QList<qint64>{2, 6}));

    // A reload replaces the rows, as many as before: the old order is not kept.
    Json::Array reloaded;
    // Seven rows, as many as the 3 + 4 before, so the row count alone would not reveal the change.
    // The prices fall from 89 for id 11 to 83 for id 17, which reverses the ids. All are in stock
    // and so pass the filter switched on above.
    for (int id = 11; id <= 17; ++id)
        reloaded.push_back(Json::Object{{"id", id}, {"sale_amount", 100 - id}, {"stock_status", "in_stock"}});
    model.setRows(std::move(reloaded));
    model.applyFilters();
    model.applySorting(SortOption::priceLowToHigh);
    QCOMPARE(shownIds(model), (QList<qint64>{17, 16, 15, 14, 13, 12, 11}));
}

void TestMarketPlaceView::filterChangeRestoresTheServerOrder()
{
    MarketPlaceViewModel model;
    model.setRows(parsed(R"([{"id": 1, "sale_amount": 30, "stock_status": "in_stock"},
                             {"id": 2, "sale_amount": 10, "stock_status": "in_stock"},
                             {"id": 3, "sale_amount": 20, "stock_status": "in_stock"}])")
                      .get_array());
    model.maxPrice = 100;
    model.applyFilters();
    model.applySorting(SortOption::priceLowToHigh);
    QCOMPARE(shownIds(model), (QList<qint64>{2, 3, 1}));
    // Every row is in stock, so the filter hides nothing and the change seen is the order alone:
    // back to that of the server.
    model.toggleStockFilter();
    QCOMPARE(shownIds(model), (QList<qint64>{1, 2, 3}));
    QVERIFY(!model.appliedSort);
    model.applySorting(SortOption::nameZA);
    // A search does the same as a filter, even when its text is empty.
    model.onSearchChanged(QString());
    QCOMPARE(shownIds(model), (QList<qint64>{1, 2, 3}));
}

void TestMarketPlaceView::sortSheetMarksTheAppliedOrder()
{
    _pages[1] = parsed(R"([{"id": 1, "sale_amount": 30}, {"id": 2, "sale_amount": 10}])").get_array();
    open();
    QVERIFY(waitLoaded());
    _view->openSortSheet();
    SortOptionsBottomSheet *sheet = _view->sortSheet();
    QVERIFY(sheet);
    // Before any sorting is applied the sheet marks the newest first.
    QCOMPARE(sheet->selected(), SortOption::dateNewest);
    QVERIFY(sheet->line(SortOption::dateNewest)->property("selected").toBool());

    // The tap sorts at once, but the sheet stays for another 200 ms: still on top at 199 ms, and
    // closing at 200.
    QTest::mouseClick(sheet->line(SortOption::priceLowToHigh), Qt::LeftButton);
    QCOMPARE(shownIds(*_view->viewModel()), (QList<qint64>{2, 1}));
    QCOMPARE(_navigator->top(), sheet);
    _timers.advanceTo(_timers.now() + 199ms);
    QCOMPARE(_navigator->top(), sheet);
    _timers.advanceTo(_timers.now() + 1ms);
    // Closing needs the event loop beyond the fake timer, so this retries instead of checking
    // once.
    QTRY_VERIFY(!_view->sortSheet());

    _view->openSortSheet();
    // The sheet is built anew and takes its mark from the order applied in the model.
    QCOMPARE(_view->sortSheet()->selected(), SortOption::priceLowToHigh);
    QVERIFY(_view->sortSheet()->line(SortOption::priceLowToHigh)->property("selected").toBool());
    QVERIFY(!_view->sortSheet()->line(SortOption::dateNewest)->property("selected").toBool());
}

// ---- layout ----

void TestMarketPlaceView::columns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    // Each limit belongs to the smaller count: 600 still gives one column and 601 gives two. There
    // is no width here with three; the count goes from two at 900 to four at 901.
    for (const auto &[width, columns] : {std::pair{600, 1}, std::pair{601, 2}, std::pair{900, 2}, std::pair{901, 4},
                                         std::pair{1200, 4}, std::pair{1201, 5}})
        QTest::addRow("%d", width) << width << columns;
}

void TestMarketPlaceView::columns()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(MarketPlaceGrid::columnsFor(width), columns);
}

void TestMarketPlaceView::gridFollowsTheWidth()
{
    // Six cards are one more than the widest case has columns, so each width has a second row to
    // measure.
    _pages[1] = serviceRows(6, 1);
    open();
    QVERIFY(waitLoaded());
    for (const auto &[width, columns] :
         {std::pair{1201, 5}, std::pair{1200, 4}, std::pair{601, 2}, std::pair{600, 1}}) {
        // Both are resized, as nothing passes the window's size on to the navigator.
        _window->resize(width, 900);
        _navigator->resize(width, 900);
        QCoreApplication::processEvents();
        QCOMPARE(_view->grid()->width(), width);
        QCOMPARE(_view->grid()->columns(), columns);
        const std::vector<QWidget *> &cards = _view->grid()->cards();
        // The last card of the first row lies level with the first, and the next one lies a tile
        // and a gap of 10 below. Together they pin the number of columns really laid out.
        QCOMPARE(cards[std::size_t(columns) - 1]->y(), cards[0]->y());
        QCOMPARE(cards[0]->height(), MarketPlaceGrid::tileHeight);
        if (columns < 6)
            QCOMPARE(cards[std::size_t(columns)]->y(), cards[0]->y() + MarketPlaceGrid::tileHeight + 10);
    }
}

void TestMarketPlaceView::resultsText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::addRow("one") << 1 << "1 Item";
    // Zero takes the plural; the singular is for exactly one.
    QTest::addRow("none") << 0 << "0 Items";
    QTest::addRow("two") << 2 << "2 Items";
}

void TestMarketPlaceView::resultsText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    // No table is loaded: the keys' readable fallbacks.
    QCOMPARE(MarketPlaceView::resultsText(count), text);
}

// ---- the product card ----

void TestMarketPlaceView::card_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("oldPrice");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("stock");
    // The badge is the discount as a share of the sale amount, 25 of 100, and the price is 100 -
    // 25 = 75.
    QTest::addRow("discounted") << R"({"name": "Chair", "sale_amount": 100, "discount_amount": 25, "is_product": 1,
                                      "stock_status": "in_stock"})"
                                << "25% OFF"
                                << "$100"
                                << "$75"
                                << "P"
                                << "Chair"
                                << "In Stock";
    // Without a discount neither the badge nor the old price is shown. The price is rounded to
    // whole units, 19.99 to 20, and the booking title wins over the name.
    QTest::addRow("rounded") << R"({"booking_title": "Kit", "name": "x", "sale_amount": 19.99, "is_product": 0,
                                   "stock_status": "out_of_stock"})"
                             << ""
                             << ""
                             << "$20"
                             << "S"
                             << "Kit"
                             << "Out";
    // The amount is read past its currency sign and thousands comma as 1250. The share is 2000 /
    // 1250 = 160 percent and is not capped, whereas the price stops at 0. The flag true marks a
    // service, as in the type filter.
    QTest::addRow("discount above sale") << R"({"sale_amount": "$1,250.00", "discount_amount": 2000,
                                               "is_product": true, "stock_status": "on_backorder"})"
                                         << "160% OFF"
                                         << "$1250"
                                         << "$0"
                                         << "S"
                                         << "Unknown"
                                         << "Backorder";
    // A share of 0 cannot be computed, so there is no badge, yet the old price still appears
    // because there is a discount. The stock status is matched exactly, so upper case reads as
    // unknown.
    QTest::addRow("sale 0 with a discount") << R"({"sale_amount": 0, "discount_amount": 5, "stock_status": "IN_STOCK"})"
                                            << ""
                                            << "$0"
                                            << "$0"
                                            << "S"
                                            << "Unknown"
                                            << "Unknown";
}

void TestMarketPlaceView::card()
{
    QFETCH(QString, item);
    QFETCH(QString, badge);
    QFETCH(QString, oldPrice);
    QFETCH(QString, price);
    QFETCH(QString, mark);
    QFETCH(QString, title);
    QFETCH(QString, stock);
    // A nameless entry dresses an item without a service configuration.
    ProductCard card(parsed(item).get_object(),
                     parsed(R"({"service_configurations": [{"show_price": true}]})").get_object(), {});
    // A missing label is compared as an empty text, so an empty column means that the label is not
    // there or has no text.
    QCOMPARE(card.discountBadge() ? card.discountBadge()->text() : QString(), badge);
    QCOMPARE(card.oldPriceLabel() ? card.oldPriceLabel()->text() : QString(), oldPrice);
    if (card.oldPriceLabel())
        QVERIFY(card.oldPriceLabel()->font().strikeOut());
    QCOMPARE(card.priceLabel()->text(), price);
    QCOMPARE(card.typeMark()->text(), mark);
    QCOMPARE(card.titleLabel()->fullText(), title);
    QCOMPARE(card.categoryLabel()->fullText(), QStringLiteral("Uncategorized"));
    QCOMPARE(card.stockBadge()->text(), stock);
}

void TestMarketPlaceView::cardSizes_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("priceBlock");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("buttonWidth");  // -1: as wide as the details
    QTest::addColumn<int>("buttonHeight"); // -1: its natural height
    // The empty style also shows the default for show_price on the card, which is false: there is
    // no price block.
    QTest::addRow("defaults") << "{}" << false << -8 << -1 << -1;
    QTest::addRow("no lift") << R"({"enable_hover_effects": false, "show_price": true})" << true << 0 << -1 << -1;
    QTest::addRow("width 99") << R"({"click_through_action_width": 99})" << false << -8 << 99 << -1;
    QTest::addRow("height 40") << R"({"click_through_action_height": 40})" << false << -8 << -1 << 40;
}

void TestMarketPlaceView::cardSizes()
{
    QFETCH(QString, style);
    QFETCH(bool, priceBlock);
    QFETCH(int, shift);
    QFETCH(int, buttonWidth);
    QFETCH(int, buttonHeight);
    // The style reaches the card through its service configuration entry.
    Json::Object entry = parsed(style).get_object();
    // Written "Tile" here and "tile" in the item, which must still match.
    entry["name"] = "Tile";
    const Json::Object configuration{{"service_configurations", Json::Array{entry}}};
    // Declared before the card, whose callback holds a reference to it, so it outlives the card.
    int taps = 0;
    ProductCard card(parsed(R"({"name": "Chair", "service_configuration": "tile"})").get_object(), configuration,
                     [&taps] { ++taps; });
    // No grid places this card, so the test gives it its size; showing it and running the events
    // then lays it out.
    card.resize(300, MarketPlaceGrid::tileHeight);
    card.show();
    QCoreApplication::processEvents();
    QCOMPARE(card.priceBlock() != nullptr, priceBlock);
    // The box starts 8 down and is moved by the shift: 8 - 8 = 0 with the defaults, and 8 when the
    // effects are off.
    QCOMPARE(card.box()->y(), 8 + shift);
    const QWidget *details = card.findChild<QWidget *>(QStringLiteral("productCardDetails"));
    // The width left for the button once a padding of 8 on each side is taken off.
    const int inner = details->width() - 2 * 8;
    QCOMPARE(card.actionButton()->width(), buttonWidth < 0 ? inner : buttonWidth);
    if (buttonHeight > 0)
        QCOMPARE(card.actionButton()->height(), buttonHeight);
    else
        QCOMPARE(card.actionButton()->height(), card.actionButton()->sizeHint().height());
    // The button has no tap of its own: it is the card's.
    QTest::mouseClick(card.actionButton(), Qt::LeftButton);
    // The second tap lands on the title, so the count of 2 shows that both reach the card and that
    // the button does not report its tap twice.
    QTest::mouseClick(card.titleLabel(), Qt::LeftButton);
    QCOMPARE(taps, 2);
}

void TestMarketPlaceView::missingImageShowsThePlaceholder()
{
    _api.server->script("GET", QStringLiteral("/storage/items/gone.png"), ScriptedAnswer::text(404, "Not Found"));
    // The image is given as a relative path and is looked up below /storage/.
    ProductCard card(parsed(R"({"name": "Chair", "main_image": "items/gone.png"})").get_object(), {}, {});
    QVERIFY(card.picture());
    QCOMPARE(card.picture()->address().path(), QStringLiteral("/storage/items/gone.png"));
    // The picture loads asynchronously, so the state is polled. The single request counted after
    // it shows that the failed image was not asked for again by then.
    QTRY_COMPARE(card.picture()->state(), MarketPlacePicture::State::failed);
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/storage/items/gone.png")).size(), 1);
}

QTEST_MAIN(TestMarketPlaceView)
#include "test_market_place_view.moc"
