// The actual timesheet list: the body only with 5010, the state labels, the
// loader's error as the empty panel, table or cards by width, the search by
// name, a row opening the calendar, and the demo list from the side menu.
#include "Api/sync_stream_manager.h"
#include "modules/employees/timesheet_details_screen.h"
#include "modules/employees/timesheet_view_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/list_frame.h"
#include "shared/components/search_field_with_filter.h"
#include "shared/components/slide_menu_drawer.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "support/side_menu_route.h"
#include "widgets/formFields/text_custom_field.h"

#include <QGridLayout>

namespace {

const QString fetchRoute = QStringLiteral("/api/fetchData");

// The answer names page 1 as both the current and the last page, so the rows given are the
// complete list.
ScriptedAnswer onePage(const Json::Array &rows)
{
    return ScriptedAnswer::json(
        200, Json::Object{{"data", rows}, {"current_page", 1}, {"last_page", 1}, {"total", std::int64_t(rows.size())}});
}

// The first two sheets share the word "rota" for the search. The third has no dates, no creation
// time and an unheard-of state, for the fallbacks.
Json::Array sheets()
{
    return parsed(R"([{"id":1,"name":"North rota","status":"new","s_date":"2026-12-01","e_date":"2026-12-31",
                       "created_at":"2026-11-20T08:30:00.000000Z"},
                      {"id":2,"name":"South rota","status":"confirmed","s_date":"2026-11-01","e_date":"2026-11-30",
                       "created_at":"2026-10-20T08:30:00.000000Z"},
                      {"id":3,"name":"Odd one","status":"foo"}])")
        .as_array();
}

} // namespace

// init() stores 5010 and scripts the three sheets; a test changes either before it calls open(),
// which puts the screen into _screen and waits for its first load. card() and most checks read
// _screen, so they only work after that.
class TestTimesheetViewScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void withoutThePermissionTheBodyIsEmpty_data();
    void withoutThePermissionTheBodyIsEmpty();
    void stateLabels_data();
    void stateLabels();
    void tableCellsAndBadge();
    void loaderErrorShowsTheEmptyPanel();
    void widthChoosesTableOrCards_data();
    void widthChoosesTableOrCards();
    void searchByName();
    void cardOpensTheCalendar();
    void demoFromTheSideMenu();

private:
    TimesheetViewScreen *open(int width = 1280);
    QWidget *card(int index) const;

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // The navigator holds the screen; this plain pointer is cleared in cleanup() once the window
    // has taken the screen with it.
    TimesheetViewScreen *_screen = nullptr;
};

void TestTimesheetViewScreen::init()
{
    QVERIFY(_api.setUp());
    // The log folder lies in the fixture's home, so the logger can only be set after setUp().
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    // The list body needs 5010. The test for the empty body stores the list again without it.
    QVERIFY(run(StoredList::save(QStringLiteral("permissions"), Json::Array{2010, 5010})));
    scriptListStart(*_api.server);
    _api.server->script("POST", fetchRoute, onePage(sheets()));
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
}

void TestTimesheetViewScreen::cleanup()
{
    // The window is destroyed before the stream manager is removed and the session reset, so that
    // no screen is still up while these are taken away.
    _window.reset();
    _screen = nullptr;
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    // The login candidates and the session belong to the process, not to a test, and would
    // otherwise carry over into the next one.
    LoginCubit::setCandidatesForTesting(std::nullopt);
    AppSession::instance().resetForTesting();
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

TimesheetViewScreen *TestTimesheetViewScreen::open(int width)
{
    // The size is set before the screen is made, because the width decides between table and
    // cards.
    _window->resize(width, 800);
    _navigator->resize(width, 800);
    _window->show();
    _screen = new TimesheetViewScreen;
    _navigator->open(_screen);
    // A failed load is only a warning here: QVERIFY returns without a value and cannot be used in
    // a function that returns a pointer. The checks of the calling test then fail.
    if (!QTest::qWaitFor([this] { return !_screen->pages()->loading(); }, 5000))
        qWarning("the timesheets did not load");
    QTest::qWait(50);
    return _screen;
}

// The index counts in the order of the grid, which is that of the rows. Without a grid, or past
// its last card, the result is null.
QWidget *TestTimesheetViewScreen::card(int index) const
{
    auto *grid = qobject_cast<QGridLayout *>(_screen->frame()->cards()->widget()->layout());
    QLayoutItem *item = grid ? grid->itemAt(index) : nullptr;
    return item ? item->widget() : nullptr;
}

void TestTimesheetViewScreen::withoutThePermissionTheBodyIsEmpty_data()
{
    QTest::addColumn<bool>("administration");
    QTest::newRow("staff without 5010") << false;
    QTest::newRow("the administration account") << true;
}

// The administration role gives no way round the permission: in both rows the body is missing and
// only the bar is there.
void TestTimesheetViewScreen::withoutThePermissionTheBodyIsEmpty()
{
    QFETCH(bool, administration);
    QVERIFY(run(StoredList::save(QStringLiteral("permissions"), Json::Array{2010})));
    if (administration)
        QVERIFY(run(StoredList::save(QStringLiteral("roles"), Json::Array{"administration"})));
    // This checks the ground of the test, namely that the stored role really makes the account an
    // administration account in the second row.
    QCOMPARE(RoleManager::isAdministrationAccount(), administration);
    open();
    QVERIFY(_screen->appBar()->isVisible());
    // The frame is not built at all, which is more than being hidden; the searches below confirm
    // it for the panel, the table and the search field.
    QVERIFY(!_screen->frame());
    QVERIFY(_screen->findChildren<MessageNoDataScreen *>().isEmpty());
    QVERIFY(_screen->findChildren<GenericTableWidget *>().isEmpty());
    QVERIFY(_screen->findChildren<SearchFieldWithFilter *>().isEmpty());
    // Both drawers still open from the bar.
    emit _screen->appBar()->drawerRequested();
    QTRY_VERIFY(qobject_cast<SideMenuDrawer *>(_navigator->top()));
    _navigator->pop();
    QTRY_COMPARE(_navigator->top(), static_cast<QWidget *>(_screen));
    emit _screen->appBar()->endDrawerRequested();
    QTRY_VERIFY(_navigator->top() != _screen);
}

void TestTimesheetViewScreen::stateLabels_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("new") << "new"
                         << "New" << QColor(0x44, 0x8A, 0xFF);
    QTest::newRow("in_edit") << "in_edit"
                             << "In Edit" << QColor(0xFF, 0xAB, 0x40);
    QTest::newRow("confirmed") << "confirmed"
                               << "Confirmed" << QColor(0x4C, 0xAF, 0x50);
    QTest::newRow("canceled") << "canceled"
                              << "Canceled" << QColor(0xFF, 0x52, 0x52);
    // A state outside the four known ones is labelled "Unknown" in grey and does not show its raw
    // text.
    QTest::newRow("foo") << "foo"
                         << "Unknown" << QColor(0x9E, 0x9E, 0x9E);
    QTest::newRow("a number") << "7"
                              << "Unknown" << QColor(0x9E, 0x9E, 0x9E);
}

void TestTimesheetViewScreen::stateLabels()
{
    QFETCH(QString, status);
    QFETCH(QString, label);
    QFETCH(QColor, colour);
    Json::Object sheet{{"id", 9}, {"name", "One"}};
    // The row "7" is sent as a JSON number, the others as text, so a state of the wrong type is
    // covered too.
    sheet["status"] = status == QLatin1String("7") ? Json::Value(7) : Json::fromQString(status);
    _api.server->script("POST", fetchRoute, onePage(Json::Array{sheet}));
    // A width of 600 gives cards, and the badge is looked up by name inside the first one.
    open(600);
    QCOMPARE(_screen->getStateName(status), label);
    QWidget *shown = card(0);
    QVERIFY(shown);
    auto *badge = shown->findChild<ElidedLabel *>(QStringLiteral("timesheetState"));
    QVERIFY(badge);
    // An elided label may draw a shortened text, so the full one is compared.
    QCOMPARE(badge->fullText(), label);
    QCOMPARE(badge->property("badgeColour").value<QColor>(), colour);
}

void TestTimesheetViewScreen::tableCellsAndBadge()
{
    open(1400);
    GenericTableWidget *table = _screen->frame()->table();
    QVERIFY(_screen->frame()->showsTable());
    // The cells are creation day, name, state and start day. The time is cut off
    // "2026-11-20T08:30:00.000000Z", and the end date has no cell.
    QCOMPARE(table->shownRow(0), (QVariantList{QStringLiteral("2026-11-20"), QStringLiteral("North rota"),
                                               QStringLiteral("New"), QStringLiteral("2026-12-01")}));
    // No dates and no creation time: empty cells.
    QCOMPARE(table->shownRow(2),
             (QVariantList{QString(), QStringLiteral("Odd one"), QStringLiteral("Unknown"), QString()}));
    // The add button may be absent or merely hidden; either will do.
    QVERIFY(!_screen->appBar()->findChild<QToolButton *>(QStringLiteral("add")) ||
            !_screen->appBar()->findChild<QToolButton *>(QStringLiteral("add"))->isVisible());
}

// A failed load shows the same panel as an empty list, without a button to create one and without
// the dialog for rate limits, which a 500 must not raise.
void TestTimesheetViewScreen::loaderErrorShowsTheEmptyPanel()
{
    _api.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(500, R"({"message":"down"})"));
    open();
    QTRY_VERIFY(_screen->pages()->error());
    QTRY_VERIFY(_screen->frame()->showsEmptyPanel());
    auto *panel = _screen->findChild<MessageNoDataScreen *>();
    QVERIFY(panel);
    // The shared panel writes the word in lower case.
    QCOMPARE(panel->sentence(), QStringLiteral("You have no timesheet yet."));
    QVERIFY(!panel->createButton());
    QVERIFY(!_screen->findChild<QWidget *>(QStringLiteral("rateLimitDialog")));
}

void TestTimesheetViewScreen::widthChoosesTableOrCards_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("columns");
    // The column count is 0 when the table is shown, since no cards are laid out then.
    QTest::newRow("1400: the table") << 1400 << true << 0;
    QTest::newRow("900: two cards") << 900 << false << 2;
    QTest::newRow("300: one card") << 300 << false << 1;
}

void TestTimesheetViewScreen::widthChoosesTableOrCards()
{
    QFETCH(int, width);
    QFETCH(bool, table);
    QFETCH(int, columns);
    open(width);
    QCOMPARE(_screen->frame()->showsTable(), table);
    QCOMPARE(_screen->frame()->shownCardColumns(), columns);
    if (!table)
        QCOMPARE(card(0)->height(), 150);
}

void TestTimesheetViewScreen::searchByName()
{
    open(1400);
    SearchFieldWithFilter *search = _screen->searchField();
    QVERIFY(search && search->isVisible());
    QCOMPARE(search->selectedFilterKey(), QStringLiteral("name"));
    QCOMPARE(search->filters().size(), 1);
    QTest::mouseClick(search->searchButton(), Qt::LeftButton);
    // Upper case finds "North rota" and "South rota", so the search ignores case and two of the
    // three rows remain.
    QTest::keyClicks(search->searchField(), QStringLiteral("ROTA"));
    QCOMPARE(_screen->pages()->rowCount(), 2);
    // The keys are added to the text already there. The search is now for "ROTA nothing like it",
    // which no name contains.
    QTest::keyClicks(search->searchField(), QStringLiteral(" nothing like it"));
    QCOMPARE(_screen->pages()->rowCount(), 0);
    // An empty list area; the footer stays.
    QVERIFY(!_screen->frame()->showsEmptyPanel());
    QVERIFY(_screen->frame()->footerRow()->isVisible());
}

void TestTimesheetViewScreen::cardOpensTheCalendar()
{
    open(600);
    QWidget *second = card(1);
    QVERIFY(second);
    // The point lies near the card's top left corner, so it is the card that takes the click and
    // not a button on it.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(20, 20));
    auto *details = qobject_cast<TimesheetDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    // The calendar gets the whole record as the server sent it, not just the fields shown on the
    // card.
    QCOMPARE(details->record(), sheets()[1].get_object());
}

void TestTimesheetViewScreen::demoFromTheSideMenu()
{
    DemoBackend demo(*_api.server);
    // The answers from init() are dropped so that the demo backend's own are used, and the test
    // then signs in and opens the list by way of the side menu instead of open().
    _api.server->clearScripts();
    signInAsDemoAdministrator(*_api.server);
    _window->resize(1280, 800);
    _navigator->resize(1280, 800);
    _window->show();
    openFromSideMenu(_navigator, TimesheetViewScreen::routeName);
    QTRY_VERIFY(qobject_cast<TimesheetViewScreen *>(_navigator->top()));
    _screen = qobject_cast<TimesheetViewScreen *>(_navigator->top());
    QTRY_VERIFY(!_screen->pages()->loading());
    // The five rows come from the demo data; with init()'s answer still in place there would be
    // three.
    QCOMPARE(_screen->dataFetcher().rows().size(), std::size_t(5));
    QVERIFY(_screen->frame()->showsTable());
}

QTEST_MAIN(TestTimesheetViewScreen)
#include "test_timesheet_view_screen.moc"
