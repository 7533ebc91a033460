// The employee list: the status chips over the page, the search, the role
// names from "getRoles", table or cards by width, the empty and busy states,
// the create form's close, and the demo list from the side menu.
#include "Api/sync_stream_manager.h"
#include "modules/employees/employee_details_screen.h"
#include "modules/employees/employee_form_screen.h"
#include "modules/employees/employees_view_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "support/side_menu_route.h"
#include "widgets/formFields/text_custom_field.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

const QString fetchRoute = QStringLiteral("/api/fetchData");
const QString rolesRoute = QStringLiteral("/api/getRoles");

// Wraps rows as a complete list answer: page 1 of 1, with "total" taken from the row count, so an
// empty array gives a total of 0. The count is cast to a signed 64-bit integer for the JSON value.
ScriptedAnswer onePage(const Json::Array &rows)
{
    return ScriptedAnswer::json(
        200, Json::Object{{"data", rows}, {"current_page", 1}, {"last_page", 1}, {"total", std::int64_t(rows.size())}});
}

// Five employees: "active" 1, "1", 0, "0" and none.
Json::Array mixedPage()
{
    // The "active" values cover number and text forms, and the first two rows do the same for role
    // id 3. The last row matches neither chip, so it shows up only while no status narrows the
    // list.
    return parsed(R"([{"id":1,"name":"One","active":1,"roles":["3"]},
                      {"id":2,"name":"Text one","active":"1","roles":[3]},
                      {"id":3,"name":"Zero","active":0},
                      {"id":4,"name":"Text zero","active":"0"},
                      {"id":5,"name":"No flag"}])")
        .as_array();
}

} // namespace

// Every test gets a new window, navigator and scripted server from init(). A test that needs other
// rows or a failing answer scripts it before open(), because opening the screen starts the
// requests. These tests count on the later script for a route replacing the default one from
// init().
class TestEmployeesViewScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void chipsNarrowThePage_data();
    void chipsNarrowThePage();
    void openSearchShowsEveryRowUntilTheLoaderUpdates();
    void roleIdsAreComparedAsText_data();
    void roleIdsAreComparedAsText();
    void failedRolesLeaveTheCellsEmpty();
    void closingTheCreateFormAsksForTheRolesAgain();
    void widthChoosesTableOrCards_data();
    void widthChoosesTableOrCards();
    void cardColumnsFollowTheWindow_data();
    void cardColumnsFollowTheWindow();
    void cardsShowTheirLinesAndTints();
    void emptyPageAndEmptyChip();
    void loaderErrorShowsTheBusyDialog();
    void rowOpensTheDetails();
    void demoFromTheSideMenu();

private:
    // A windowWidth of 0 makes the window as wide as the screen; a larger value gives a wide
    // window around a narrower screen.
    EmployeesViewScreen *open(int width = 1280, int windowWidth = 0);
    QStringList shownNames() const;
    EmployeeCard *card(int index) const;

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // Set by open(), or by hand in the side menu test. shownNames() and card() read it without a
    // null check, so call them only after one of these.
    EmployeesViewScreen *_screen = nullptr;
};

// Order matters: the fixture is set up first because the logger takes its folder from the
// fixture's home, and the scripts need its server. If the check on setUp() fails, Qt Test does not
// run the test function.
void TestEmployeesViewScreen::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    _api.server->script("GET", rolesRoute, ScriptedAnswer::jsonText(200, R"({"3":"Admin","2":"Manager"})"));
    _api.server->script("POST", fetchRoute, onePage(mixedPage()));
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
}

// The window goes first, while the stream manager, the session and the server are still in place
// for whatever it holds. The remaining calls put back state that lives outside this object, so
// that one test does not leak into the next.
void TestEmployeesViewScreen::cleanup()
{
    _window.reset();
    _screen = nullptr;
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    LoginCubit::setCandidatesForTesting(std::nullopt);
    AppSession::instance().resetForTesting();
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// Sizes the widgets before the screen is created, then waits for the list and for the roles
// request. A timeout only prints a warning, so the checks in the calling test decide the result.
EmployeesViewScreen *TestEmployeesViewScreen::open(int width, int windowWidth)
{
    _window->resize(std::max(width, windowWidth), 800);
    _navigator->resize(width, 800);
    _window->show();
    _screen = new EmployeesViewScreen;
    _navigator->open(_screen);
    // The busy dialog also ends the wait, so the test with a failing list answer does not depend
    // on loading() turning false.
    if (!QTest::qWaitFor([this] { return !_screen->pages()->loading() || _screen->showsServerBusy(); }, 5000))
        qWarning("the employees did not load");
    // This waits for the request to reach the server, not for its answer to be handled. Tests that
    // need the role names therefore wait for roleMap() themselves.
    if (!QTest::qWaitFor([this] { return !_api.server->requestsTo(rolesRoute).isEmpty(); }, 2000))
        qWarning("the roles were not asked for");
    QTest::qWait(50);
    return _screen;
}

// Reads the page model instead of the table, so the result is the narrowed rows in shown order,
// whichever layout is on screen.
QStringList TestEmployeesViewScreen::shownNames() const
{
    QStringList names;
    for (int row = 0; row < _screen->pages()->rowCount(); ++row)
        names.append(Json::text(_screen->pages()->record(row), "name"));
    return names;
}

// The index is the position in the layout, not a row and column pair. An index past the end gives
// nullptr, as does an item that is not an EmployeeCard.
EmployeeCard *TestEmployeesViewScreen::card(int index) const
{
    auto *grid = qobject_cast<QGridLayout *>(_screen->frame()->cards()->widget()->layout());
    QLayoutItem *item = grid->itemAt(index);
    return item ? qobject_cast<EmployeeCard *>(item->widget()) : nullptr;
}

void TestEmployeesViewScreen::chipsNarrowThePage_data()
{
    QTest::addColumn<bool>("inactive");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Active: 1 and \"1\"") << false << QStringList{"One", "Text one"};
    QTest::newRow("Not Active: 0 and \"0\"") << true << QStringList{"Zero", "Text zero"};
}

void TestEmployeesViewScreen::chipsNarrowThePage()
{
    QFETCH(bool, inactive);
    QFETCH(QStringList, names);
    open();
    // Active is selected from the start, so only the inactive case needs a click.
    QCOMPARE(_screen->selectedStatus(), EmployeesViewScreen::activeStatus);
    QVERIFY(_screen->activeChip()->isChecked());
    QCOMPARE(_screen->activeChip()->text(), QStringLiteral("Active"));
    if (inactive) {
        QTest::mouseClick(_screen->inactiveChip(), Qt::LeftButton);
        QVERIFY(_screen->inactiveChip()->isChecked());
        QVERIFY(!_screen->activeChip()->isChecked());
    }
    QCOMPARE(shownNames(), names);
    // The table must agree with the model: both hold two rows in either case.
    QCOMPARE(_screen->frame()->table()->rowCount(), names.size());
    QCOMPARE(AppSession::instance().currentPage(), QStringLiteral("employees"));
}

void TestEmployeesViewScreen::openSearchShowsEveryRowUntilTheLoaderUpdates()
{
    open();
    // Not Active is chosen first so that the later loader update can be told apart from the
    // starting state.
    QTest::mouseClick(_screen->inactiveChip(), Qt::LeftButton);
    SearchFieldWithFilter *search = _screen->searchField();
    QCOMPARE(search->selectedFilterKey(), QStringLiteral("name"));
    QCOMPARE(search->filters().size(), 3);
    QTest::mouseClick(search->searchButton(), Qt::LeftButton);
    QVERIFY(!_screen->chipsShown());
    QVERIFY(!_screen->activeChip()->isVisible());
    // Opening the search lifts the status filter, so even the row without a flag appears. The
    // selected status is kept and comes back with the next loader update.
    QCOMPARE(shownNames(), (QStringList{"One", "Text one", "Zero", "Text zero", "No flag"}));
    QTest::keyClicks(search->searchField(), QStringLiteral("text"));
    // The match ignores case: "text" finds "Text one" and "Text zero", one active and one
    // inactive.
    QCOMPARE(shownNames(), (QStringList{"Text one", "Text zero"}));

    // A loader update applies the selected status again.
    run(_screen->dataFetcher().fetchData());
    // "Zero" is back although it does not contain the typed text: after the update the status
    // alone decides the rows.
    QCOMPARE(shownNames(), (QStringList{"Zero", "Text zero"}));

    // Closing shows every row until a chip or the loader narrows them.
    QTRY_VERIFY(search->closeButton()->isVisible() && search->closeButton()->height() > 0);
    QTest::mouseClick(search->closeButton(), Qt::LeftButton);
    QVERIFY(_screen->chipsShown());
    QVERIFY(_screen->activeChip()->isVisible());
    QCOMPARE(shownNames().size(), 5);
    QTest::mouseClick(_screen->activeChip(), Qt::LeftButton);
    QCOMPARE(shownNames(), (QStringList{"One", "Text one"}));
}

void TestEmployeesViewScreen::roleIdsAreComparedAsText_data()
{
    QTest::addColumn<QString>("roles");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text id") << R"(["3"])"
                             << "Admin";
    QTest::newRow("number id") << "[3]"
                               << "Admin";
    // Id 9 is not in the role map and is dropped. Number 3 and text "2" both match and are joined
    // by a line break in the employee's own order.
    QTest::newRow("unknown left out") << R"([9,3,"2"])"
                                      << "Admin\nManager";
    // A marker for this test only: the "roles" key is then left out of the employee instead of
    // being sent as null.
    QTest::newRow("none") << "null"
                          << "";
}

void TestEmployeesViewScreen::roleIdsAreComparedAsText()
{
    QFETCH(QString, roles);
    QFETCH(QString, shown);
    // "active" is 1 so that the row passes the Active chip, and there is no phone so that its cell
    // shows the fallback.
    Json::Object employee = parsed(R"({"id":1,"name":"Ann","email":"a@x","active":1})").as_object();
    if (roles != QLatin1String("null"))
        employee["roles"] = parsed(roles);
    _api.server->script("POST", fetchRoute, onePage(Json::Array{employee}));
    open();
    QTRY_COMPARE(_screen->roleMap().size(), std::size_t(2));
    const QVariantList cells = _screen->frame()->table()->shownRow(0);
    QCOMPARE(cells.value(0).toString(), QStringLiteral("Ann"));
    QCOMPARE(cells.value(1).toString(), QStringLiteral("a@x"));
    // A missing phone shows "N/A", while missing roles leave their cell empty.
    QCOMPARE(cells.value(2).toString(), QStringLiteral("N/A"));
    QCOMPARE(cells.value(3).toString(), shown);
}

void TestEmployeesViewScreen::failedRolesLeaveTheCellsEmpty()
{
    _api.server->script("GET", rolesRoute, ScriptedAnswer::jsonText(500, R"({"message":"down"})"));
    open();
    // The role map is empty both before and after the failed answer, so there is no change to wait
    // for; a fixed pause gives the answer time to arrive.
    QTest::qWait(100);
    QVERIFY(_screen->roleMap().empty());
    // The first row does carry role id "3", so the empty cell comes from the missing role names.
    QCOMPARE(_screen->frame()->table()->shownRow(0).value(3).toString(), QString());
    QVERIFY(_api.messenger->bars.isEmpty());
}

// The request count tells the steps apart: 1 after the list opens, 2 once the form asks, 3 after
// the form is popped.
void TestEmployeesViewScreen::closingTheCreateFormAsksForTheRolesAgain()
{
    open();
    QTRY_COMPARE(_api.server->requestsTo(rolesRoute).size(), 1);
    QCOMPARE(_api.server->requestsTo(rolesRoute).front().header("Authorization"), QByteArray("Bearer tok"));
    auto *add = _screen->appBar()->findChild<QToolButton *>(QStringLiteral("add"));
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<EmployeeFormScreen *>(_navigator->top()));
    QVERIFY(!qobject_cast<EmployeeFormScreen *>(_navigator->top())->isEditMode());
    // The form asks for its own copy.
    QTRY_COMPARE(_api.server->requestsTo(rolesRoute).size(), 2);
    // Gives the form's own roles request time to finish before the form is closed.
    QTest::qWait(50);
    _navigator->pop();
    QTRY_COMPARE(_api.server->requestsTo(rolesRoute).size(), 3);
}

// The two widths sit on either side of the limit: 1000 still gives cards, 1001 is the first width
// with a table.
void TestEmployeesViewScreen::widthChoosesTableOrCards_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    QTest::newRow("1000: cards") << 1000 << false;
    QTest::newRow("1001: table") << 1001 << true;
}

void TestEmployeesViewScreen::widthChoosesTableOrCards()
{
    QFETCH(int, width);
    QFETCH(bool, table);
    open(width);
    QCOMPARE(_screen->frame()->showsTable(), table);
    if (table)
        QCOMPARE(_screen->frame()->table()->columnTitles(), (QStringList{"Name", "Email", "Phone", "Roles"}));
}

void TestEmployeesViewScreen::cardColumnsFollowTheWindow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("columns");
    QTest::newRow("699") << 699 << 1;
    QTest::newRow("1400") << 1400 << 4;
}

void TestEmployeesViewScreen::cardColumnsFollowTheWindow()
{
    QFETCH(int, window);
    QFETCH(int, columns);
    // Five rows are more than the four columns expected at most, and all are active so that the
    // starting chip hides none.
    _api.server->script("POST", fetchRoute,
                        onePage(parsed(R"([{"id":1,"active":1},{"id":2,"active":1},{"id":3,"active":1},
                                           {"id":4,"active":1},{"id":5,"active":1}])")
                                    .as_array()));
    // The screen is capped at 900 to stay in the card layout. In the 1400 case it is 900 wide
    // inside a 1400 window, so the four columns follow the window and not the screen.
    open(std::min(window, 900), window);
    QVERIFY(!_screen->frame()->showsTable());
    QTRY_COMPARE(_screen->frame()->shownCardColumns(), columns);
    QTRY_COMPARE(card(0)->height(), 280);
}

void TestEmployeesViewScreen::cardsShowTheirLinesAndTints()
{
    _api.server->script(
        "POST", fetchRoute,
        onePage(parsed(R"([{"id":1,"name":"Ann Keller","active":1,"roles":[3,"2"],"address":"48 Queen St",
                             "city":"Toronto","postal":"M5H"},
                            {"id":2,"active":1,"city":"Oakville"}])")
                    .as_array()));
    open(800);
    // The role lines on the cards depend on this map, so it must be filled before the labels are
    // read.
    QTRY_COMPARE(_screen->roleMap().size(), std::size_t(2));
    EmployeeCard *first = card(0);
    EmployeeCard *second = card(1);
    QVERIFY(first && second);
    QCOMPARE(first->rolesLabel()->text(), QStringLiteral("Admin\nManager"));
    QCOMPARE(first->addressLabel()->fullText(), QStringLiteral("48 Queen St | Toronto | M5H"));
    // Missing address parts leave their separators in place: with only a city the line is " |
    // Oakville | ".
    QCOMPARE(second->addressLabel()->fullText(), QStringLiteral(" | Oakville | "));
    QVERIFY(first->tint() != second->tint());
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() / 2, 20));
    auto *details = qobject_cast<EmployeeDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    // Id 2 shows that the clicked card passes on its own record, not the first one.
    QCOMPARE(Json::integer(details->employee(), "id"), 2);
}

void TestEmployeesViewScreen::emptyPageAndEmptyChip()
{
    // Only inactive rows: the Active chip shows an empty table and no panel.
    _api.server->script("POST", fetchRoute, onePage(parsed(R"([{"id":3,"active":0}])").as_array()));
    open();
    // One row was loaded but none passes the chip. The empty panel depends on the loaded rows, not
    // on the shown ones, so it stays hidden.
    QCOMPARE(_screen->pages()->rowCount(), 0);
    QVERIFY(!_screen->frame()->showsEmptyPanel());
    QVERIFY(_screen->searchField()->isVisible());

    _api.server->script("POST", fetchRoute, onePage(Json::Array()));
    // Reads the page from the server, so the empty answer scripted just above is the one that
    // arrives.
    run(_screen->dataFetcher().fetchData(GenericDataFetcher::PageRead::Server));
    QVERIFY(_screen->frame()->showsEmptyPanel());
    auto *panel = _screen->frame()->findChild<MessageNoDataScreen *>();
    QVERIFY(panel);
    QCOMPARE(panel->sentence(), QStringLiteral("You have no employee yet."));
    QVERIFY(!panel->createButton());
    QVERIFY(!_screen->searchField()->isVisible());
    QCOMPARE(_screen->frame()->footer()->text(), QStringLiteral("Showing 1-1 of 0"));
}

void TestEmployeesViewScreen::loaderErrorShowsTheBusyDialog()
{
    _api.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(500, R"({"message":"x"})"));
    open();
    QTRY_VERIFY(_screen->showsServerBusy());
}

void TestEmployeesViewScreen::rowOpensTheDetails()
{
    open(1280);
    GenericTableWidget *table = _screen->frame()->table();
    // Row 1 counts within the narrowed rows, so under the Active chip it is "Text one".
    const QPoint at = table->cellRect(1, 0).center();
    QWidget *target = table->childAt(at);
    // The simulated click goes straight to the widget it is given, so the child under the point is
    // looked up and the point is mapped into that child's coordinates.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, at));
    auto *details = qobject_cast<EmployeeDetailsScreen *>(_navigator->top());
    QVERIFY(details);
    QCOMPARE(Json::text(details->employee(), "name"), QStringLiteral("Text one"));
}

void TestEmployeesViewScreen::demoFromTheSideMenu()
{
    DemoBackend demo(*_api.server);
    // Drops the scripts set in init(), which would otherwise stand in for the demo data on the
    // same routes.
    _api.server->clearScripts();
    signInAsDemoAdministrator(*_api.server);
    _window->resize(1280, 800);
    _navigator->resize(1280, 800);
    _window->show();
    // The menu creates the screen here, so open() is not used; the sizes are set by hand and
    // _screen is taken from the navigator for shownNames() to read.
    openFromSideMenu(_navigator, QStringLiteral("employees"));
    QTRY_VERIFY(qobject_cast<EmployeesViewScreen *>(_navigator->top()));
    _screen = qobject_cast<EmployeesViewScreen *>(_navigator->top());
    QTRY_VERIFY(!_screen->pages()->loading());
    QTRY_VERIFY(!_screen->roleMap().empty());
    // Eight employees; Sam Ortega is the one inactive.
    QCOMPARE(_screen->dataFetcher().rows().size(), std::size_t(8));
    // rows() keeps all eight loaded employees while the model holds the seven that pass the Active
    // chip; the other chip then shows the remaining one.
    QCOMPARE(shownNames().size(), 7);
    QVERIFY(shownNames().contains(QStringLiteral("Lina Sato")));
    QTest::mouseClick(_screen->inactiveChip(), Qt::LeftButton);
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Sam Ortega")});
}

// The test class is declared in this .cpp file, so the moc output for its Q_OBJECT macro has to be
// included at the end, after the class is known.
QTEST_MAIN(TestEmployeesViewScreen)
#include "test_employees_view_screen.moc"
