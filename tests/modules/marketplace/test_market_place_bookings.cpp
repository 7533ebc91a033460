// The customer's bookings: the two reads and their failures, the local
// filters and tags, the search re-filtering, the card's values and the
// status edits with their answers.
#include "Api/crud_api.h"
#include "modules/marketplace/market_place_bookings_screen.h"
#include "platform/navigator.h"
#include "shared/local/app_logger.h"
#include "shared/local/manager_queue.h"
#include "support/api_fixture.h"
#include "support/fake_timer_source.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>

using namespace std::chrono_literals;

namespace {

// Bookings and catalogue are both read through this one route, so the tests tell the requests
// apart by the "model" in the body.
const QString fetchData = QStringLiteral("/api/fetchData");
// The screen gets this as its clock. Cards of bookings without a date show this day, which is why
// the card table expects "12 Jun 2025".
const QDateTime fixedNow(QDate(2025, 6, 12), QTime(9, 0));

// Takes the ids from the screen's filtered list in the order it holds them, so a comparison checks
// the sorting along with the choice of bookings.
QList<qint64> shownIds(const MarketPlaceBookingsScreen &screen)
{
    QList<qint64> ids;
    for (const Json::Value &row : screen._filteredBookings)
        ids.append(Json::integer(row.get_object(), "id"));
    return ids;
}

QStringList barTexts(const RecordingMessenger &messenger)
{
    QStringList texts;
    for (const SnackBar &bar : messenger.bars)
        texts.append(bar.text);
    return texts;
}

// A missing label gives an empty string, so the card table can write "" for a part that is not
// drawn.
QString textIn(QWidget *card, const QString &name)
{
    auto *label = card->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

} // namespace

// The server's route, set up in init(), reads the booking list, the catalogue, the status and the
// delay from this object whenever a request arrives. A test can therefore change them before
// open() to shape the first load, or afterwards to shape a reload. Time for the search comes from
// the fake timers and moves only when a test advances it, while network waits run in real time.
class TestMarketPlaceBookings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsTheBookingsAndTheSharedCataloguePage();
    void failures_data();
    void failures();
    void lateCatalogueKeepsTheBookingsError();
    void tryAgainReloadsFromTheServer();
    void filters_data();
    void filters();
    void tagsAndBadge();
    void clearing();
    void sheetChoicesWaitForTheNextFiltering();
    void everyKeystrokeFiltersOnce();
    void card_data();
    void card();
    void statusEdit_data();
    void statusEdit();
    void editWithoutConnectionIsQueued();
    void openCardStaysOpenAcrossAReload();
    void reloadAfterCloseChangesNothing();

private:
    MarketPlaceBookingsScreen *open();
    bool waitLoaded();

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // Lives through all tests and is not set back between them, so a test must count from now()
    // and not from zero. The screen keeps using it, so the window has to go first, which cleanup()
    // sees to.
    FakeTimerSource _timers;
    // Turns null by itself when the screen is deleted. waitLoaded() and the closing test depend on
    // that.
    QPointer<MarketPlaceBookingsScreen> _screen;
    Json::Array _bookings;
    Json::Array _services;
    // The status for booking reads alone; the catalogue still succeeds when this is set to a
    // failure.
    int _bookingsStatus = 200;
    // Holds back the catalogue's answer alone, so that a test can let the bookings end first.
    std::chrono::milliseconds _catalogueDelay{0};
};

void TestMarketPlaceBookings::init()
{
    QVERIFY(_api.setUp());
    // The log folder lies in the fixture's home directory, which exists only after setUp().
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    // The user's id becomes part of the catalogue's storage key, ServiceUserId3P1.
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("id"), 3)));
    // Stored as text, and it stays text on its way to the server: the booking filter sends ["57"],
    // not [57].
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("customer_id"), "57")));
    // Qt Test uses one object for all tests, so values changed by an earlier test have to be set
    // back here.
    _bookingsStatus = 200;
    _catalogueDelay = 0ms;
    // Each booking covers something different: 7 is a product with full details, 8 is a service,
    // and 9 points to an item missing from the catalogue and writes its status with a capital.
    // They are not sorted by date, so the expected order 8, 7, 9 (11, 10 and 9 June) shows that
    // the screen sorts the newest first.
    _bookings = parsed(R"([
      {"id": 7, "service_id": 201, "customer_id": "57", "status": "pending", "booking_date": "2025-06-10",
       "start_time": "09:30:00", "meta": {"client_name": "Grace", "client_email": "grace@harbor.example",
                                           "price": "12.5", "quantity": "3"}},
      {"id": 8, "service_id": 204, "status": "confirmed", "booking_date": "2025-06-11"},
      {"id": 9, "service_id": 999, "status": "Pending", "booking_date": "2025-06-09"}])")
                    .get_array();
    _services = parsed(R"([{"id": 201, "booking_title": "Office Chair", "is_product": 1},
                           {"id": 204, "booking_title": "Network Check", "is_product": 0}])")
                    .get_array();
    // The handler looks at the members when a request comes in, not when it is registered, so a
    // later change to them shows in the next read.
    _api.server->route("POST", fetchData, [this](const RecordedRequest &request) {
        const Json::Object body = request.json()->get_object();
        const bool bookings = Json::text(body, "model") == QLatin1String("Booking");
        if (bookings && _bookingsStatus != 200)
            return ScriptedAnswer::jsonText(_bookingsStatus, R"({"message":"Server Error"})");
        // Both models get the same paging values. last_page is 1, so one page is the whole list.
        ScriptedAnswer page = ScriptedAnswer::json(200, Json::Object{{"data", bookings ? _bookings : _services},
                                                                     {"current_page", 1},
                                                                     {"last_page", 1},
                                                                     {"per_page", 20},
                                                                     {"total", 3}});
        if (bookings)
            return page;
        return std::move(page).after(_catalogueDelay);
    });
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    // The key is global and not tied to the window, so cleanup() has to take it back before the
    // navigator is destroyed.
    Navigator::setNavigatorKey(_navigator);
    _window->resize(1000, 900);
    _navigator->resize(1000, 900);
    _window->show();
}

void TestMarketPlaceBookings::cleanup()
{
    // First of all steps, so that the global key never points to a navigator that is already gone.
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    settleEventLoop();
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// Passes in the fake timers and the fixed clock, and returns without waiting. Tests that need the
// data call waitLoaded() next; others watch the load while it runs.
MarketPlaceBookingsScreen *TestMarketPlaceBookings::open()
{
    _screen = new MarketPlaceBookingsScreen(&_timers, [] { return fixedNow; });
    _navigator->open(_screen);
    return _screen;
}

// Waits until the placeholder is gone and no booking read is under way. The condition is checked
// again after the event loop has settled, because work done there could start another read. A
// deleted screen counts as not loaded. The end of the catalogue's read is not part of the
// condition.
bool TestMarketPlaceBookings::waitLoaded()
{
    // The catalogue's read may end first and switch the placeholder off already.
    const auto done = [this] { return _screen && !_screen->_isLoading && _screen->_bookingReadsUnderWay == 0; };
    const bool loaded = QTest::qWaitFor(done, 5000);
    settleEventLoop();
    return loaded && done();
}

void TestMarketPlaceBookings::readsTheBookingsAndTheSharedCataloguePage()
{
    // The catalogue stored its first page already.
    const Json::Object catalogue{{"page", 1},
                                 {"model", "Service"},
                                 {"filters", parsed(R"([{"value":[true],"attribute":"available_for_booking"}])")},
                                 {"sorting", Json::Array()},
                                 {"search", Json::Array()},
                                 {"period", Json::Array()}};
    // Fills the store under the same key and with the same request the screen is expected to use
    // for its catalogue. If either drifted apart from the screen's own, the screen would ask the
    // server and the count of one request below would fail.
    run(CrudApi::getData(QStringLiteral("ServiceUserId3P1"), catalogue, QStringLiteral("tok")));
    // Drops the read made just above, so that only the screen's own requests are counted.
    _api.server->clearRequests();

    open();
    QVERIFY(waitLoaded());
    const QList<RecordedRequest> requests = _api.server->requestsTo(fetchData);
    QCOMPARE(requests.size(), 1);
    // The body is compared as text, so the order of its members matters as well as their values.
    QCOMPARE(
        QString::fromUtf8(requests.front().body),
        QStringLiteral(
            R"({"model":"Booking","page":1,"filters":[{"value":["57"],"attribute":"customer_id"}],"sorting":[],"search":[],"period":[]})"));
    QVERIFY(!_api.stored(QStringLiteral("BookingModelIdCustomer_id57P1")).is_null());
    QCOMPARE(_screen->area(), MarketPlaceBookingsScreen::Area::list);
    QCOMPARE(shownIds(*_screen), (QList<qint64>{8, 7, 9}));
    QCOMPARE(_screen->totalCounter()->text(), QStringLiteral("3"));
    // Booking 9 says "Pending" with a capital and is not part of this number, although the pending
    // filter does take it.
    QCOMPARE(_screen->pendingCounter()->text(), QStringLiteral("1"));
    // The service can only come from the stored page, as the single request was for the bookings.
    QVERIFY(_screen->getService(QStringLiteral("201")));
}

// Two values are markers: an empty token removes the stored token, and "-" removes the customer
// id, while an empty customer is really stored as empty text. Where something is missing, zero
// booking reads are expected, so the screen must stop before it asks the server.
void TestMarketPlaceBookings::failures_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("serverFails");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("bookingReads");
    QTest::addRow("no token") << ""
                              << "57" << false << "Exception: No authentication token found" << 0;
    QTest::addRow("no customer id") << "tok"
                                    << "-" << false << "Exception: No customer id found" << 0;
    QTest::addRow("empty customer id") << "tok"
                                       << "" << false << "Exception: No customer id found" << 0;
    QTest::addRow("fallback answer") << "tok"
                                     << "57" << true << "Exception: The bookings could not be loaded." << 1;
}

void TestMarketPlaceBookings::failures()
{
    QFETCH(QString, token);
    QFETCH(QString, customer);
    QFETCH(bool, serverFails);
    QFETCH(QString, error);
    QFETCH(int, bookingReads);
    if (token.isEmpty())
        run(CacheHelper::removeData(QStringLiteral("token")));
    if (customer == QLatin1String("-"))
        run(CacheHelper::removeData(QStringLiteral("customer_id")));
    else
        run(CacheHelper::saveData(QStringLiteral("customer_id"), Json::fromQString(customer)));
    if (serverFails)
        _api.server->script("POST", fetchData, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    open();
    QVERIFY(waitLoaded());
    QCOMPARE(_screen->area(), MarketPlaceBookingsScreen::Area::error);
    QCOMPARE(_screen->errorLabel()->text(), error);
    int reads = 0;
    // A comparison adds 1 or 0, so this counts booking reads alone. The catalogue uses the same
    // route and may be read or not without changing the result.
    for (const RecordedRequest &request : _api.server->requestsTo(fetchData))
        reads += Json::text(request.json()->get_object(), "model") == QLatin1String("Booking");
    QCOMPARE(reads, bookingReads);
}

// The bookings fail at once and the catalogue succeeds 300 ms later. That late success must not
// replace the error with an empty list.
void TestMarketPlaceBookings::lateCatalogueKeepsTheBookingsError()
{
    _bookingsStatus = 500;
    _catalogueDelay = 300ms;
    open();
    // The two services arriving is the sign that the late answer was taken in. Checking the error
    // earlier would prove nothing.
    QTRY_COMPARE(_screen->_services.size(), std::size_t(2));
    settleEventLoop();
    QCOMPARE(_screen->area(), MarketPlaceBookingsScreen::Area::error);
    QCOMPARE(_screen->errorLabel()->text(), QStringLiteral("Exception: The bookings could not be loaded."));
}

void TestMarketPlaceBookings::tryAgainReloadsFromTheServer()
{
    _api.server->script("POST", fetchData, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    open();
    QVERIFY(waitLoaded());
    QCOMPARE(_screen->area(), MarketPlaceBookingsScreen::Area::error);
    // Takes the scripted 500 away, so that the route from init() can answer the second read with
    // the bookings.
    _api.server->clearScripts();
    QTest::mouseClick(_screen->tryAgainButton(), Qt::LeftButton);
    QVERIFY(waitLoaded());
    QCOMPARE(_screen->area(), MarketPlaceBookingsScreen::Area::list);
    QCOMPARE(_screen->_bookings.size(), std::size_t(3));
}

// The expected ids include 10 and 11, which filters() adds to the three from init(). Both are of
// service 201, a product, and have no readable date. An invalid QDate leaves that side of the
// range open. Booking 7, dated 10 June, is in both the "until" and the "from" row, so both ends of
// a range include their day.
void TestMarketPlaceBookings::filters_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<qint64>>("shown");
    const QDate none;
    QTest::addRow("pending in any case") << "pending"
                                         << "all" << none << none << "" << QList<qint64>{7, 9};
    QTest::addRow("products hide an unknown item") << "all"
                                                   << "product" << none << none << "" << QList<qint64>{7, 10, 11};
    // Booking 9's item is not in the catalogue. It is left out of the products and shown with the
    // services, so the two type filters together still cover every booking.
    QTest::addRow("services count an unknown item") << "all"
                                                    << "service" << none << none << "" << QList<qint64>{8, 9};
    QTest::addRow("until 10 June") << "all"
                                   << "all" << none << QDate(2025, 6, 10) << "" << QList<qint64>{7, 9, 10, 11};
    QTest::addRow("from 10 June") << "all"
                                  << "all" << QDate(2025, 6, 10) << none << "" << QList<qint64>{8, 7, 10, 11};
    QTest::addRow("search by e-mail") << "all"
                                      << "all" << none << none << "HARBOR" << QList<qint64>{7};
    QTest::addRow("search by title") << "all"
                                     << "all" << none << none << "network" << QList<qint64>{8};
    // Booking 7 starts at 09:30 and is still not expected, so the start time takes no part in the
    // search.
    QTest::addRow("search by id") << "all"
                                  << "all" << none << none << "9" << QList<qint64>{9};
}

void TestMarketPlaceBookings::filters()
{
    QFETCH(QString, status);
    QFETCH(QString, type);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, search);
    QFETCH(QList<qint64>, shown);
    // Two bookings without a readable date: kept by every range, equal in the order.
    _bookings.push_back(parsed(R"({"id": 10, "service_id": 201, "status": "cancelled"})"));
    _bookings.push_back(parsed(R"({"id": 11, "service_id": 201, "status": "completed", "booking_date": "soon"})"));
    open();
    QVERIFY(waitLoaded());
    // The choices are written straight into the screen and filtered by hand below. This tests the
    // filtering itself, without the sheet and its clicks.
    _screen->_selectedStatus = status;
    _screen->_selectedType = type;
    if (start.isValid())
        _screen->_startDate = start;
    if (end.isValid())
        _screen->_endDate = end;
    // Text changes are filtered after a delay on the fake timers. Those are not advanced here, so
    // the direct call below does the work.
    _screen->searchField()->setText(search);
    _screen->_applyFilters();
    QList<qint64> ids = shownIds(*_screen);
    QList<qint64> expected = shown;
    // The pair is taken out of both lists only when both ids are shown and the sizes agree. After
    // that the order of the dated bookings is compared: shown 7, 11, 10 against expected 7, 10, 11
    // becomes 7 against 7. In other cases the lists are compared as they are.
    if (ids.size() == expected.size() && ids.contains(10) && ids.contains(11)) {
        // The undated pair may stand in either order among themselves.
        ids.removeAll(10);
        ids.removeAll(11);
        expected.removeAll(10);
        expected.removeAll(11);
    }
    QCOMPARE(ids, expected);
}

void TestMarketPlaceBookings::tagsAndBadge()
{
    open();
    QVERIFY(waitLoaded());
    QVERIFY(!_screen->activeFilters()->isVisible());
    // An invalid date marks an open side and is turned into an empty optional below. With both
    // ends set in one year, the label names the year once, at the end.
    const struct {
        QDate start, end;
        QString label;
    } ranges[] = {{QDate(2025, 6, 3), QDate(2025, 6, 10), QStringLiteral("03 Jun - 10 Jun 2025")},
                  {QDate(2025, 6, 3), QDate(), QStringLiteral("From 03 Jun 2025")},
                  {QDate(), QDate(2025, 6, 10), QStringLiteral("Until 10 Jun 2025")}};
    for (const auto &range : ranges) {
        _screen->_startDate = range.start.isValid() ? std::optional<QDate>(range.start) : std::nullopt;
        _screen->_endDate = range.end.isValid() ? std::optional<QDate>(range.end) : std::nullopt;
        QCOMPARE(_screen->_getDateRangeLabel(), range.label);
    }
    QCOMPARE(MarketPlaceBookingsScreen::_resultsText(1), QStringLiteral("1 result"));
    // Zero takes the plural; 1 alone is singular.
    QCOMPARE(MarketPlaceBookingsScreen::_resultsText(0), QStringLiteral("0 results"));
    QCOMPARE(MarketPlaceBookingsScreen::_resultsText(12), QStringLiteral("12 results"));

    _screen->_startDate.reset();
    _screen->_endDate = QDate(2025, 6, 10);
    _screen->_selectedStatus = QStringLiteral("pending");
    _screen->_applyFilters();
    QVERIFY(_screen->activeFilters()->isVisible());
    // Pending in any case gives 7 and 9, and both lie on or before 10 June, so two remain.
    QCOMPARE(_screen->resultsBadge()->text(), QStringLiteral("2 results"));
    QStringList texts;
    for (QWidget *tag : _screen->tags())
        texts.append(tag->findChild<QLabel *>(QStringLiteral("tagText"))->text());
    // The status tag stands before the date tag. The type at "all" and the empty search add no tag
    // of their own.
    QCOMPARE(texts, (QStringList{"PENDING", "Until 10 Jun 2025"}));
    // A tag's close mark resets that filter alone.
    QTest::mouseClick(_screen->tags().front()->findChild<QWidget *>(QStringLiteral("tagClose")), Qt::LeftButton);
    QCOMPARE(_screen->_selectedStatus, QStringLiteral("all"));
    QVERIFY(_screen->_endDate);
}

// The two ways to clear differ: the button in the filter sheet resets the filters but keeps the
// search text, while the one on the screen empties the search as well.
void TestMarketPlaceBookings::clearing()
{
    open();
    QVERIFY(waitLoaded());
    _screen->_selectedType = QStringLiteral("product");
    _screen->searchField()->setText(QStringLiteral("grace"));
    BookingsFilterSheet *sheet = _screen->openFilterSheet();
    QTest::mouseClick(sheet->clearButton(), Qt::LeftButton);
    QCOMPARE(_screen->_selectedType, QStringLiteral("all"));
    QCOMPARE(_screen->searchField()->text(), QStringLiteral("grace"));

    // The sheet has just reset the type, so a new filter is set before the screen's own clear
    // button is used.
    _screen->_selectedStatus = QStringLiteral("confirmed");
    _screen->_applyFilters();
    QTest::mouseClick(_screen->findChild<QPushButton *>(QStringLiteral("clearAllFilters")), Qt::LeftButton);
    QCOMPARE(_screen->searchField()->text(), QString());
    QCOMPARE(_screen->_selectedStatus, QStringLiteral("all"));
    // The whole list is back without advancing the timers, so clearing filters at once and does
    // not wait for the search delay.
    QCOMPARE(shownIds(*_screen), (QList<qint64>{8, 7, 9}));
}

// A chip changes the screen's choice at once, but the list stays as it is until something filters:
// a change in the search field, or the sheet's confirm button. Closing the sheet by its mark does
// not filter.
void TestMarketPlaceBookings::sheetChoicesWaitForTheNextFiltering()
{
    open();
    QVERIFY(waitLoaded());
    BookingsFilterSheet *sheet = _screen->openFilterSheet();
    QTest::mouseClick(sheet->chip(QStringLiteral("status"), QStringLiteral("confirmed")), Qt::LeftButton);
    QCOMPARE(_screen->_selectedStatus, QStringLiteral("confirmed"));
    // Waited for, since the chip may take on its selected look only after the click has been
    // handled.
    QTRY_VERIFY(sheet->chip(QStringLiteral("status"), QStringLiteral("confirmed"))->property("selected").toBool());
    QTest::mouseClick(sheet->findChild<QWidget *>(QStringLiteral("closeSheet")), Qt::LeftButton);
    QCOMPARE(shownIds(*_screen), (QList<qint64>{8, 7, 9}));
    // The next filtering takes the choice.
    _screen->searchField()->setText(QStringLiteral(" "));
    // Typing a blank and removing it leaves the search empty but still counts as a change. The
    // filtering that follows therefore narrows by the status alone.
    _screen->searchField()->clear();
    _timers.advanceTo(_timers.now() + 500ms);
    QCOMPARE(shownIds(*_screen), QList<qint64>{8});

    sheet = _screen->openFilterSheet();
    QTest::mouseClick(sheet->chip(QStringLiteral("type"), QStringLiteral("product")), Qt::LeftButton);
    // The button is waited for because it may not be there right after the chip was clicked.
    QTRY_VERIFY(sheet->confirmButton());
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    // Confirming filters at once. The earlier choice of "confirmed" still holds, and the one
    // confirmed booking, 8, is a service, so together with "product" nothing is left.
    QCOMPARE(shownIds(*_screen), QList<qint64>{});
}

// A new key does not restart the delay of the one before. Keys at 0, 100 and 200 ms each filter
// 500 ms later, at 500, 600 and 700 ms, which makes three runs and not a single one at the end.
void TestMarketPlaceBookings::everyKeystrokeFiltersOnce()
{
    open();
    QVERIFY(waitLoaded());
    int filterings = 0;
    // Earlier tests may already have moved the fake clock, so all times are counted from here.
    const std::chrono::milliseconds start = _timers.now();
    QTest::keyClick(_screen->searchField(), 'g');
    _timers.advanceTo(start + 100ms);
    QTest::keyClick(_screen->searchField(), 'r');
    _timers.advanceTo(start + 200ms);
    QTest::keyClick(_screen->searchField(), 'a');
    // Empties the filtered list and then advances the clock. If the list has entries again, a
    // filtering ran in that step. This works because the field already reads "gra" before the
    // first run is due, and that always finds Grace's booking 7.
    const auto filteredAt = [&](std::chrono::milliseconds at) {
        _screen->_filteredBookings = Json::Array();
        _timers.advanceTo(start + at);
        if (!_screen->_filteredBookings.empty())
            ++filterings;
    };
    // One millisecond before the first delay ends nothing may have run, which fixes the delay at
    // 500 ms from below.
    filteredAt(499ms);
    QCOMPARE(filterings, 0);
    filteredAt(500ms);
    filteredAt(600ms);
    filteredAt(700ms);
    QCOMPARE(filterings, 3);
    QCOMPARE(shownIds(*_screen), QList<qint64>{7});
}

// The closed card and the opened one are listed apart because a missing time differs: the closed
// card leaves it out, the opened one says "Flexible". The first row's total is 12.5 x 3 = 37.50,
// and its time loses the seconds.
void TestMarketPlaceBookings::card_data()
{
    QTest::addColumn<QString>("booking");
    QTest::addColumn<QStringList>("closed"); // id, total, status badge, date, time
    QTest::addColumn<QStringList>("open");   // quantity, unit price, time
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("action");
    QTest::addRow("texts") << R"({"id": 7, "service_id": 201, "status": "pending", "booking_date": "2025-06-10",
                                 "start_time": "09:30:00", "meta": {"price": "12.5", "quantity": "3"}})"
                           << QStringList{"#7", "$37.50", "PENDING", "10 Jun 2025", "09:30"}
                           << QStringList{"3x", "$12.50", "09:30"} << "#ffff9800" << true;
    // The quantity 2.9 is cut to 2 before the total is worked out, so 4 x 2 gives 8.00 and not
    // 11.60. The long id is shortened to its first eight digits.
    QTest::addRow("whole quantity") << R"({"id": 123456789012, "status": "confirmed",
                                          "meta": {"price": 4, "quantity": 2.9}})"
                                    << QStringList{"#12345678", "$8.00", "CONFIRMED", "12 Jun 2025", ""}
                                    << QStringList{"2x", "$4.00", "Flexible"} << "#ff4caf50" << true;
    // An unreadable price counts as 0 and a missing quantity as 1. "Pending" with a capital gets
    // the pending badge and colour but no action button, so the button depends on the exact
    // spelling.
    QTest::addRow("unreadable price") << R"({"status": "Pending", "meta": {"price": "abc"}})"
                                      << QStringList{"#N/A", "$0.00", "PENDING", "12 Jun 2025", ""}
                                      << QStringList{"1x", "$0.00", "Flexible"} << "#ffff9800" << false;
    // A missing status is shown as pending, yet it offers no action either.
    QTest::addRow("no status") << R"({"id": 5})" << QStringList{"#5", "$0.00", "PENDING", "12 Jun 2025", ""}
                               << QStringList{"1x", "$0.00", "Flexible"} << "#ffff9800" << false;
    // A date that cannot be read is shown as it came, unlike a missing one, which becomes the
    // current day.
    QTest::addRow("completed") << R"({"id": 6, "status": "completed", "booking_date": "next week"})"
                               << QStringList{"#6", "$0.00", "COMPLETED", "next week", ""}
                               << QStringList{"1x", "$0.00", "Flexible"} << "#ff9e9e9e" << false;
}

void TestMarketPlaceBookings::card()
{
    QFETCH(QString, booking);
    QFETCH(QStringList, closed);
    QFETCH(QStringList, open);
    QFETCH(QString, colour);
    QFETCH(bool, action);
    // Leaves the row's booking as the only one, so the first card is the one under test. It must
    // be set before the screen opens and reads it.
    _bookings = Json::Array{parsed(booking)};
    // The column "open" fetched above hides the method of that name, hence the this->.
    this->open();
    QVERIFY(waitLoaded());
    QWidget *card = _screen->cards().value(0);
    QVERIFY(card);
    QCOMPARE((QStringList{textIn(card, "cardId"), textIn(card, "cardTotal"), textIn(card, "statusBadge"),
                          textIn(card, "cardDate"), textIn(card, "cardTime")}),
             closed);
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("statusBadge"))->property("colour").toString(), colour);
    // The clock symbol has to come and go with the time text, the last entry of the closed values.
    QCOMPARE(card->findChild<QWidget *>(QStringLiteral("cardClock")) != nullptr, !closed.last().isEmpty());
    QVERIFY(!card->findChild<QPushButton *>(QStringLiteral("statusAction")));

    QTest::mouseClick(card, Qt::LeftButton);
    // Looked up again after the click, so that the checks do not depend on the widget from before
    // the card was opened.
    card = _screen->cards().value(0);
    QVERIFY(card->property("open").toBool());
    QStringList details;
    // Goes through the names in a fixed order, so the collected values match the table however the
    // card arranges its details. A name shown twice or not at all changes the length of the list
    // and fails the comparison.
    for (const char *name : {"Quantity", "Unit Price", "Time"}) {
        for (QLabel *value : card->findChildren<QLabel *>(QStringLiteral("detailValue"))) {
            if (value->property("detail").toString() == QLatin1String(name))
                details.append(value->text());
        }
    }
    QCOMPARE(details, open);
    QCOMPARE(card->findChild<QPushButton *>(QStringLiteral("statusAction")) != nullptr, action);
}

// A 200 alone brings the general "Updated successfully". The screen's own message and the reload
// also need "success": true in the answer. A refusal shows the server's message behind the
// screen's own words and reloads nothing.
void TestMarketPlaceBookings::statusEdit_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("bars");
    QTest::addColumn<bool>("reloads");
    QTest::addRow("accepted") << 200 << R"({"success":true})"
                              << QStringList{"Updated successfully", "Booking status updated successfully"} << true;
    QTest::addRow("no success") << 200 << "{}" << QStringList{"Updated successfully"} << false;
    QTest::addRow("refused") << 422 << R"({"message":"This booking can no longer be changed."})"
                             << QStringList{"Failed to update booking status: This booking can no longer be changed."}
                             << false;
}

void TestMarketPlaceBookings::statusEdit()
{
    QFETCH(int, status);
    QFETCH(QString, answer);
    QFETCH(QStringList, bars);
    QFETCH(bool, reloads);
    _api.server->script("POST", QStringLiteral("/api/edit"), ScriptedAnswer::jsonText(status, answer.toStdString()));
    open();
    QVERIFY(waitLoaded());
    // The server holds the booking as cancelled once the edit went through.
    _bookings[0].get_object()["status"] = "cancelled";
    // Forgets the first load, so that any booking read counted later is a reload caused by the
    // edit.
    _api.server->clearRequests();
    // The action button exists only on an opened card.
    _screen->toggleExpanded(QStringLiteral("7"));
    QPushButton *cancel =
        _screen->cardOf(QStringLiteral("7"))->findChild<QPushButton *>(QStringLiteral("statusAction"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel Booking"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY(!_api.server->requestsTo(QStringLiteral("/api/edit")).isEmpty());
    const RecordedRequest edit = _api.server->requestsTo(QStringLiteral("/api/edit")).front();
    // Model and id travel in the query, and the body carries nothing but the changed field.
    QCOMPARE(edit.query.toString(), QStringLiteral("model=Booking&id=7"));
    QCOMPARE(QString::fromUtf8(edit.body), QStringLiteral(R"({"status":"cancelled"})"));
    QTRY_COMPARE(barTexts(*_api.messenger).size(), bars.size());
    // The wait above ends as soon as enough messages are there. Settling afterwards gives a
    // surplus one the chance to appear and fail the exact comparison.
    settleEventLoop();
    QCOMPARE(barTexts(*_api.messenger), bars);
    QVERIFY(waitLoaded());
    int reads = 0;
    for (const RecordedRequest &request : _api.server->requestsTo(fetchData))
        reads += Json::text(request.json()->get_object(), "model") == QLatin1String("Booking");
    QCOMPARE(reads, reloads ? 1 : 0);
    // The server's list already says cancelled in every row. Without a reload the badge still
    // reads PENDING, so the card changes through a new read and not by assuming that the edit
    // worked.
    QCOMPARE(textIn(_screen->cardOf(QStringLiteral("7")), "statusBadge"),
             reloads ? QStringLiteral("CANCELLED") : QStringLiteral("PENDING"));
}

void TestMarketPlaceBookings::editWithoutConnectionIsQueued()
{
    // The connection breaks instead of giving an answer, which unlike a refusal says nothing about
    // whether the booking may be changed.
    _api.server->script("POST", QStringLiteral("/api/edit"), ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    open();
    QVERIFY(waitLoaded());
    // Calls the edit directly and waits for it to end, so the queue can be read right afterwards.
    run(_screen->_updateBookingStatus(QStringLiteral("8"), QStringLiteral("completed")));
    settleEventLoop();
    const QList<QueueItem> queued = run(QueueSystem::getAllItems()).value();
    QCOMPARE(queued.size(), 1);
    QCOMPARE(queued.first().model, QStringLiteral("Booking"));
    QCOMPARE(QueueItem::recordIdText(queued.first().recordId), QStringLiteral("8"));
    QCOMPARE(written(queued.first().requestBody), QStringLiteral(R"({"status":"completed"})"));
    // The edit has neither failed nor succeeded yet, so neither of the screen's messages may
    // appear. Other messages are allowed.
    for (const QString &text : barTexts(*_api.messenger))
        QVERIFY2(!text.startsWith(QLatin1String("Failed to update booking status")) &&
                     !text.contains(QLatin1String("Booking status updated")),
                 qPrintable(text));
}

void TestMarketPlaceBookings::openCardStaysOpenAcrossAReload()
{
    open();
    QVERIFY(waitLoaded());
    _screen->toggleExpanded(QStringLiteral("8"));
    // Waits for the whole reload. The cards are then looked up again by booking id, since an
    // opened state kept in an old card would not prove that it outlasts the reload.
    run(_screen->_refreshBookings());
    QVERIFY(_screen->cardOf(QStringLiteral("8"))->property("open").toBool());
    QVERIFY(!_screen->cardOf(QStringLiteral("7"))->property("open").toBool());
}

// Closes the screen while its read is still under way. Nothing is compared at the end: the test
// passes if the late answer arrives without touching the deleted screen.
void TestMarketPlaceBookings::reloadAfterCloseChangesNothing()
{
    open();
    QVERIFY(waitLoaded());
    _api.server->script("POST", fetchData,
                        ScriptedAnswer::json(200, Json::Object{{"data", Json::Array()}}).after(300ms));
    // Started without waiting, so the read is still open when the screen closes.
    _screen->_refreshBookings();
    _navigator->close(_screen);
    // The pointer turns null only when the screen is really deleted, which has to happen before
    // the answer comes for the test to mean anything.
    QTRY_VERIFY(!_screen);
    // Longer than the answer's 300 ms, so it arrives while the test is still running and not
    // during cleanup.
    QTest::qWait(400);
}

QTEST_MAIN(TestMarketPlaceBookings)
#include "test_market_place_bookings.moc"
