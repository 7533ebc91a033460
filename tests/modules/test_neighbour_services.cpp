// The services of the neighbouring subsystems that the frame calls.
#include "modules/calls/services/phone_service.h"
#include "modules/login/cubit/role_manager.h"
#include "shared/local/cache_helper.h"
#include "stand_in_backend.h"
#include "stand_in_sip_server.h"
#include "support/fake_sip_agent.h"
#include "support/test_support.h"

#include <QTest>

class TestNeighbourServices : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void hasRole_data();
    void hasRole();
    void applicationPhoneService();

private:
    std::unique_ptr<TemporaryHome> _home;
};

void TestNeighbourServices::init()
{
    _home = std::make_unique<TemporaryHome>();
    CacheHelper::resetForTesting(_home->path());
    QCoro::waitFor(CacheHelper::init());
}

void TestNeighbourServices::cleanup()
{
    // The cache is reset first, while its folder still exists.
    CacheHelper::resetForTesting();
    _home.reset();
}

void TestNeighbourServices::hasRole_data()
{
    QTest::addColumn<QString>("stored"); // empty: nothing stored
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("has");

    QTest::newRow("listed") << R"(["Administrator","Customer"])"
                            << "Customer" << true;
    QTest::newRow("not listed") << R"(["Administrator"])"
                                << "Customer" << false;
    // Role names are compared with their case: customer does not grant Customer.
    QTest::newRow("other case") << R"(["customer"])"
                                << "Customer" << false;
    // Only a whole entry counts, so a role name that starts another one is no match.
    QTest::newRow("part of a name") << R"(["Customer Care"])"
                                    << "Customer" << false;
    QTest::newRow("nothing stored") << ""
                                    << "Customer" << false;
    QTest::newRow("empty list") << "[]"
                                << "Customer" << false;
    // The bare word without quotes is not valid JSON; it has to read as no role even though the
    // text equals the role asked for.
    QTest::newRow("not JSON") << "Customer"
                              << "Customer" << false;
    // A key with the role's name inside an object does not count as a list entry.
    QTest::newRow("not a list") << R"({"Customer":true})"
                                << "Customer" << false;
}

void TestNeighbourServices::hasRole()
{
    QFETCH(QString, stored);
    QFETCH(QString, role);
    QFETCH(bool, has);

    // For the empty row the key stays absent, which is a different case from storing an empty
    // text.
    if (!stored.isEmpty())
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("roles_name"), Json::fromQString(stored))));
    QCOMPARE(RoleManager::hasRole(role), has);
}

void TestNeighbourServices::applicationPhoneService()
{
    // Without a stored token nothing is fetched and the phone stays off.
    PhoneService &phone = PhoneService::instance();
    QCoro::waitFor(phone.initialize());
    QCOMPARE(phone.statusText(), QStringLiteral("Phone module unavailable"));
    QVERIFY(!phone.settings());

    // With enabled settings the application's agent registers over a WebSocket.
    StandInSipServer sip;
    sip.addAccount("201", QStringLiteral("p"));
    QVERIFY(sip.start() != 0);
    StandInBackend server;
    QVERIFY(server.start() != 0);
    // The user name and password repeat the account added to the SIP server above.
    const Json::Object settings{{"enabled", 1},
                                {"username", "201"},
                                {"password", "p"},
                                {"sip_server", Json::fromQString(sip.url())},
                                {"domain", "pbx.test"}};
    server.script("GET", QStringLiteral("/api/getPhoneSettings"),
                  ScriptedAnswer::json(200, Json::Object{{"data", settings}}));
    QVERIFY(
        QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(server.baseUrl().toString()))));
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("token"), Json::Value("tok"))));
    // The same instance is initialised a second time, so the unavailable state of the first call
    // must not stick.
    QCoro::waitFor(phone.initialize());
    QCOMPARE(phone.statusText(), QStringLiteral("Connecting to SIP"));
    QVERIFY(phone.phoneEnabled());
    // Registration finishes in the event loop after initialize() has returned, so the status is
    // polled here but compared directly one step earlier.
    QTRY_COMPARE(phone.statusText(), QStringLiteral("Registered"));
    QVERIFY(phone.sipAgent().isRegistered());
    QCoro::waitFor(phone.stop());
    QVERIFY(!phone.sipAgent().isRegistered());
    QTRY_COMPARE(sip.openConnections(), 0);

    // A test's service stands in until it is taken away or destroyed.
    FakeSipAgent agent;
    {
        // The agent is declared outside this block and so outlives the service that uses it.
        // Leaving the block destroys the service without an explicit reset, and instance() must
        // then give the application's own again.
        PhoneService installed(PhoneApiService(), agent);
        PhoneService::setInstanceForTesting(&installed);
        QCOMPARE(&PhoneService::instance(), &installed);
    }
    QCOMPARE(&PhoneService::instance(), &phone);
}

QTEST_MAIN(TestNeighbourServices)
#include "test_neighbour_services.moc"
