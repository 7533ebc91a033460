#include "modules/customers/customer_view_screen.h"
#include "modules/home/home_screen.h"
#include "modules/home/session_services.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/slide_menu_drawer.h"
#include "support/fake_timer_source.h"
#include "support/home_fixture.h"

#include <QPushButton>

using namespace std::chrono_literals;

class TestSessionTimers : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(_api.setUp());
        storeUser(QStringLiteral("Staff"), QStringLiteral("staff"), codeList({1010, 8010}),
                  QStringLiteral(R"({"id":2,"name":"Omar","active_notification":"1"})"));
        _api.server->script("GET", QStringLiteral("/api/notifications"),
                            ScriptedAnswer::jsonText(200, R"({"data":[]})"));
        _timers = std::make_unique<FakeTimerSource>();
        _services = std::make_unique<SessionServices>(*_timers, [this]() -> QCoro::Task<> {
            ++_replays;
            co_return;
        });
        SessionServices::setInstanceForTesting(_services.get());
        _navigator = std::make_unique<Navigator>();
        _navigator->resize(1000, 700);
        Navigator::setNavigatorKey(_navigator.get());
        _replays = 0;
    }
    void cleanup()
    {
        Navigator::setNavigatorKey(nullptr);
        _navigator.reset();
        settleEventLoop();
        SessionServices::setInstanceForTesting(nullptr);
        _services.reset();
        _timers.reset();
        AppSession::instance().resetForTesting();
        _api.tearDown();
    }

    void onePairOfTimersForTheSession();

private:
    int reloads() const { return int(_api.server->requestsTo(QStringLiteral("/api/notifications")).size()); }
    HomeScreen *openHome()
    {
        auto *home = new HomeScreen;
        _navigator->open(home);
        // Null when its start sequence does not end.
        return QTest::qWaitFor([home] { return home->isStarted(); }, 5000) ? home : nullptr;
    }

    ApiFixture _api;
    std::unique_ptr<FakeTimerSource> _timers;
    std::unique_ptr<SessionServices> _services;
    std::unique_ptr<Navigator> _navigator;
    int _replays = 0;
};

void TestSessionTimers::onePairOfTimersForTheSession()
{
    HomeScreen *home = openHome();
    QVERIFY(home);
    QCOMPARE(reloads(), 1); // the end of the start sequence
    QCOMPARE(_timers->running(), 2);

    _timers->advanceTo(4999ms);
    QCOMPARE(_replays, 0);
    _timers->advanceTo(5s);
    QCOMPARE(_replays, 1);
    _timers->advanceTo(300s);
    QCOMPARE(_replays, 60);
    QTRY_COMPARE(reloads(), 2);

    // A second home screen over the first adds no timers.
    home->onItemTapped(QStringLiteral("home"));
    auto *second = qobject_cast<HomeScreen *>(_navigator->top());
    QVERIFY(second);
    QTRY_VERIFY(second->isStarted());
    QCOMPARE(_timers->running(), 2);
    const int reloadsBefore = reloads();
    _timers->advanceTo(305s);
    QCOMPARE(_replays, 61);

    // The side menu replaces the home screen: the timers go on.
    second->openDrawer();
    auto *menu = qobject_cast<SideMenuDrawer *>(_navigator->top());
    QVERIFY(menu);
    QTRY_VERIFY(menu->isLoaded());
    for (QPushButton *item : menu->findChildren<QPushButton *>(QStringLiteral("menuItem"))) {
        if (item->property("route").toString() == QLatin1String("customer"))
            item->click();
    }
    QTRY_VERIFY(qobject_cast<CustomerViewScreen *>(_navigator->top()));
    QTRY_VERIFY(_navigator->findChildren<HomeScreen *>().size() == 1);
    QCOMPARE(_timers->running(), 2);
    _timers->advanceTo(600s);
    QCOMPARE(_replays, 120);
    QTRY_COMPARE(reloads(), reloadsBefore + 1);

    // Sign-out ends the session and its timers.
    AppSession::instance().end();
    QCOMPARE(_timers->running(), 0);
    _timers->advanceTo(1200s);
    QCOMPARE(_replays, 120);
    QTest::qWait(50);
    QCOMPARE(reloads(), reloadsBefore + 1);

    // The next session's first home screen starts them again.
    QVERIFY(openHome());
    QCOMPARE(_timers->running(), 2);
}

QTEST_MAIN(TestSessionTimers)
#include "test_session_timers.moc"
