// The home screen's ways to the task list: the side menu's "Task" entry and the dashboard's tasks card.
#include "modules/home/home_dashboard_view.h"
#include "modules/home/home_screen.h"
#include "modules/home/session_services.h"
#include "modules/tasks/task_view_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/dashboard/dashboard_widget.h"
#include "shared/components/slide_menu_drawer.h"
#include "support/fake_timer_source.h"
#include "support/home_fixture.h"

#include <QLabel>
#include <QPushButton>

// The screens find the navigator and the session services through global instances, so init
// installs a fresh pair for each test and cleanup takes them out again.
class TestHomeTaskEntries : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(_api.setUp());
        // Tickets and tasks may be viewed.
        storeUser(QStringLiteral("Staff"), QStringLiteral("staff"), codeList({1010, 8010, 28010}),
                  QStringLiteral(R"({"id":2,"name":"Omar","active_notification":"1"})"));
        // The stored user has notifications switched on, so opening the home screen requests this
        // list. The answer must be ready before that.
        _api.server->script("GET", QStringLiteral("/api/notifications"),
                            ScriptedAnswer::jsonText(200, R"({"data":[]})"));
        // The services are built on this timer source, so it is created first and released after
        // them. The coroutine passed along with it ends at once, so it does no work in these
        // tests.
        _timers = std::make_unique<FakeTimerSource>();
        _services = std::make_unique<SessionServices>(*_timers, []() -> QCoro::Task<> { co_return; });
        SessionServices::setInstanceForTesting(_services.get());
        _navigator = std::make_unique<Navigator>();
        _navigator->resize(1000, 700);
        Navigator::setNavigatorKey(_navigator.get());
    }
    void cleanup()
    {
        // The global pointer is cleared before the navigator is destroyed, so it never points to a
        // dead object. The event loop then settles while the services still exist, for work the
        // closed screens have left behind.
        Navigator::setNavigatorKey(nullptr);
        _navigator.reset();
        settleEventLoop();
        SessionServices::setInstanceForTesting(nullptr);
        _services.reset();
        _timers.reset();
        AppSession::instance().resetForTesting();
        _api.tearDown();
    }

    void dashboardCardPushesTheTaskList();
    void sideMenuEntryOpensTheTaskList();

private:
    // Gives null when the start sequence has not ended within 5 s. QVERIFY cannot be used here
    // because it returns without a value, so callers check the result.
    HomeScreen *openHome()
    {
        auto *home = new HomeScreen;
        _navigator->open(home);
        return QTest::qWaitFor([home] { return home->isStarted(); }, 5000) ? home : nullptr;
    }

    ApiFixture _api;
    std::unique_ptr<FakeTimerSource> _timers;
    std::unique_ptr<SessionServices> _services;
    std::unique_ptr<Navigator> _navigator;
};

void TestHomeTaskEntries::dashboardCardPushesTheTaskList()
{
    HomeScreen *home = openHome();
    QVERIFY(home);
    DashboardWidget *tasks = nullptr;
    // The card is found by its title text, and each staff card needs a label named "title" because
    // the result is used without a null check.
    for (DashboardWidget *card : home->dashboard()->staffCards()) {
        if (card->findChild<QLabel *>(QStringLiteral("title"))->text() == QLatin1String("Tasks"))
            tasks = card;
    }
    QVERIFY(tasks);
    tasks->openDetails();
    QTRY_VERIFY(qobject_cast<TaskViewScreen *>(_navigator->top()));
    // Pushed over the home screen.
    QCOMPARE(_navigator->routes().constFirst(), home);
}

void TestHomeTaskEntries::sideMenuEntryOpensTheTaskList()
{
    HomeScreen *home = openHome();
    QVERIFY(home);
    home->openDrawer();
    auto *menu = qobject_cast<SideMenuDrawer *>(_navigator->top());
    QVERIFY(menu);
    // The entries are searched only after loading has finished, as the menu is on top of the
    // navigator before that.
    QTRY_VERIFY(menu->isLoaded());
    QPushButton *entry = nullptr;
    for (QPushButton *item : menu->findChildren<QPushButton *>(QStringLiteral("menuItem"))) {
        // Matching the route instead of the label keeps the search independent of the displayed
        // text. Without a match, entry stays null and the check below fails.
        if (item->property("route").toString() == TaskViewScreen::routeName)
            entry = item;
    }
    QVERIFY(entry);
    entry->click();
    QTRY_VERIFY(qobject_cast<TaskViewScreen *>(_navigator->top()));
    // The right screen type is not enough: it must not contain the label named "notBuilt" either.
    QVERIFY(!qobject_cast<TaskViewScreen *>(_navigator->top())->findChild<QLabel *>(QStringLiteral("notBuilt")));
}

QTEST_MAIN(TestHomeTaskEntries)

#include "test_home_task_entries.moc"
