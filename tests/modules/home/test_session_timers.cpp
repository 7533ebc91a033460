#include "demo_backend.h"
#include "modules/calls/services/phone_service.h"
#include "modules/customers/customer_view_screen.h"
#include "modules/home/home_screen.h"
#include "modules/home/session_services.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/slide_menu_drawer.h"
#include "support/fake_sip_agent.h"
#include "support/fake_timer_source.h"
#include "support/home_fixture.h"

#include <QPushButton>
#include <QScopeGuard>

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
    void idleFirstRunAsksThePbxOncePerPeriod();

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

// Dana's first run against the demo, idle for 10 s while the window is
// activated again and again (a window manager, a tool, a person switching):
// the PBX is asked at most once per 5 s.
void TestSessionTimers::idleFirstRunAsksThePbxOncePerPeriod()
{
    DemoBackend demo(*_api.server);
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("token"), Json::Value("demo-dana-1"))));
    run(HiveService::writeData(QStringLiteral("authUser"), parsed(R"({"id":1,"name":"Dana","phone_enabled":1})")));
    FakeSipAgent agent;
    agent.reportsOnStart = {SipRegistrationState::Registered};
    PhoneService phone(PhoneApiService(), agent, *_timers);
    PhoneService::setInstanceForTesting(&phone);
    const auto restore = qScopeGuard([] { PhoneService::setInstanceForTesting(nullptr); });
    const QString pbxPath = QStringLiteral("/pbx/api/dev-orvane/organization-status");

    HomeScreen *home = openHome();
    QVERIFY(home);
    QTRY_COMPARE(_api.server->requestsTo(pbxPath).size(), 1);
    QVERIFY(phone.pbxStatus().isLive);
    for (auto now = 0ms; now <= 10s; now += 100ms) {
        _timers->advanceTo(now);
        if (now % 200ms == 0ms)
            emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
    settleEventLoop();
    const QList<RecordedRequest> asked = _api.server->requestsTo(pbxPath);
    // At the start, then at most once in each period of 5 s.
    QVERIFY2(asked.size() <= 3, qPrintable(QString::number(asked.size())));
    QVERIFY(asked.size() >= 2);
    QVERIFY(phone.pbxStatus().isLive);
    // The phone was started again on each activation all the same.
    QVERIFY(_api.server->requestsTo(QStringLiteral("/api/getPhoneSettings")).size() > 5);
}

QTEST_MAIN(TestSessionTimers)
#include "test_session_timers.moc"
