// The vendor list: table or cards by width, card columns by the window, the
// cells and cards with their "N/A" and dates, the empty panel and footer, the
// local search, sorting, the server-busy dialog, the refresh from the server,
// and the demo's two pages from the side menu.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/login/cubit/login_cubit.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/vendors/vendor_create_screen.h"
#include "modules/vendors/vendor_details_screen.h"
#include "modules/vendors/vendor_view_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/components/search_field_with_filter.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "support/side_menu_route.h"
#include "widgets/formFields/text_custom_field.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

#include <ctime>

namespace {

const QString fetchRoute = QStringLiteral("/api/fetchData");

// The rows are uneven on purpose: the second has no email, no updated_at and a created_at that is
// not a date, and the third has a created_at with no time. The names are not in alphabetical
// order, so sorting moves the last row to the top.
const char *threeVendors = R"([
  {"id":1,"name":"Office Supply Depot","email":"orders@osd.example","phone":"4165550131",
   "created_at":"2024-03-05T10:00:00.000000Z","updated_at":"2024-05-17T20:05:00Z"},
  {"id":2,"name":"Northern Paper","phone":"5145550147","created_at":"not a date"},
  {"id":3,"name":"Acme Courier","email":"ops@acme.example","phone":"7165550140",
   "created_at":"2024-06-01","updated_at":"2024-06-02T08:30:00.000000Z"}
])";

// Parses the text afresh on each call, so a test can add rows to its own copy without changing
// what another test sees.
Json::Array vendors(const char *text = threeVendors)
{
    return parsed(text).as_array();
}

// Builds a page answer in the server's shape. A total below zero means "as many as the rows
// given", so onePage(vendors()) reports 3, while onePage(vendors(), 2, 13) carries three rows but
// claims 13 over two pages. current_page is 1 whichever page was asked for.
ScriptedAnswer onePage(const Json::Array &rows, int lastPage = 1, qint64 total = -1)
{
    return ScriptedAnswer::json(200, Json::Object{{"data", rows},
                                                  {"current_page", 1},
                                                  {"last_page", lastPage},
                                                  {"total", total < 0 ? std::int64_t(rows.size()) : total}});
}

// A tap on the point of the table, given in the table's coordinates.
void tapTable(GenericTableWidget *table, QPoint at)
{
    // mouseClick sends the event straight to the widget it is given, so the click has to go to the
    // child under the point, with the point mapped into that child's coordinates. childAt gives
    // null where no child lies; QVERIFY then marks the test failed but returns only from this
    // helper, not from the test that called it.
    QWidget *target = table->childAt(at);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, at));
}

// Turns a row of cells into plain strings so that it can be compared with a QStringList in one
// step. An invalid variant comes out as an empty string, not as "N/A".
QStringList texts(const QVariantList &cells)
{
    QStringList shown;
    for (const QVariant &cell : cells)
        shown.append(cell.toString());
    return shown;
}

} // namespace

// QtTest runs init and cleanup around each test slot, and around each row of its _data slot, so
// every case starts with its own server, window and navigator. Most tests script the fetch route
// first and then call open(), since the screen asks for its page as soon as it opens.
class TestVendorViewScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cells_data();
    void cells();
    void createdDay_data();
    void createdDay();
    void openingAsksForTheSavedFiltersAndPageOne();
    void widthChoosesTableOrCards_data();
    void widthChoosesTableOrCards();
    void cardColumnsFollowTheWindow_data();
    void cardColumnsFollowTheWindow();
    void tableAndCardsShowNotAvailable();
    void emptyPageShowsThePanelAndTheFooter();
    void searchOnPhoneNarrowsWithoutARequest();
    void pageLoadBringsTheSearchBackClosed();
    void sortedRowOpensItsOwnVendor();
    void cardOpensItsVendor();
    void failedPageShowsTheBusyDialogAlone();
    void refreshReadsTheServerForACachedPage();
    void addButtonOpensTheCreateForm();

    void demoPagesFromTheSideMenu();

private:
    // With windowWidth left at 0 the window is as wide as the navigator; a larger value makes only
    // the window wider.
    VendorViewScreen *open(int width = 1280, int windowWidth = 0);
    VendorCard *card(int index) const;
    // Holds all fetches recorded so far in this test, so a later size compared with an earlier one
    // shows whether a step asked the server.
    QList<RecordedRequest> fetches() const { return _api.server->requestsTo(fetchRoute); }

    ApiFixture _api;
    // Owns the navigator as its parent, so resetting this pointer also ends the navigator.
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // Set by open(), or by the demo test from the navigator's top. Not owned here; it is valid
    // only while _window lives.
    VendorViewScreen *_screen = nullptr;
};

void TestVendorViewScreen::initTestCase()
{
    // Times the server wrote in UTC must not turn into this zone's.
    qputenv("TZ", "Asia/Tokyo");
    // Makes the C library read the changed TZ. Tokyo is nine hours ahead of UTC, so a converted
    // 20:05Z would show as 05:05 AM on the next day and the comparison would fail.
    tzset();
}

void TestVendorViewScreen::init()
{
    // Has to come first, as the logger's folder and the scripted server below are taken from this
    // fixture. If it fails, QtTest skips the test that follows.
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    Navigator::setNavigatorKey(_navigator);
}

// Runs after a failed test too, so nothing global carries over into the next one. The order is
// roughly that of init() reversed.
void TestVendorViewScreen::cleanup()
{
    // Cleared before the window goes, so the global key does not point at a deleted navigator.
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    _screen = nullptr;
    // Lets queued events run out while the stream manager, the session and the server are still
    // there for them.
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    LoginCubit::setCandidatesForTesting(std::nullopt);
    AppSession::instance().resetForTesting();
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

VendorViewScreen *TestVendorViewScreen::open(int width, int windowWidth)
{
    // The window takes the larger of the two widths, so the navigator always fits in it.
    _window->resize(std::max(width, windowWidth), 800);
    _navigator->resize(width, 800);
    _window->show();
    _screen = new VendorViewScreen;
    _navigator->open(_screen);
    // Either a finished load or the busy dialog ends the wait, so a test of a failing page can use
    // open() as well. Running out of the five seconds only prints a warning; the test's own checks
    // then have to fail.
    if (!QTest::qWaitFor([this] { return !_screen->pages()->loading() || _screen->showsServerBusy(); }, 5000))
        qWarning("the vendors did not load");
    // Keeps the event loop running a little longer, so that layout work posted by the load is done
    // before sizes and positions are read.
    QTest::qWait(20);
    return _screen;
}

// The index is the order in which the cards were added to the grid, not a row or column. An index
// past the end gives null, which lets callers wait for a card with QTRY_VERIFY(card(n) && ...).
// The cards' widget must already have its grid layout.
VendorCard *TestVendorViewScreen::card(int index) const
{
    auto *grid = qobject_cast<QGridLayout *>(_screen->frame()->cards()->widget()->layout());
    QLayoutItem *item = grid->itemAt(index);
    return item ? qobject_cast<VendorCard *>(item->widget()) : nullptr;
}

// The rows fix when a cell reads "N/A": for a missing key, for null, and for an updated_at that is
// no date. An empty string is a value and stays empty, as the email in the "not a date" row shows.
void TestVendorViewScreen::cells_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("complete, the server's clock time")
        << R"({"name":"Depot","email":"a@b.example","phone":"416","updated_at":"2024-05-17T20:05:00Z"})"
        << QStringList{"Depot", "a@b.example", "416", "2024-05-17 08:05 PM"};
    QTest::newRow("morning with microseconds")
        << R"({"name":"Depot","email":"a@b.example","phone":"416","updated_at":"2024-06-02T08:30:00.000000Z"})"
        << QStringList{"Depot", "a@b.example", "416", "2024-06-02 08:30 AM"};
    QTest::newRow("nothing but the id") << R"({"id":4})" << QStringList{"N/A", "N/A", "N/A", "N/A"};
    // The phone is larger than 2147483647, the top of a signed 32-bit integer, so this row also
    // fails if the number is read as an int.
    QTest::newRow("nulls and a number") << R"({"name":null,"email":null,"phone":4165550131,"updated_at":null})"
                                        << QStringList{"N/A", "N/A", "4165550131", "N/A"};
    QTest::newRow("updated_at not a date")
        << R"({"name":"X","email":"","phone":"1","updated_at":"yesterday"})" << QStringList{"X", "", "1", "N/A"};
    QTest::newRow("updated_at a number") << R"({"name":"X","email":"e","phone":"1","updated_at":20240517})"
                                         << QStringList{"X", "e", "1", "N/A"};
}

void TestVendorViewScreen::cells()
{
    QFETCH(QString, vendor);
    QFETCH(QStringList, cells);
    // Called on the class without a screen, so these rows need no answer from the server. The
    // cells come in column order: name, email, phone, last updated.
    QCOMPARE(texts(VendorViewScreen::cells(parsed(vendor).as_object())), cells);
}

void TestVendorViewScreen::createdDay_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("day");
    // Half past eleven at night in UTC is already 2024-03-06 in Tokyo, so a day taken after
    // conversion to local time would be one too late.
    QTest::newRow("UTC moment, as written") << R"({"created_at":"2024-03-05T23:30:00.000000Z"})"
                                            << "2024-03-05";
    QTest::newRow("a date alone") << R"({"created_at":"2024-06-01"})"
                                  << "2024-06-01";
    QTest::newRow("absent") << R"({})"
                            << "N/A";
    QTest::newRow("not a date") << R"({"created_at":"soon"})"
                                << "N/A";
}

void TestVendorViewScreen::createdDay()
{
    QFETCH(QString, vendor);
    QFETCH(QString, day);
    QCOMPARE(VendorViewScreen::createdDay(parsed(vendor).as_object()), day);
}

void TestVendorViewScreen::openingAsksForTheSavedFiltersAndPageOne()
{
    _api.server->script("POST", fetchRoute, onePage(vendors()));
    open(1280);
    const QList<RecordedRequest> filters = _api.server->requestsTo(QStringLiteral("/api/getFilter"));
    QCOMPARE(filters.size(), 1);
    // In the raw string the double backslashes are JSON escapes; the value sent has single ones.
    QCOMPARE(written(*filters.first().json()), QStringLiteral(R"({"filter_model":"App\\Models\\VendorForm"})"));
    QCOMPARE(fetches().size(), 1);
    QCOMPARE(written(*fetches().first().json()), QStringLiteral(R"({"model":"VendorForm","page":1})"));
    // The page answer is also kept in local storage under this key. The refresh test reads the
    // same entry to see it replaced.
    QVERIFY(_api.stored(QStringLiteral("VendorFormF0P1")).is_object());
    QCOMPARE(AppSession::instance().currentPage(), QStringLiteral("vendor"));
    QCOMPARE(_screen->frame()->table()->columnTitles(), (QStringList{"Name", "Email", "Phone", "Last Updated"}));
}

void TestVendorViewScreen::widthChoosesTableOrCards_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    // The two rows sit on either side of the limit: 1000 is the last width with cards, 1001 the
    // first with the table.
    QTest::newRow("1000: cards") << 1000 << false;
    QTest::newRow("1001: table") << 1001 << true;
}

void TestVendorViewScreen::widthChoosesTableOrCards()
{
    QFETCH(int, width);
    QFETCH(bool, table);
    _api.server->script("POST", fetchRoute, onePage(vendors()));
    open(width);
    QTRY_COMPARE(_screen->frame()->showsTable(), table);
}

void TestVendorViewScreen::cardColumnsFollowTheWindow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("columns");
    QTest::newRow("349") << 349 << 1;
    QTest::newRow("700") << 700 << 2;
    QTest::newRow("1000") << 1000 << 2;
}

void TestVendorViewScreen::cardColumnsFollowTheWindow()
{
    QFETCH(int, window);
    QFETCH(int, columns);
    _api.server->script("POST", fetchRoute, onePage(vendors()));
    // Window and navigator get the same width here. All three widths are at most 1000, so the
    // frame shows cards and not the table.
    open(window);
    QVERIFY(!_screen->frame()->showsTable());
    QTRY_COMPARE(_screen->frame()->shownCardColumns(), columns);
    QCOMPARE(card(0)->height(), 150);
    // QRect::right() is the last pixel inside the card, hence the extra 1: a card ending at pixel
    // 341 with its neighbour starting at 350 leaves 350 - 341 - 1 = 8. In a single column the
    // second card lies below the first, so the same gap is measured downwards with bottom().
    if (columns > 1)
        QCOMPARE(card(1)->x() - card(0)->geometry().right() - 1, 8);
    else
        QCOMPARE(card(1)->y() - card(0)->geometry().bottom() - 1, 8);
}

void TestVendorViewScreen::tableAndCardsShowNotAvailable()
{
    _api.server->script("POST", fetchRoute, onePage(vendors()));
    open(1280);
    GenericTableWidget *table = _screen->frame()->table();
    QCOMPARE(texts(table->shownRow(0)),
             (QStringList{"Office Supply Depot", "orders@osd.example", "4165550131", "2024-05-17 08:05 PM"}));
    QCOMPARE(texts(table->shownRow(1)), (QStringList{"Northern Paper", "N/A", "5145550147", "N/A"}));

    // Only the navigator shrinks while the window stays 1280 wide, so the switch to cards must
    // follow the room the screen itself has. No new page is scripted; the cards show the rows
    // already loaded.
    _navigator->resize(800, 800);
    QTRY_VERIFY(card(2) && card(2)->isVisible());
    // An elided label may show a shortened text, so its full text is compared. The cast is not
    // checked: the lambda is only for labels that are ElidedLabel, and the created label is read
    // with plain text().
    const auto full = [](QLabel *label) { return qobject_cast<ElidedLabel *>(label)->fullText(); };
    QCOMPARE(full(card(0)->nameLabel()), QStringLiteral("Office Supply Depot"));
    QCOMPARE(full(card(0)->emailLabel()), QStringLiteral("orders@osd.example"));
    QCOMPARE(card(0)->createdLabel()->text(), QStringLiteral("2024-03-05"));
    QCOMPARE(full(card(1)->emailLabel()), QStringLiteral("N/A"));
    QCOMPARE(full(card(1)->phoneLabel()), QStringLiteral("5145550147"));
    QCOMPARE(card(1)->createdLabel()->text(), QStringLiteral("N/A"));
    QVERIFY(card(0)->emailLabel()->maximumWidth() <= 145);
    QVERIFY(card(0)->phoneLabel()->maximumWidth() <= 140);
    // Colours by the parity of the position.
    QVERIFY(card(0)->even());
    QVERIFY(!card(1)->even());
    QVERIFY(card(2)->even());
}

void TestVendorViewScreen::emptyPageShowsThePanelAndTheFooter()
{
    _api.server->script("POST", fetchRoute, onePage(Json::Array()));
    open(1280);
    ListFrame *frame = _screen->frame();
    QVERIFY(frame->showsEmptyPanel());
    auto *panel = frame->findChild<MessageNoDataScreen *>();
    QVERIFY(panel);
    QCOMPARE(panel->sentence(), QStringLiteral("You have no vendors yet."));
    QVERIFY(panel->createButton());
    QCOMPARE(panel->createButton()->text(), QStringLiteral("NEW VENDORS"));
    // With no vendors at all there is nothing to search, so the box is hidden. A search that finds
    // nothing in a filled page keeps it, as the phone search test checks.
    QVERIFY(!_screen->searchField()->isVisible());
    QVERIFY(frame->footer()->isVisible());
    // The first two numbers are the page and the last page, not rows, which is why an empty list
    // still reads 1-1; only the last number is the total.
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-1 of 0"));
    QVERIFY(!frame->previousButton()->isEnabled());
    QVERIFY(!frame->nextButton()->isEnabled());

    panel->createButton()->click();
    QTRY_VERIFY(qobject_cast<VendorCreateScreen *>(_navigator->top()));
}

void TestVendorViewScreen::searchOnPhoneNarrowsWithoutARequest()
{
    _api.server->script("POST", fetchRoute, onePage(vendors()));
    open(1280);
    SearchFieldWithFilter *search = _screen->searchField();
    QVERIFY(search->isVisible());
    QCOMPARE(search->selectedFilterKey(), QStringLiteral("name"));
    QStringList keys, labels;
    for (const SearchFilter &field : search->filters()) {
        keys.append(field.key);
        labels.append(field.label);
    }
    QCOMPARE(keys, (QStringList{"name", "phone", "email"}));
    QCOMPARE(labels, (QStringList{"Name", "Phone Number", "Email Address"}));

    const qsizetype asked = fetches().size();
    QTest::mouseClick(search->searchButton(), Qt::LeftButton);
    // Emits the menu's signal directly instead of opening a popup. Index 1 is the second entry of
    // the filter list checked above, the phone.
    emit search->filterMenu()->activated(1);
    QCOMPARE(search->selectedFilterKey(), QStringLiteral("phone"));
    // Only 5145550147 contains 514, so one row of the three is left.
    QTest::keyClicks(search->searchField(), QStringLiteral("514"));
    QCOMPARE(_screen->pages()->rowCount(), 1);
    QCOMPARE(_screen->frame()->table()->shownRow(0).value(0).toString(), QStringLiteral("Northern Paper"));

    // The keys are added to what is already typed, so the box now holds 514999, which matches no
    // phone.
    QTest::keyClicks(search->searchField(), QStringLiteral("999"));
    QCOMPARE(_screen->pages()->rowCount(), 0);
    QVERIFY(search->isVisible());
    QVERIFY(!_screen->frame()->showsEmptyPanel());
    // The footer keeps the server's total of 3; narrowing the rows locally does not touch it.
    QCOMPARE(_screen->frame()->footer()->text(), QStringLiteral("Showing 1-1 of 3"));
    // Gives a delayed request time to reach the server before the count is compared.
    QTest::qWait(50);
    QCOMPARE(fetches().size(), asked);

    QTest::mouseClick(search->closeButton(), Qt::LeftButton);
    QCOMPARE(_screen->pages()->rowCount(), 3);
}

void TestVendorViewScreen::pageLoadBringsTheSearchBackClosed()
{
    // A last page of 2 is what enables the next button. The same script answers the second page
    // too, so the same three rows come back.
    _api.server->script("POST", fetchRoute, onePage(vendors(), 2, 13));
    open(1280);
    QTest::mouseClick(_screen->searchField()->searchButton(), Qt::LeftButton);
    QTest::keyClicks(_screen->searchField()->searchField(), QStringLiteral("acme"));
    QCOMPARE(_screen->pages()->rowCount(), 1);

    QTest::mouseClick(_screen->frame()->nextButton(), Qt::LeftButton);
    QTRY_VERIFY(!_screen->pages()->loading());
    // Asked for again after the load, because the page brings a new box; a pointer taken before
    // the click would be the old one.
    SearchFieldWithFilter *search = _screen->searchField();
    QVERIFY(search->isVisible());
    QVERIFY(!search->isOpen());
    QCOMPARE(search->searchField()->text(), QString());
    QCOMPARE(search->selectedFilterKey(), QStringLiteral("name"));
    QCOMPARE(_screen->pages()->rowCount(), 3);
    // The new box searches the rows of the page now shown.
    QTest::mouseClick(search->searchButton(), Qt::LeftButton);
    QTest::keyClicks(search->searchField(), QStringLiteral("northern"));
    QCOMPARE(_screen->pages()->rowCount(), 1);
}

void TestVendorViewScreen::sortedRowOpensItsOwnVendor()
{
    _api.server->script("POST", fetchRoute, onePage(vendors()));
    open(1280);
    GenericTableWidget *table = _screen->frame()->table();
    // Name ascending: Acme Courier, Northern Paper, Office Supply Depot.
    tapTable(table, table->headerCellRect(0).center());
    QCOMPARE(table->shownRow(0).value(0).toString(), QStringLiteral("Acme Courier"));
    // Row 0 on display is now the third row of the answer. Opening by the displayed index without
    // mapping it back would show Office Supply Depot instead of Acme Courier.
    tapTable(table, table->cellRect(0, 0).center());
    auto *details = qobject_cast<VendorDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    QCOMPARE(written(details->vendor()), written(vendors().at(2)));
}

void TestVendorViewScreen::cardOpensItsVendor()
{
    _api.server->script("POST", fetchRoute, onePage(vendors()));
    open(800);
    QTRY_VERIFY(card(1) && card(1)->isVisible());
    // The point is 6 pixels from the right edge and 30 from the bottom, at y = 120 in a card 150
    // high, so the click is tried near the card's edge and not at its centre.
    QTest::mouseClick(card(1), Qt::LeftButton, {}, QPoint(card(1)->width() - 6, card(1)->height() - 30));
    auto *details = qobject_cast<VendorDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    QCOMPARE(Json::integer(details->vendor(), "id"), 2);
}

void TestVendorViewScreen::failedPageShowsTheBusyDialogAlone()
{
    _api.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    open(1280);
    QTRY_VERIFY(_screen->showsServerBusy());
    // The dialog is found by its object name, so renaming that object breaks this test.
    auto *panel = _screen->findChild<QWidget *>(QStringLiteral("rateLimitDialog"));
    QVERIFY(panel && panel->isVisible());
    QVERIFY(!_screen->appBar()->isVisible());
    QVERIFY(!_screen->frame()->isVisible());
    QVERIFY(!_screen->searchField()->isVisible());
}

void TestVendorViewScreen::refreshReadsTheServerForACachedPage()
{
    _api.server->script("POST", fetchRoute, onePage(vendors()));
    open(1280);
    QCOMPARE(fetches().size(), 1);
    // The page is stored: a cache-first read would ask nothing and show the three.
    Json::Array four = vendors();
    four.push_back(Json::Object{{"id", 4}, {"name", "Daniel Okafor Printing"}});
    // The server's answer now differs from the stored page, so a fourth row can only come from a
    // new request.
    _api.server->script("POST", fetchRoute, onePage(four));
    QToolButton *refresh = _screen->frame()->footerRow()->refreshButton();
    QVERIFY(refresh && refresh->isVisible());
    QTest::mouseClick(refresh, Qt::LeftButton);
    QTRY_COMPARE(_screen->frame()->table()->rowCount(), 4);
    // One request from opening and one from the refresh; the next check shows that the refresh
    // asks for page one with the same body as the opening did.
    QCOMPARE(fetches().size(), 2);
    QCOMPARE(written(*fetches().last().json()), QStringLiteral(R"({"model":"VendorForm","page":1})"));
    const Json::Value stored = _api.stored(QStringLiteral("VendorFormF0P1"));
    // The stored entry wraps the server's answer in its own "data", so the rows lie two levels
    // down, in the "data" inside "data".
    QCOMPARE(Json::array(stored.as_object().at("data").as_object(), "data")->size(), std::size_t(4));
}

void TestVendorViewScreen::addButtonOpensTheCreateForm()
{
    _api.server->script("POST", fetchRoute, onePage(vendors()));
    open(1280);
    auto *add = _screen->appBar()->findChild<QToolButton *>(QStringLiteral("add"));
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<VendorCreateScreen *>(_navigator->top()));
    _navigator->pop();
    QTRY_COMPARE(_navigator->top(), _screen);
    // Coming back may load the page again, so the rows are counted only once nothing is loading.
    QTRY_VERIFY(!_screen->pages()->loading());
    QCOMPARE(_screen->frame()->table()->rowCount(), 3);
}

void TestVendorViewScreen::demoPagesFromTheSideMenu()
{
    DemoBackend demo(*_api.server);
    // Drops the answers scripted in init(), so that the demo backend replies to the requests from
    // here on.
    _api.server->clearScripts();
    signInAsDemoAdministrator(*_api.server);
    // The side menu creates the screen here, so open() is not used and the sizes it would set are
    // set by hand.
    _window->resize(1280, 900);
    _navigator->resize(1280, 900);
    _window->show();
    openFromSideMenu(_navigator, QStringLiteral("vendor"));
    // The assignment inside the check is intended: it is repeated until the top screen is the
    // vendor list, and _screen then holds it for the checks below.
    QTRY_VERIFY((_screen = qobject_cast<VendorViewScreen *>(_navigator->top())));
    QTRY_VERIFY(!_screen->pages()->loading() && _screen->pages()->rowCount() == 10);
    ListFrame *frame = _screen->frame();
    // Twelve vendors at ten to a page make two pages, so this is page 1 of 2, and the second page
    // holds the remaining two.
    QCOMPARE(frame->footer()->text(), QStringLiteral("Showing 1-2 of 12"));
    QTest::mouseClick(frame->nextButton(), Qt::LeftButton);
    QTRY_COMPARE(frame->footerRow()->pageLabel()->text(), QStringLiteral("2 / 2"));
    QTRY_VERIFY(!_screen->pages()->loading());
    QCOMPARE(frame->table()->rowCount(), 2);
    QVERIFY(!frame->nextButton()->isEnabled());
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestVendorViewScreen)
#include "test_vendor_view_screen.moc"
