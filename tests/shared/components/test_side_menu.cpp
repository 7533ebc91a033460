#include "modules/customers/customers_screens.h"
#include "modules/deliveries/deliveries_screens.h"
#include "platform/navigator.h"
#include "platform/titled_page.h"
#include "shared/components/slide_menu_drawer.h"
#include "support/home_fixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QStringList staffSections{"sms",
                                "fax",
                                "customer",
                                "service",
                                "leads",
                                "quotes",
                                "vendor",
                                "serviceContact",
                                "employees",
                                "teams",
                                "availabilityRequest",
                                "actualTimesheet",
                                "Task",
                                "Ticket"};

QStringList withEnds(QStringList middle)
{
    middle.prepend(QStringLiteral("home"));
    middle.append(QStringLiteral("setting"));
    return middle;
}

} // namespace

class TestSideMenu : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(_api.setUp()); }
    void cleanup() { _api.tearDown(); }

    void entries_data();
    void entries();
    void highlightsTheHostsEntry();
    void tapReplacesTheHostAndRecordsThePage();
    void deliveryEntryOpensItsType();
    void userCardFallsBackToUser();

private:
    SideMenuDrawer *loadedMenu(const QString &route)
    {
        auto *menu = new SideMenuDrawer(route);
        _menus.reset(menu);
        if (!QTest::qWaitFor([menu] { return menu->isLoaded(); }, 5000))
            return nullptr;
        return menu;
    }

    ApiFixture _api;
    std::unique_ptr<SideMenuDrawer> _menus;
};

void TestSideMenu::entries_data()
{
    QTest::addColumn<QString>("roleName");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QList<qint64>>("codes");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("routes");

    const QList<qint64> every{32010, 2010, 35010, 6010, 5010,  28010, 1010,  3010, 21010,
                              22010, 8010, 10010, 4010, 27010, 69010, 67010, 26020};
    const QString twoTypes = QStringLiteral(R"({"delivery_types":{"parcel":"Parcels","food":"Food orders"}})");

    QTest::newRow("administration account, no permissions: every staff section, no deliveries")
        << "Administrator"
        << "administration" << QList<qint64>{} << twoTypes << withEnds(staffSections);
    QTest::newRow("administration account with delivery permissions and types")
        << "Administrator"
        << "administration" << QList<qint64>{67010, 69010} << twoTypes
        << withEnds(QStringList{"sms", "fax", "deliveryControl", "PARCELDelivery", "FOODDelivery"} +
                    staffSections.mid(2));
    QTest::newRow("deliveries without types: none")
        << "Administrator"
        << "administration" << QList<qint64>{67010, 69010} << QStringLiteral(R"({"delivery_types":{}})")
        << withEnds(staffSections);
    QTest::newRow("delivery types without permissions: none") << "Staff"
                                                              << "staff" << QList<qint64>{} << twoTypes << withEnds({});
    QTest::newRow("only the list permission: one entry per type")
        << "Staff"
        << "staff" << QList<qint64>{67010} << twoTypes << withEnds({"PARCELDelivery", "FOODDelivery"});
    QTest::newRow("limited staff user") << "Staff"
                                        << "staff" << QList<qint64>{1010, 6010, 8010, 28010} << QStringLiteral("{}")
                                        << withEnds({"customer", "teams", "Task", "Ticket"});
    QTest::newRow("SMS code shows SMS and fax")
        << "Staff"
        << "staff" << QList<qint64>{32010} << QStringLiteral("{}") << withEnds({"sms", "fax"});
    QTest::newRow("staff without permissions") << "Staff"
                                               << "staff" << QList<qint64>{} << QStringLiteral("{}") << withEnds({});
    QTest::newRow("customer with every permission")
        << "Customer"
        << "customer" << every << twoTypes << withEnds({"InvoiceCustomer", "TicketCustomer", "MyDelivery"});
    QTest::newRow("customer with marketplace, deliveries need no types")
        << "Customer"
        << "customer" << QList<qint64>{27010, 67010} << QStringLiteral(R"({"market_place":true})")
        << withEnds({"TicketCustomer", "MarketPlace", "Bookings", "MyDelivery"});
    QTest::newRow("market_place of the wrong kind stops the reading")
        << "Customer"
        << "customer" << QList<qint64>{26020} << QStringLiteral(R"({"market_place":"yes"})")
        << withEnds({"InvoiceCustomer"});
}

void TestSideMenu::entries()
{
    QFETCH(QString, roleName);
    QFETCH(QString, role);
    QFETCH(QList<qint64>, codes);
    QFETCH(QString, record);
    QFETCH(QStringList, routes);
    Json::Array list;
    for (qint64 code : codes)
        list.push_back(code);
    storeUser(roleName, role, list, record);
    SideMenuDrawer *menu = loadedMenu(QStringLiteral("home"));
    QVERIFY(menu);
    QCOMPARE(menu->entryRoutes(), routes);
}

void TestSideMenu::highlightsTheHostsEntry()
{
    storeUser(QStringLiteral("Staff"), QStringLiteral("staff"), codeList({1010, 8010}));
    SideMenuDrawer *menu = loadedMenu(QStringLiteral("customer"));
    QVERIFY(menu);
    QStringList selected;
    for (QPushButton *item : menu->findChildren<QPushButton *>(QStringLiteral("menuItem"))) {
        if (item->property("selected").toBool())
            selected.append(item->property("route").toString());
    }
    QCOMPARE(selected, QStringList{"customer"});
}

void TestSideMenu::tapReplacesTheHostAndRecordsThePage()
{
    storeUser(QStringLiteral("Staff"), QStringLiteral("staff"), codeList({1010, 8010}));
    Navigator navigator;
    navigator.resize(900, 700);
    auto *bottom = new TitledPage(QStringLiteral("First"));
    auto *host = new TitledPage(QStringLiteral("Host"));
    navigator.open(bottom);
    navigator.open(host);
    SideMenuDrawer::open(host, QStringLiteral("Ticket"));
    auto *menu = qobject_cast<SideMenuDrawer *>(navigator.top());
    QVERIFY(menu);
    QTRY_VERIFY(menu->isLoaded());
    QPushButton *customers = nullptr;
    for (QPushButton *item : menu->findChildren<QPushButton *>(QStringLiteral("menuItem"))) {
        if (item->property("route").toString() == QLatin1String("customer"))
            customers = item;
    }
    QVERIFY(customers);
    customers->click();
    QCOMPARE(menu->currentScreen(), QStringLiteral("customer"));
    QTRY_VERIFY(qobject_cast<CustomerViewScreen *>(navigator.top()));
    QCOMPARE(navigator.depth(), 2);
    QCOMPARE(navigator.routes().constFirst(), bottom);
    const Json::Value page = CacheHelper::getData(QStringLiteral("current_page"));
    QVERIFY(page.is_string());
    QCOMPARE(Json::toQString(page.get_string()), QStringLiteral("customer"));
}

void TestSideMenu::deliveryEntryOpensItsType()
{
    storeUser(QStringLiteral("Staff"), QStringLiteral("staff"), codeList({67010}),
              QStringLiteral(R"({"delivery_types":{"parcel":"Parcels"}})"));
    Navigator navigator;
    navigator.open(new TitledPage(QStringLiteral("Host")));
    SideMenuDrawer::open(navigator.top(), QStringLiteral("home"));
    auto *menu = qobject_cast<SideMenuDrawer *>(navigator.top());
    QTRY_VERIFY(menu->isLoaded());
    for (QPushButton *item : menu->findChildren<QPushButton *>(QStringLiteral("menuItem"))) {
        if (item->property("route").toString() == QLatin1String("PARCELDelivery"))
            item->click();
    }
    DeliveryViewScreen *screen = nullptr;
    QTRY_VERIFY((screen = qobject_cast<DeliveryViewScreen *>(navigator.top())));
    QCOMPARE(screen->typeKey(), QStringLiteral("parcel"));
    QCOMPARE(screen->title(), QStringLiteral("PARCELS"));
}

void TestSideMenu::userCardFallsBackToUser()
{
    storeUser(QStringLiteral("Staff"), QStringLiteral("staff"), {});
    SideMenuDrawer *menu = loadedMenu(QStringLiteral("home"));
    QVERIFY(menu);
    QCOMPARE(menu->findChild<QLabel *>(QStringLiteral("userName"))->text(), QStringLiteral("User"));
    QCOMPARE(menu->findChild<QLabel *>(QStringLiteral("organizationName"))->text(), QString());
}

QTEST_MAIN(TestSideMenu)
#include "test_side_menu.moc"
