// Role and permission tests over the stored lists, read afresh on each test.
#include "modules/login/cubit/permission_manager.h"
#include "modules/login/cubit/role_manager.h"
#include "shared/local/cache_helper.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QTest>

#include <functional>
#include <memory>

using Check = std::function<bool()>;
// Makes the function type known to Qt's meta-type system, so that a data table can carry one as a
// column and QFETCH can take it out again.
Q_DECLARE_METATYPE(Check)

class TestPermissions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void roles_data();
    void roles();
    void permissions_data();
    void permissions();
    void groupFunctionsTestTheirCodes_data();
    void groupFunctionsTestTheirCodes();
    void administrationAccount_data();
    void administrationAccount();
    void savingFromTheAnswerAndReadingTheNextUser();

private:
    void store(const QString &key, const QString &text);

    std::unique_ptr<TemporaryHome> _home;
};

// Runs before each data row, not just once per test function, so a list stored by one row cannot
// reach the next. The store is pointed at the new folder before it is initialised there; waitFor
// blocks until that coroutine has finished.
void TestPermissions::init()
{
    _home = std::make_unique<TemporaryHome>();
    CacheHelper::resetForTesting(_home->path());
    QCoro::waitFor(CacheHelper::init());
}

// The cache is turned away from the folder before the object standing for that folder is
// destroyed.
void TestPermissions::cleanup()
{
    CacheHelper::resetForTesting();
    _home.reset();
}

// Saves the list as one JSON string holding the encoded text, not as a parsed array. That is also
// the form the managers write, as the getData comparisons in the last test show.
void TestPermissions::store(const QString &key, const QString &text)
{
    // Null and empty differ here: QString() writes nothing and so stands for a missing key, while
    // any text, broken or not, is written as it is.
    if (!text.isNull())
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, Json::fromQString(text))));
}

void TestPermissions::roles_data()
{
    QTest::addColumn<QString>("stored"); // null: no key
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("customer");
    QTest::addColumn<bool>("administrator");

    QTest::newRow("no key") << QString() << QStringList() << false << false;
    QTest::newRow("customer") << R"(["Customer"])" << QStringList{"Customer"} << true << false;
    QTest::newRow("both") << R"(["Customer","Administrator"])" << QStringList{"Customer", "Administrator"} << true
                          << true;
    // getRoles hands back the names as stored, but hasRole compares with case, so "customer" is
    // listed and still does not answer for "Customer".
    QTest::newRow("case differs") << R"(["customer","ADMINISTRATOR"])" << QStringList{"customer", "ADMINISTRATOR"}
                                  << false << false;
    // This is valid JSON, but an object and not an array, so it counts as no roles at all.
    QTest::newRow("not a list") << R"({"0":"Customer"})" << QStringList() << false << false;
    QTest::newRow("not JSON") << "Customer" << QStringList() << false << false;
    // Entries that are not strings are dropped one by one; they do not spoil the list, and the
    // remaining "Administrator" still counts.
    QTest::newRow("other kinds left out")
        << R"([1,null,"Administrator"])" << QStringList{"Administrator"} << false << true;
}

void TestPermissions::roles()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, roles);
    QFETCH(bool, customer);
    QFETCH(bool, administrator);
    store(QStringLiteral("roles_name"), stored);
    // Nothing is reloaded between store() and this call, so the answer has to come from the text
    // just saved.
    QCOMPARE(RoleManager::getRoles(), roles);
    QCOMPARE(RoleManager::hasRole(QStringLiteral("Customer")), customer);
    QCOMPARE(RoleManager::hasRole(QStringLiteral("Administrator")), administrator);
}

void TestPermissions::permissions_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<qint64>>("codes");

    QTest::newRow("no key") << QString() << QList<qint64>{};
    QTest::newRow("codes") << "[1010,8010,28010]" << QList<qint64>{1010, 8010, 28010};
    // Codes written as strings are not converted, so this user holds no permission.
    QTest::newRow("texts grant nothing") << R"(["1010","8010"])" << QList<qint64>{};
    // Only integers count: 1010.0 is dropped although it equals 1010 in value, and 8010 beside it
    // stays.
    QTest::newRow("reals grant nothing") << "[1010.0,8010]" << QList<qint64>{8010};
    QTest::newRow("not a list") << "8010" << QList<qint64>{};
    // A list that breaks off is rejected as a whole; the complete 1010 at its start is not
    // rescued.
    QTest::newRow("broken text") << "[1010," << QList<qint64>{};
}

void TestPermissions::permissions()
{
    QFETCH(QString, stored);
    QFETCH(QList<qint64>, codes);
    store(QStringLiteral("permissions"), stored);
    QCOMPARE(PermissionManager::getPermissions(), codes);
    // Checks the refusals as well as the grants: with "[1010.0,8010]" stored, only 8010 may answer
    // true.
    for (qint64 code : {1010, 8010, 28010})
        QCOMPARE(PermissionManager::hasPermission(code), codes.contains(code));
}

void TestPermissions::groupFunctionsTestTheirCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Check>("test");

    // The explicit Check(...) is needed because a row takes each value's type as it is written,
    // and a bare function pointer would not match the column's type.
    QTest::newRow("customerViewAny") << 1010 << Check(&PermissionCustomerAndServices::customerViewAny);
    QTest::newRow("employeeViewAny") << 2010 << Check(&PermissionEmployeesAndTeams::employeeViewAny);
    QTest::newRow("serviceViewAny") << 3010 << Check(&PermissionCustomerAndServices::serviceViewAny);
    QTest::newRow("servicesContactsViewAny") << 4010 << Check(&PermissionVendors::hasServiceContactsViewAnyPermission);
    QTest::newRow("actualTimesheetViewAny") << 5010 << Check(&PermissionEmployeesAndTeams::actualTimesheetViewAny);
    QTest::newRow("teamViewAny") << 6010 << Check(&PermissionEmployeesAndTeams::teamViewAny);
    QTest::newRow("ticketViewAny") << 8010 << Check(&PermissionTicket::hasTicketViewAnyPermission);
    QTest::newRow("timesheetLayoutViewAny") << 9010 << Check(&PermissionEmployeesAndTeams::timesheetLayoutViewAny);
    QTest::newRow("vendorFormViewAny") << 10010 << Check(&PermissionVendors::hasVendorsViewAnyPermission);
    QTest::newRow("leadsViewAny") << 21010 << Check(&PermissionCustomerAndServices::leadsViewAny);
    QTest::newRow("quoteViewAny") << 22010 << Check(&PermissionCustomerAndServices::quoteViewAny);
    QTest::newRow("taskViewAny") << 28010 << Check(&PermissionTask::hasTaskViewAnyPermission);
    QTest::newRow("smsViewAny") << 32010 << Check(&PermissionChat::hasSmsViewAnyPermission);
    QTest::newRow("timeOffViewAny") << 35010 << Check(&PermissionEmployeesAndTeams::timeOffViewAny);
    // Shares its thousands with the row above and differs only in the last digits, 35070 against
    // 35010, so the two functions must test the full code.
    QTest::newRow("timeOffList") << 35070 << Check(&PermissionEmployeesAndTeams::timeOffList);
}

void TestPermissions::groupFunctionsTestTheirCodes()
{
    QFETCH(int, code);
    QFETCH(Check, test);
    // Its neighbours (another action, another module) do not count.
    store(QStringLiteral("permissions"), QStringLiteral("[%1,%2]").arg(code + 10).arg(code + 1000));
    // For 8010 the stored list is [8020,9010]. 9010 is itself the code of the
    // timesheetLayoutViewAny row, so a function that tests a range, or another row's code, is
    // caught here.
    QVERIFY(!test());
    // Overwrites the same key without a reset, so the second answer must come from the new list
    // and not from the refusal before it.
    store(QStringLiteral("permissions"), QStringLiteral("[%1]").arg(code));
    QVERIFY(test());
}

// The rows show that the stored text itself is compared, not the list it encodes.
void TestPermissions::administrationAccount_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("administration");

    QTest::newRow("exactly") << R"(["administration"])" << true;
    QTest::newRow("with another role") << R"(["administration","manager"])" << false;
    // Parsed as JSON this equals the first row, yet the blanks inside the brackets make it fail.
    QTest::newRow("with blanks") << R"([ "administration" ])" << false;
    QTest::newRow("no key") << QString() << false;
    QTest::newRow("not JSON") << "administration" << false;
}

void TestPermissions::administrationAccount()
{
    QFETCH(QString, stored);
    QFETCH(bool, administration);
    // The key is "roles" here, a different list from the "roles_name" that getRoles and hasRole
    // read.
    store(QStringLiteral("roles"), stored);
    QCOMPARE(RoleManager::isAdministrationAccount(), administration);
}

// Saves two users one after the other without clearing anything between them, so each save has to
// replace the former lists and not add to them.
void TestPermissions::savingFromTheAnswerAndReadingTheNextUser()
{
    // The text must parse to a JSON object, since the result is used straight away.
    const auto answer = [](const char *text) {
        const std::optional<Json::Value> json = Json::parse(std::string_view(text));
        return LoginModel::fromJson(json->get_object()).value();
    };
    const LoginModel first = answer(R"({"status":true,"data":{"id":1,"name":"A","email":"a@x","username":"a",
        "token":"t","roles":["staff"],"roles_name":["Customer"],"permissions":[1010,8010]}})");
    QCoro::waitFor(RoleManager::saveRoles(first));
    QCoro::waitFor(PermissionManager::savePermissions(first));
    // The lists are stored as compact JSON text without blanks, the form which the exact
    // comparison in administrationAccount depends on.
    QCOMPARE(CacheHelper::getData(QStringLiteral("roles_name")), Json::Value(R"(["Customer"])"));
    QCOMPARE(CacheHelper::getData(QStringLiteral("permissions")), Json::Value("[1010,8010]"));
    QVERIFY(RoleManager::hasRole(QStringLiteral("Customer")));
    QVERIFY(PermissionTicket::hasTicketViewAnyPermission());

    const LoginModel next = answer(R"({"status":true,"data":{"id":2,"name":"B","email":"b@x","username":"b",
        "token":"u","roles":["staff"],"roles_name":["Administrator"],"permissions":[28010]}})");
    QCoro::waitFor(RoleManager::saveRoles(next));
    QCoro::waitFor(PermissionManager::savePermissions(next));
    QVERIFY(!RoleManager::hasRole(QStringLiteral("Customer")));
    QVERIFY(RoleManager::hasRole(QStringLiteral("Administrator")));
    // 8010 came from the first user and is missing from the second answer [28010], so a merged
    // list would show up here.
    QVERIFY(!PermissionTicket::hasTicketViewAnyPermission());
    QVERIFY(PermissionTask::hasTaskViewAnyPermission());

    // An answer without a user record leaves the lists as they are.
    const LoginModel empty = answer(R"({"status":false,"data":null})");
    QCoro::waitFor(RoleManager::saveRoles(empty));
    QCoro::waitFor(PermissionManager::savePermissions(empty));
    // The second user's 28010 is still granted, so the answer with null data did not write an
    // empty list over it.
    QVERIFY(PermissionTask::hasTaskViewAnyPermission());
}

// Starts a QCoreApplication only: these tests need an event loop for the coroutines but no
// display.
QTEST_GUILESS_MAIN(TestPermissions)
#include "test_permissions.moc"
