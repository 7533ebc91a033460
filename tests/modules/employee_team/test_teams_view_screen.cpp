// The team list and the team details: the table and the cards with the
// manager named from the employee map, the widths, the empty panel and the
// forms the screens open, the map fetched again after the create form, the
// server-busy block, and the details' boxes with the manager's name.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/employee_team/team_details_screen.h"
#include "modules/employee_team/team_form_screen.h"
#include "modules/employee_team/teams_view_screen.h"
#include "modules/login/cubit/login_cubit.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/list_page_model.h"
#include "support/api_fixture.h"
#include "support/list_routes.h"
#include "support/side_menu_route.h"
#include "widgets/formFields/text_custom_field.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

const QString fetchRoute = QStringLiteral("/api/fetchData");
const QString namesRoute = QStringLiteral("/api/getEmployeesList");

const char *names = R"({"12":"Ann Keller","14":"Bob Tremblay","7":"Gus Moreau"})";

Json::Array teams(const char *text)
{
    return parsed(text).as_array();
}

const char *fiveTeams = R"([
  {"id":1,"name":"Field","team description":"Repairs","manager":"12","employees":[{"id":14,"name":"Bob"},{"id":7,"name":"Gus"}]},
  {"id":2,"name":"Desk","team description":"Support","employees":[]},
  {"id":3,"name":"Nights","team description":"Watch","manager":"99","employees":"none"},
  {"id":4,"name":42,"manager":14,"employees":[{"id":12}]},
  {"id":5,"name":"Spare","team description":"Extra","manager":"7","employees":[{"id":12,"name":"Ann"}]}
])";

ScriptedAnswer onePage(const Json::Array &rows, int lastPage = 1)
{
    return ScriptedAnswer::json(
        200, Json::Object{
                 {"data", rows}, {"current_page", 1}, {"last_page", lastPage}, {"total", std::int64_t(rows.size())}});
}

QString boxValue(QWidget *screen, const char *name)
{
    return screen->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

} // namespace

class TestTeamsViewScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tableRows();
    void cardsShowTheSameTexts();
    void widthChoosesTableOrCards_data();
    void widthChoosesTableOrCards();
    void cardColumnsFollowTheWindow_data();
    void cardColumnsFollowTheWindow();
    void footerPaging();
    void emptyPanelOpensTheNewTeamForm();
    void mapIsFetchedAgainAfterTheCreateForm();
    void failedMapKeepsThePreviousNames();
    void loaderErrorShowsOnlyTheBusyDialog();
    void rowOpensTheDetails();

    void detailsManager_data();
    void detailsManager();
    void detailsBoxes();
    void detailsEditAndBack();

    void demoFromTheSideMenu();

private:
    TeamsViewScreen *open(int width = 1280, int windowWidth = 0);
    QWidget *card(int index) const;
    TeamDetailsScreen *openDetails(const char *team);

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    TeamsViewScreen *_screen = nullptr;
};

void TestTeamsViewScreen::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    scriptListStart(*_api.server);
    _api.server->script("GET", namesRoute, ScriptedAnswer::jsonText(200, names));
    _api.server->script("GET", QStringLiteral("/api/getEmployees"), ScriptedAnswer::jsonText(200, names));
    _api.server->script("POST", QStringLiteral("/api/isModulesUpdated"), ScriptedAnswer::jsonText(200, "[]"));
    _api.server->script("POST", QStringLiteral("/api/getModulesData"), ScriptedAnswer::jsonText(200, "[]"));
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator(_window.get());
    Navigator::setNavigatorKey(_navigator);
}

void TestTeamsViewScreen::cleanup()
{
    Navigator::setNavigatorKey(nullptr);
    _window.reset();
    _screen = nullptr;
    settleEventLoop();
    SyncStreamManager::setInstance(nullptr);
    LoginCubit::setCandidatesForTesting(std::nullopt);
    AppSession::instance().resetForTesting();
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

TeamsViewScreen *TestTeamsViewScreen::open(int width, int windowWidth)
{
    _window->resize(std::max(width, windowWidth), 800);
    _navigator->resize(width, 800);
    _window->show();
    _screen = new TeamsViewScreen;
    _navigator->open(_screen);
    if (!QTest::qWaitFor([this] { return !_screen->pages()->loading() || _screen->showsServerBusy(); }, 5000))
        qWarning("the teams did not load");
    if (!QTest::qWaitFor([this] { return !_api.server->requestsTo(namesRoute).isEmpty(); }, 2000))
        qWarning("the employee map was not asked for");
    QTest::qWait(50);
    return _screen;
}

QWidget *TestTeamsViewScreen::card(int index) const
{
    auto *grid = qobject_cast<QGridLayout *>(_screen->frame()->cards()->widget()->layout());
    QLayoutItem *item = grid->itemAt(index);
    return item ? item->widget() : nullptr;
}

TeamDetailsScreen *TestTeamsViewScreen::openDetails(const char *team)
{
    _window->resize(1000, 800);
    _navigator->resize(1000, 800);
    _window->show();
    auto *details = new TeamDetailsScreen(parsed(team).as_object());
    _navigator->open(details);
    if (!QTest::qWaitFor([this] { return !_api.server->requestsTo(QStringLiteral("/api/getEmployees")).isEmpty(); },
                         2000))
        qWarning("the employees were not asked for");
    QTest::qWait(50);
    return details;
}

void TestTeamsViewScreen::tableRows()
{
    _api.server->script("POST", fetchRoute, onePage(teams(fiveTeams)));
    open(1280);
    QVERIFY(_screen->frame()->showsTable());
    QCOMPARE(AppSession::instance().currentPage(), QStringLiteral("teams"));
    GenericTableWidget *table = _screen->frame()->table();
    QCOMPARE(table->columnTitles(), (QStringList{"Name", "Team Description", "Manager", "Employees"}));
    QTRY_COMPARE(table->shownRow(0).value(2).toString(), QStringLiteral("Ann Keller"));
    const QList<QStringList> expected = {
        {"Field", "Repairs", "Ann Keller", "Bob, Gus"},
        // No manager, and an empty member list.
        {"Desk", "Support", "N/A", ""},
        // A manager the map does not hold; members that are no list.
        {"Nights", "Watch", "N/A", ""},
        // A number as name and as manager; no description; a member without a name.
        {"42", "N/A", "Bob Tremblay", "N/A"},
        {"Spare", "Extra", "Gus Moreau", "Ann"},
    };
    for (int row = 0; row < expected.size(); ++row) {
        QStringList shown;
        for (const QVariant &cell : table->shownRow(row))
            shown.append(cell.toString());
        QCOMPARE(shown, expected[row]);
    }
}

void TestTeamsViewScreen::cardsShowTheSameTexts()
{
    _api.server->script("POST", fetchRoute, onePage(teams(fiveTeams)));
    open(800);
    QVERIFY(!_screen->frame()->showsTable());
    const auto manager = [this](int index) {
        return card(index)->findChild<TextCustomfield *>(QStringLiteral("teamManager"))->value()->fullText();
    };
    const auto members = [this](int index) {
        QStringList names;
        for (auto *label : card(index)->findChildren<QLabel *>(QStringLiteral("memberName")))
            names.append(qobject_cast<ElidedLabel *>(label)->fullText());
        return names;
    };
    QTRY_COMPARE(manager(0), QStringLiteral("Ann Keller"));
    QCOMPARE(manager(1), QStringLiteral("N/A"));
    QCOMPARE(manager(2), QStringLiteral("N/A"));
    QCOMPARE(members(0), (QStringList{"Bob", "Gus"}));
    QCOMPARE(members(1), QStringList());
    QCOMPARE(members(2), QStringList());
    QCOMPARE(card(3)->findChild<ElidedLabel *>(QStringLiteral("teamName"))->fullText(), QStringLiteral("42"));
    QCOMPARE(card(3)->findChild<TextCustomfield *>(QStringLiteral("teamDescription"))->value()->fullText(),
             QStringLiteral("N/A"));
    QCOMPARE(card(0)->height(), 300);
    QCOMPARE(card(0)->findChild<QScrollArea *>(QStringLiteral("teamMembers"))->height(), 100);
    // Two tints by the parity of the index.
    QVERIFY(card(0)->styleSheet() != card(1)->styleSheet());
    QCOMPARE(card(0)->styleSheet(), card(2)->styleSheet());
}

void TestTeamsViewScreen::widthChoosesTableOrCards_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    QTest::newRow("1000: grid") << 1000 << false;
    QTest::newRow("1001: table") << 1001 << true;
}

void TestTeamsViewScreen::widthChoosesTableOrCards()
{
    QFETCH(int, width);
    QFETCH(bool, table);
    _api.server->script("POST", fetchRoute, onePage(teams(fiveTeams)));
    open(width);
    QCOMPARE(_screen->frame()->showsTable(), table);
}

void TestTeamsViewScreen::cardColumnsFollowTheWindow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("columns");
    QTest::newRow("699") << 699 << 1;
    QTest::newRow("700") << 700 << 2;
    QTest::newRow("1000") << 1000 << 2;
    QTest::newRow("2000, held at 4") << 2000 << 4;
}

void TestTeamsViewScreen::cardColumnsFollowTheWindow()
{
    QFETCH(int, window);
    QFETCH(int, columns);
    _api.server->script("POST", fetchRoute, onePage(teams(fiveTeams)));
    open(std::min(window, 900), window);
    QVERIFY(!_screen->frame()->showsTable());
    QTRY_COMPARE(_screen->frame()->shownCardColumns(), columns);
    if (columns > 1)
        QCOMPARE(card(1)->x() - card(0)->geometry().right() - 1, 8);
    else
        QCOMPARE(card(1)->y() - card(0)->geometry().bottom() - 1, 8);
}

void TestTeamsViewScreen::footerPaging()
{
    _api.server->script("POST", fetchRoute, onePage(teams(fiveTeams), 3));
    open(1280);
    QVERIFY(!_screen->frame()->previousButton()->isEnabled());
    QVERIFY(_screen->frame()->nextButton()->isEnabled());
    QCOMPARE(_screen->frame()->footerRow()->pageLabel()->text(), QStringLiteral("1 / 3"));
}

void TestTeamsViewScreen::emptyPanelOpensTheNewTeamForm()
{
    _api.server->script("POST", fetchRoute, onePage(Json::Array()));
    open(1280);
    QTRY_VERIFY(_screen->frame()->showsEmptyPanel());
    auto *panel = _screen->findChild<MessageNoDataScreen *>();
    QVERIFY(panel);
    QVERIFY(_screen->frame()->footer()->isVisible());
    panel->createButton()->click();
    TeamFormScreen *form = nullptr;
    QTRY_VERIFY((form = qobject_cast<TeamFormScreen *>(_navigator->top())));
    QCOMPARE(form->title(), QStringLiteral("New Team"));
    QVERIFY(!form->isEditMode());
}

void TestTeamsViewScreen::mapIsFetchedAgainAfterTheCreateForm()
{
    _api.server->script("POST", fetchRoute, onePage(teams(fiveTeams)));
    open(1280);
    QTRY_COMPARE(_screen->employeeNames().size(), 3);
    QCOMPARE(_api.server->requestsTo(namesRoute).size(), 1);
    _api.server->script("GET", namesRoute, ScriptedAnswer::jsonText(200, R"({"12":"Ann Keller-Roy"})"));
    _screen->appBar()->findChild<QToolButton *>(QStringLiteral("add"))->click();
    TeamFormScreen *form = nullptr;
    QTRY_VERIFY((form = qobject_cast<TeamFormScreen *>(_navigator->top())));
    QCOMPARE(form->title(), QStringLiteral("New Team"));
    QCOMPARE(_api.server->requestsTo(namesRoute).size(), 1);
    _navigator->pop();
    QTRY_COMPARE(_api.server->requestsTo(namesRoute).size(), 2);
    QTRY_COMPARE(_screen->getNameById(QStringLiteral("12")), QStringLiteral("Ann Keller-Roy"));
    QCOMPARE(_screen->getNameById(QStringLiteral("14")), QStringLiteral("N/A"));
    QTRY_COMPARE(_screen->frame()->table()->shownRow(0).value(2).toString(), QStringLiteral("Ann Keller-Roy"));
}

void TestTeamsViewScreen::failedMapKeepsThePreviousNames()
{
    _api.server->script("POST", fetchRoute, onePage(teams(fiveTeams)));
    open(1280);
    QTRY_COMPARE(_screen->employeeNames().size(), 3);
    for (const ScriptedAnswer &answer : {ScriptedAnswer::jsonText(500, R"({"message":"x"})"),
                                         ScriptedAnswer::text(200, "<html>"), ScriptedAnswer::jsonText(200, "[1]")}) {
        _api.server->script("GET", namesRoute, answer);
        run(_screen->getEmployeesList());
        QCOMPARE(_screen->getNameById(QStringLiteral("12")), QStringLiteral("Ann Keller"));
    }
    QVERIFY(_api.messenger->bars.isEmpty());
}

void TestTeamsViewScreen::loaderErrorShowsOnlyTheBusyDialog()
{
    _api.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    open(1280);
    QTRY_VERIFY(_screen->showsServerBusy());
    QVERIFY(!_screen->appBar()->isVisible());
    QVERIFY(!_screen->frame()->isVisible());
}

void TestTeamsViewScreen::rowOpensTheDetails()
{
    _api.server->script("POST", fetchRoute, onePage(teams(fiveTeams)));
    open(800);
    QTRY_VERIFY(card(4));
    QTest::mouseClick(card(4), Qt::LeftButton, {}, QPoint(20, 20));
    TeamDetailsScreen *details = nullptr;
    QTRY_VERIFY((details = qobject_cast<TeamDetailsScreen *>(_navigator->top())));
    QCOMPARE(Json::integer(details->team(), "id"), 5);
}

void TestTeamsViewScreen::detailsManager_data()
{
    QTest::addColumn<QString>("team");
    QTest::addColumn<QString>("manager");
    QTest::newRow("text 007 is employee 7") << R"({"manager":"007"})"
                                            << "Gus Moreau";
    QTest::newRow("a number") << R"({"manager":14})"
                              << "Bob Tremblay";
    QTest::newRow("absent") << R"({})"
                            << "N/A";
    QTest::newRow("not among the employees") << R"({"manager":"99"})"
                                             << "N/A";
    QTest::newRow("a text that is no integer") << R"({"manager":"seven"})"
                                               << "N/A";
}

void TestTeamsViewScreen::detailsManager()
{
    QFETCH(QString, team);
    QFETCH(QString, manager);
    TeamDetailsScreen *details = openDetails(team.toUtf8().constData());
    QTRY_COMPARE(details->employees().size(), std::size_t(3));
    QCOMPARE(boxValue(details, "manager"), manager);
}

void TestTeamsViewScreen::detailsBoxes()
{
    TeamDetailsScreen *details =
        openDetails(R"({"id":5,"name":42,"employees":[{"id":1,"name":"Ann"},{"id":2,"name":"Bob"}]})");
    QCOMPARE(boxValue(details, "name"), QStringLiteral("42"));
    QCOMPARE(boxValue(details, "description"), QStringLiteral("N/A"));
    QCOMPARE(boxValue(details, "members"), QStringLiteral("Ann\nBob"));
    // The manager reads N/A until the employees arrive, and after when none matches.
    QCOMPARE(boxValue(details, "manager"), QStringLiteral("N/A"));

    TeamDetailsScreen *empty = openDetails(R"({"name":"Desk","team description":"Support","employees":[]})");
    QCOMPARE(boxValue(empty, "name"), QStringLiteral("Desk"));
    QCOMPARE(boxValue(empty, "description"), QStringLiteral("Support"));
    QCOMPARE(boxValue(empty, "members"), QString());
}

void TestTeamsViewScreen::detailsEditAndBack()
{
    _api.server->script("POST", fetchRoute, onePage(teams(fiveTeams)));
    TeamDetailsScreen *details = openDetails(R"({"id":5,"name":"Spare","manager":"7"})");
    details->findChild<QToolButton *>(QStringLiteral("edit"))->click();
    TeamFormScreen *form = nullptr;
    QTRY_VERIFY((form = qobject_cast<TeamFormScreen *>(_navigator->top())));
    QVERIFY(form->isEditMode());
    QCOMPARE(form->title(), QStringLiteral("Edit"));
    QTRY_VERIFY(!form->isLoading());
    QCOMPARE(form->nameController()->text(), QStringLiteral("Spare"));
    _navigator->pop();
    QTRY_COMPARE(_navigator->top(), details);
    details->findChild<QToolButton *>(QStringLiteral("back"))->click();
    QTRY_VERIFY(qobject_cast<TeamsViewScreen *>(_navigator->top()));
}

void TestTeamsViewScreen::demoFromTheSideMenu()
{
    DemoBackend demo(*_api.server);
    _api.server->clearScripts();
    signInAsDemoAdministrator(*_api.server);
    _window->resize(1280, 900);
    _navigator->resize(1280, 900);
    _window->show();
    openFromSideMenu(_navigator, QStringLiteral("teams"));
    QTRY_VERIFY((_screen = qobject_cast<TeamsViewScreen *>(_navigator->top())));
    QTRY_VERIFY(!_screen->pages()->loading() && _screen->pages()->rowCount() == 4);
    QTRY_COMPARE(_screen->employeeNames().size(), qsizetype(DemoBackend::employeeNames().size()));
    GenericTableWidget *table = _screen->frame()->table();
    QTRY_COMPARE(table->shownRow(0).value(2).toString(), QStringLiteral("Ann Keller"));
    QStringList managers;
    for (int row = 0; row < 4; ++row)
        managers.append(table->shownRow(row).value(2).toString());
    QCOMPARE(managers, (QStringList{"Ann Keller", "Bob Tremblay", "N/A", "Omar Haddad"}));
}

QTEST_MAIN(TestTeamsViewScreen)
#include "test_teams_view_screen.moc"
