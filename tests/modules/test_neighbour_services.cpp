// The services of the neighbouring subsystems that the frame calls.
#include "modules/calls/services/phone_service.h"
#include "modules/login/cubit/role_manager.h"
#include "shared/local/cache_helper.h"
#include "support/test_support.h"

#include <QTest>

class TestNeighbourServices : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void hasRole_data();
    void hasRole();
    void phoneServiceStartsOnce();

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
    CacheHelper::resetForTesting();
    _home.reset();
}

void TestNeighbourServices::hasRole_data()
{
    QTest::addColumn<QString>("stored"); // empty: nothing stored
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("has");

    QTest::newRow("listed") << R"(["Administrator","Customer"])" << "Customer" << true;
    QTest::newRow("not listed") << R"(["Administrator"])" << "Customer" << false;
    QTest::newRow("other case") << R"(["customer"])" << "Customer" << false;
    QTest::newRow("part of a name") << R"(["Customer Care"])" << "Customer" << false;
    QTest::newRow("nothing stored") << "" << "Customer" << false;
    QTest::newRow("empty list") << "[]" << "Customer" << false;
    QTest::newRow("not JSON") << "Customer" << "Customer" << false;
    QTest::newRow("not a list") << R"({"Customer":true})" << "Customer" << false;
}

void TestNeighbourServices::hasRole()
{
    QFETCH(QString, stored);
    QFETCH(QString, role);
    QFETCH(bool, has);

    if (!stored.isEmpty())
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("roles_name"), Json::fromQString(stored))));
    QCOMPARE(RoleManager::hasRole(role), has);
}

void TestNeighbourServices::phoneServiceStartsOnce()
{
    PhoneService &phone = PhoneService::instance();
    QVERIFY(!phone.isStarted());
    QCoro::waitFor(phone.initialize());
    QVERIFY(phone.isStarted());
    QCOMPARE(phone.status(), QStringLiteral("Phone module unavailable"));
    QCoro::waitFor(phone.initialize());
    QCOMPARE(phone.status(), QStringLiteral("Phone module unavailable"));
}

QTEST_MAIN(TestNeighbourServices)
#include "test_neighbour_services.moc"
