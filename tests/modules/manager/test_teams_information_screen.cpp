// The signed-in employee's teams: the one read and its answer shapes, the
// cards with their manager block, member tiles and counts, the avatars'
// pictures from the file storage with the initials when none can be had,
// and the busy view whose button leaves only the home screen.
#include "demo_backend.h"
#include "modules/home/home_screen.h"
#include "modules/manager/team_avatar.h"
#include "modules/manager/teams_information_screen.h"
#include "platform/navigator.h"
#include "shared/components/default_button.h"
#include "support/api_fixture.h"

#include <QLabel>
#include <QToolButton>

// Test data tables store their columns by meta type, so the answer type has to be declared for a
// row to carry a whole scripted reply, as the failed-read table does.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QString teamsRoute = QStringLiteral("/api/getAuthEmployeeTeams");

// Wraps the given text in the nesting the screen reads, data.original.data. The text goes in as
// raw JSON without a check, so a caller decides the shape of everything inside the list.
ScriptedAnswer teamsAnswer(const QString &teams)
{
    return ScriptedAnswer::jsonText(200,
                                    QStringLiteral(R"({"data":{"original":{"data":%1}}})").arg(teams).toStdString());
}

// Builds a JSON list of numbered members: members(2) gives [{"name":"Member 1"},{"name":"Member
// 2"}], and members(0) gives [].
QString members(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(QStringLiteral(R"({"name":"Member %1"})").arg(i));
    return QLatin1Char('[') + list.join(QLatin1Char(',')) + QLatin1Char(']');
}

// An absent label and a label without text both come back as an empty string. The tables use this:
// an empty expected value means that nothing is shown there. The widget passed in must not be
// null.
QString text(QWidget *in, const char *name)
{
    auto *label = in->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every case has
// a fresh window and server setup. A test first scripts the server's answers and then calls
// open(), because opening the screen starts the read. Checks go through object names, which makes
// those names part of what the screen has to keep.
class TestTeamsInformationScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void oneReadWithTheToken();
    void memberTilesAndCount_data();
    void memberTilesAndCount();
    void managerBlock_data();
    void managerBlock();
    void noTeams();
    void picturesFromTheStorage();
    void failedReadShowsTheBusyView_data();
    void failedReadShowsTheBusyView();

private:
    TeamsInformationScreen *open();
    QWidget *card(int index) const;

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    // Not owned here. It is valid from init() until cleanup() drops the window, and the next
    // init() replaces it.
    Navigator *_navigator = nullptr;
    TeamsInformationScreen *_screen = nullptr;
};

void TestTeamsInformationScreen::init()
{
    QVERIFY(_api.setUp());
    _window = std::make_unique<QWidget>();
    _window->resize(900, 900);
    _navigator = new Navigator(_window.get());
    _navigator->resize(900, 900);
    // The window must really be shown: isVisible() on a child is true only when all its ancestors
    // are visible, and the empty and busy views are checked that way.
    _window->show();
}

void TestTeamsInformationScreen::cleanup()
{
    // The widgets go first, then the event loop settles, and the server side ends last, so that
    // nothing on the screen is still at work when the fixture is taken down.
    _window.reset();
    _screen = nullptr;
    settleEventLoop();
    _api.tearDown();
}

// Puts the screen above a home screen and waits up to five seconds for loading to end. A timeout
// only logs a warning and still returns the screen, so the failure then shows in the caller's own
// checks.
TeamsInformationScreen *TestTeamsInformationScreen::open()
{
    // The home screen below gives the stack a depth of 2, which the busy view's button later
    // brings back to 1.
    _navigator->open(new HomeScreen);
    _screen = new TeamsInformationScreen;
    _navigator->open(_screen);
    if (!QTest::qWaitFor([this] { return !_screen->isLoading(); }, 5000))
        qWarning("the teams did not load");
    return _screen;
}

// An index past the end gives a null pointer instead of failing, which is how noTeams() proves
// that no card was drawn.
QWidget *TestTeamsInformationScreen::card(int index) const
{
    return _screen->findChildren<QWidget *>(QStringLiteral("teamCard")).value(index);
}

void TestTeamsInformationScreen::oneReadWithTheToken()
{
    _api.server->script("GET", teamsRoute, teamsAnswer(QStringLiteral(R"([{"name":"Ops","members":[]}])")));
    open();
    const QList<RecordedRequest> requests = _api.server->requestsTo(teamsRoute);
    // Exactly one request: a second read caused by opening or laying out the screen would fail
    // here.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(requests[0].header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(text(card(0), "teamName"), QStringLiteral("Ops"));
    QCOMPARE(text(card(0), "teamCaption"), QStringLiteral("TEAM"));
    // Drawn without an action.
    QVERIFY(!card(0)->findChild<QToolButton *>(QStringLiteral("viewDetails"))->isEnabled());
    QVERIFY(!card(0)->findChild<QToolButton *>(QStringLiteral("moreActions"))->isEnabled());
}

// The members column holds raw JSON, so a row can also send something that is no list. A card
// draws at most four tiles and counts the rest: 9 members give 4 tiles and 9 - 4 = 5 more, while 4
// members leave nothing over and no extra text.
void TestTeamsInformationScreen::memberTilesAndCount_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("more");
    QTest::newRow("4: all shown") << members(4) << 4 << "4 members"
                                  << "";
    QTest::newRow("5: 4 and one more") << members(5) << 4 << "5 members"
                                       << "+1 more";
    QTest::newRow("9: 4 and five more") << members(9) << 4 << "9 members"
                                        << "+5 more";
    QTest::newRow("1") << members(1) << 1 << "1 member"
                       << "";
    QTest::newRow("0") << "[]" << 0 << "0 members"
                       << "";
    // Text where the list belongs counts as no members. The card is still drawn and the read does
    // not turn into an error.
    QTest::newRow("no list: none") << R"("many")" << 0 << "0 members"
                                   << "";
}

void TestTeamsInformationScreen::memberTilesAndCount()
{
    // From here the fetched column hides the helper function members() of the same name.
    QFETCH(QString, members);
    QFETCH(int, tiles);
    QFETCH(QString, count);
    QFETCH(QString, more);
    // The team is sent without a name on purpose, so every row also checks the "No Name" fallback.
    _api.server->script("GET", teamsRoute, teamsAnswer(QStringLiteral(R"([{"members":%1}])").arg(members)));
    open();
    QWidget *team = card(0);
    QVERIFY(team);
    QCOMPARE(text(team, "teamName"), QStringLiteral("No Name"));
    QCOMPARE(team->findChildren<QWidget *>(QStringLiteral("memberTile")).size(), tiles);
    QCOMPARE(text(team, "memberCount"), count);
    QCOMPARE(text(team, "moreMembersText"), more);
    QCOMPARE(text(team, "noMembers"), tiles == 0 ? QStringLiteral("No members yet") : QString());
    if (tiles > 0) {
        QCOMPARE(text(team->findChildren<QWidget *>(QStringLiteral("memberTile")).first(), "memberName"),
                 QStringLiteral("Member 1"));
        // No picture: the initials.
        QCOMPARE(team->findChildren<TeamAvatar *>().first()->initials(), QStringLiteral("M1"));
    }
}

// An empty expected name stands for the "No Manager" text. What decides is the user object: a
// manager with only an id counts as none, whereas an empty user still gives a manager block, with
// "N/A" as the name.
void TestTeamsInformationScreen::managerBlock_data()
{
    QTest::addColumn<QString>("manager");
    QTest::addColumn<QString>("name");
    QTest::newRow("with a user") << R"({"user":{"name":"Ann Keller"}})"
                                 << "Ann Keller";
    QTest::newRow("a user without a name") << R"({"user":{}})"
                                           << "N/A";
    QTest::newRow("no user") << R"({"id":4})"
                             << "";
    QTest::newRow("null") << "null"
                          << "";
}

void TestTeamsInformationScreen::managerBlock()
{
    QFETCH(QString, manager);
    QFETCH(QString, name);
    _api.server->script("GET", teamsRoute,
                        teamsAnswer(QStringLiteral(R"([{"name":"Ops","manager":%1,"members":[]}])").arg(manager)));
    open();
    QWidget *team = card(0);
    QCOMPARE(text(team, "managerName"), name);
    QCOMPARE(text(team, "noManager"), name.isEmpty() ? QStringLiteral("No Manager") : QString());
    // The star has to be there exactly when a manager is shown, so both directions are checked in
    // one comparison.
    QCOMPARE(team->findChild<QLabel *>(QStringLiteral("managerStar")) != nullptr, !name.isEmpty());
    if (!name.isEmpty()) {
        auto *avatar = team->findChild<TeamAvatar *>(QStringLiteral("managerAvatar"));
        QCOMPARE(avatar->width(), 52);
        // "N/A" is a placeholder and not a name, so its avatar shows "?" and no letter taken from
        // it. "Ann Keller" gives "AK".
        QCOMPARE(avatar->initials(), name == u"N/A" ? QStringLiteral("?") : QStringLiteral("AK"));
    }
}

void TestTeamsInformationScreen::noTeams()
{
    _api.server->script("GET", teamsRoute, teamsAnswer(QStringLiteral("[]")));
    open();
    // An empty list is a good answer with its own view. The busy view is kept for reads that
    // failed or had the wrong shape.
    QVERIFY(!_screen->isError());
    QVERIFY(_screen->findChild<QWidget *>(QStringLiteral("noTeams"))->isVisible());
    QCOMPARE(text(_screen, "noTeamsText"), QStringLiteral("You don't have any teams"));
    QVERIFY(!card(0));
}

void TestTeamsInformationScreen::picturesFromTheStorage()
{
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The pictures are scripted before open(), since the avatars may ask for them as soon as the
    // cards exist. The image paths in the teams' answer are relative and are requested below
    // /storage/.
    _api.server->script("GET", QStringLiteral("/storage/avatars/found.png"),
                        ScriptedAnswer::text(200, pngBytes(picture), "image/png"));
    _api.server->script("GET", QStringLiteral("/storage/avatars/gone.png"), ScriptedAnswer::text(404, "Not Found"));
    _api.server->script("GET", teamsRoute,
                        teamsAnswer(QStringLiteral(R"([{"name":"Ops","members":[)"
                                                   R"({"name":"Ada Lovelace","image":"avatars/found.png"},)"
                                                   R"({"name":"Bob  Tremblay","image":"avatars/gone.png"}]}])")));
    open();
    const QList<TeamAvatar *> avatars = card(0)->findChildren<TeamAvatar *>(QStringLiteral("memberAvatar"));
    QCOMPARE(avatars.size(), 2);
    QCOMPARE(avatars[0]->width(), 40);
    // open() waits for the teams' read alone. The avatars load on their own afterwards, so both
    // must finish, one with a picture and one with a 404, before they are compared.
    QTRY_VERIFY(!avatars[0]->loading() && !avatars[1]->loading());
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/storage/avatars/found.png")).size(), 1);
    QVERIFY(avatars[0]->showsPicture());
    QVERIFY(!avatars[1]->showsPicture());
    // The name has two spaces between its words. The empty piece between them must not count as a
    // word, so the result is still "BT".
    QCOMPARE(avatars[1]->initials(), QStringLiteral("BT"));
}

// Only the first row fails by its status. The others answer 200 with a list where an object
// belongs, an object where the list belongs, or no JSON at all, and must end in the same view.
void TestTeamsInformationScreen::failedReadShowsTheBusyView_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::newRow("500") << ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})");
    QTest::newRow("no original") << ScriptedAnswer::jsonText(200, R"({"data":[]})");
    QTest::newRow("no list") << ScriptedAnswer::jsonText(200, R"({"data":{"original":{"data":{}}}})");
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, "<html>");
}

void TestTeamsInformationScreen::failedReadShowsTheBusyView()
{
    QFETCH(ScriptedAnswer, answer);
    _api.server->script("GET", teamsRoute, answer);
    open();
    QTRY_VERIFY(_screen->isError());
    QVERIFY(_screen->findChild<QWidget *>(QStringLiteral("busy"))->isVisible());
    QCOMPARE(text(_screen, "busyTitle"), QStringLiteral("Server is busy"));
    QCOMPARE(text(_screen, "busyText"), QStringLiteral("Please wait a moment and try again."));
    auto *home = _screen->findChild<DefaultButton *>(QStringLiteral("goToHome"));
    QCOMPARE(home->text(), QStringLiteral("GO TO HOME"));
    QCOMPARE(_navigator->depth(), 2);
    home->click();
    // The button has to uncover the home screen that was already open, so the depth falls from 2
    // to 1. Opening another home screen on top would raise it to 3.
    QTRY_COMPARE(_navigator->depth(), 1);
    QVERIFY(qobject_cast<HomeScreen *>(_navigator->top()));
}

// Supplies main() with an application object for the widgets. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTeamsInformationScreen)
#include "test_teams_information_screen.moc"
