/*
 * Checks which entries the side menu builds for a stored user, which one it marks as selected,
 * where a tap leads and how the labels are worded and placed. A test stores its user first,
 * because the menu works out its entries from that data while loading. The menu is then made by
 * loadedMenu() or put on a Navigator by SideMenuDrawer::open(), and its buttons are read only once
 * isLoaded() is true. Buttons are found by the object name "menuItem" and told apart by their
 * "route" property. The fixture behind the stored data is set up and torn down around each data
 * row.
 */
#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "modules/customers/customer_view_screen.h"
#include "modules/deliveries/deliveries_screens.h"
#include "platform/navigator.h"
#include "platform/titled_page.h"
#include "shared/components/slide_menu_drawer.h"
#include "support/home_fixture.h"
#include "support/ink.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Order matters here: the lists are compared entry by entry, and one row of entries_data() uses
// mid(2) to put the delivery entries between the first two sections and the rest. "sms" and "fax"
// therefore have to stay in front.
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

// Adds the two entries that frame the menu for staff and customers alike. The list is taken by
// value, so staffSections itself stays unchanged, and withEnds({}) gives just "home" and
// "setting".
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
    // Runs after a failed test as well. The menu goes first, while the fixture it was loaded from
    // still stands. The layout direction belongs to the whole application, so without the reset a
    // right-to-left row would leak into the tests after it.
    void cleanup()
    {
        _menus.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        _api.tearDown();
    }

    void entries_data();
    void entries();
    void highlightsTheHostsEntry();
    void tapReplacesTheHostAndRecordsThePage();
    void deliveryEntryOpensItsType();
    void userCardFallsBackToUser();
    void latinLabelSitsBesideItsIcon_data();
    void latinLabelSitsBesideItsIcon();
    void demoTablesLabelEveryEntry_data();
    void demoTablesLabelEveryEntry();

private:
    // Builds a menu outside any navigator and waits up to 5 seconds for it to load. The result is
    // null on a timeout, since QVERIFY cannot be used in a function that returns a value; callers
    // check the pointer instead. _menus keeps ownership in both cases, so the pointer is good
    // until the next call or cleanup().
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

    // Used for the customer row that holds staff codes too, to show that the role decides which
    // family of entries appears.
    const QList<qint64> every{32010, 2010, 35010, 6010, 5010,  28010, 1010,  3010, 21010,
                              22010, 8010, 10010, 4010, 27010, 69010, 67010, 26020};
    // The keys become routes and the values labels: "parcel" is expected as the route
    // "PARCELDelivery". The expected lists keep the order written here, parcel before food, which
    // is not alphabetical.
    const QString twoTypes = QStringLiteral(R"({"delivery_types":{"parcel":"Parcels","food":"Food orders"}})");

    QTest::newRow("administration account, no permissions: every staff section, no deliveries")
        << "Administrator"
        << "administration" << QList<qint64>{} << twoTypes << withEnds(staffSections);
    // Holding 69010 besides 67010 is what adds "deliveryControl"; the row further down with 67010
    // alone expects only the entries of the types.
    QTest::newRow("administration account with delivery permissions and types")
        << "Administrator"
        << "administration" << QList<qint64>{67010, 69010} << twoTypes
        << withEnds(QStringList{"sms", "fax", "deliveryControl", "PARCELDelivery", "FOODDelivery"} +
                    staffSections.mid(2));
    // The same two codes as above, but with an empty set of types even "deliveryControl" is gone.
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
    // This record has no market_place, so "MarketPlace" and "Bookings" are not expected although
    // the codes are all there.
    QTest::newRow("customer with every permission")
        << "Customer"
        << "customer" << every << twoTypes << withEnds({"InvoiceCustomer", "TicketCustomer", "MyDelivery"});
    QTest::newRow("customer with marketplace, deliveries need no types")
        << "Customer"
        << "customer" << QList<qint64>{27010, 67010} << QStringLiteral(R"({"market_place":true})")
        << withEnds({"TicketCustomer", "MarketPlace", "Bookings", "MyDelivery"});
    // The value is a string where a boolean belongs. The entry found before that point stays and
    // "setting" still closes the menu, but nothing else is added.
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
    // Compares content and order together, so an entry that is missing, doubled or out of place
    // fails the row.
    QCOMPARE(menu->entryRoutes(), routes);
}

void TestSideMenu::highlightsTheHostsEntry()
{
    storeUser(QStringLiteral("Staff"), QStringLiteral("staff"), codeList({1010, 8010}));
    SideMenuDrawer *menu = loadedMenu(QStringLiteral("customer"));
    QVERIFY(menu);
    // Collects every selected button instead of looking only at the expected one, so a second
    // highlighted entry fails the test as well.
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
    // The menu opens as a route of its own above the host, which is why it is fetched from top().
    // "Ticket" is the entry the host claims to be, so tapping "customer" is a real change of
    // screen.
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
    // The menu notes the new screen during the click itself, while the screen may arrive on the
    // navigator later; hence a plain compare here and a polling one on the next line.
    QCOMPARE(menu->currentScreen(), QStringLiteral("customer"));
    QTRY_VERIFY(qobject_cast<CustomerViewScreen *>(navigator.top()));
    // First, Host and the menu were stacked before the tap. Two routes remain, First and the
    // customer screen, so both the menu and its host have been removed.
    QCOMPARE(navigator.depth(), 2);
    QCOMPARE(navigator.routes().constFirst(), bottom);
    const Json::Value page = CacheHelper::getData(QStringLiteral("current_page"));
    // get_string() requires a string value, so the kind is checked before it is read.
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
    // Should the entry be missing, nothing is clicked and the wait below times out.
    for (QPushButton *item : menu->findChildren<QPushButton *>(QStringLiteral("menuItem"))) {
        if (item->property("route").toString() == QLatin1String("PARCELDelivery"))
            item->click();
    }
    DeliveryViewScreen *screen = nullptr;
    // The assignment is evaluated again at each poll, so screen holds the match once the wait
    // succeeds. The inner parentheses keep it a single deliberate expression.
    QTRY_VERIFY((screen = qobject_cast<DeliveryViewScreen *>(navigator.top())));
    // The screen gets the key as the record spells it, "parcel", not the capitals of the route,
    // and its title is the label "Parcels" in upper case.
    QCOMPARE(screen->typeKey(), QStringLiteral("parcel"));
    QCOMPARE(screen->title(), QStringLiteral("PARCELS"));
}

void TestSideMenu::userCardFallsBackToUser()
{
    storeUser(QStringLiteral("Staff"), QStringLiteral("staff"), {});
    SideMenuDrawer *menu = loadedMenu(QStringLiteral("home"));
    QVERIFY(menu);
    // Neither a user name nor an organization is passed to storeUser() here. The name falls back
    // to a word, whereas the organization label still exists but stays empty.
    QCOMPARE(menu->findChild<QLabel *>(QStringLiteral("userName"))->text(), QStringLiteral("User"));
    QCOMPARE(menu->findChild<QLabel *>(QStringLiteral("organizationName"))->text(), QString());
}

void TestSideMenu::latinLabelSitsBesideItsIcon_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("label");
    // Three entries in two directions make six rows. addRow() is used because it formats the row
    // name, which is put together at run time.
    for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        const char *side = direction == Qt::RightToLeft ? "right to left" : "left to right";
        QTest::addRow("Teams, %s", side) << direction << "teams"
                                         << "Teams";
        QTest::addRow("Tasks, %s", side) << direction << "Task"
                                         << "Tasks";
        QTest::addRow("Settings, %s", side) << direction << "setting"
                                            << "Settings";
    }
}

// With no translation table the labels are the English fallbacks, Latin in an Arabic layout too.
void TestSideMenu::latinLabelSitsBesideItsIcon()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QString, route);
    QFETCH(QString, label);
    // Set before the menu is built, so that its widgets take up the direction from the start.
    QGuiApplication::setLayoutDirection(direction);
    storeUser(QStringLiteral("Administrator"), QStringLiteral("administration"), {});
    SideMenuDrawer *menu = loadedMenu(QStringLiteral("home"));
    QVERIFY(menu);
    menu->resize(320, 1400);
    menu->show();
    // The geometry read below is only meaningful after the layout has run, which needs the menu to
    // be on screen.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QPushButton *item = nullptr;
    for (QPushButton *candidate : menu->findChildren<QPushButton *>(QStringLiteral("menuItem"))) {
        if (candidate->property("route").toString() == route)
            item = candidate;
    }
    QVERIFY(item);
    auto *text = item->findChild<QLabel *>(QStringLiteral("label"));
    QCOMPARE(text->text(), label);
    // Layout positions are logical: item 0 is the icon in both directions, and Qt mirrors only the
    // geometry. The cast relies on the button using a QHBoxLayout.
    auto *icon = qobject_cast<QLabel *>(static_cast<QHBoxLayout *>(item->layout())->itemAt(0)->widget());
    QVERIFY(icon && icon != text);

    // Measures the painted letters, not the label's box. A label may be wider than its text, so
    // its box can touch the icon while the letters sit at the far side.
    const QRect ink = inkColumns(text, item);
    const QRect iconBox = icon->geometry();
    QVERIFY(!ink.isEmpty());
    if (direction == Qt::RightToLeft) {
        // The strict comparison rules out overlap and the second one a wide gap: an icon starting
        // at 280 with ink ending at 270 is 10 away and passes, ink ending at 260 is 20 away and
        // fails.
        QVERIFY2(iconBox.left() > ink.right() && iconBox.left() - ink.right() <= 16,
                 qPrintable(QStringLiteral("icon at %1, text ends at %2").arg(iconBox.left()).arg(ink.right())));
    } else {
        QVERIFY2(iconBox.right() < ink.left() && ink.left() - iconBox.right() <= 16,
                 qPrintable(QStringLiteral("icon ends at %1, text at %2").arg(iconBox.right()).arg(ink.left())));
    }
}

void TestSideMenu::demoTablesLabelEveryEntry_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("sections"); // empty: every one written in Arabic letters
    QTest::newRow("en") << "en" << QStringList{"CHATS AND SMS", "CUSTOMERS AND SERVICE",
                                               "VENDORS",       "EMPLOYEES AND TEAMS",
                                               "TASKS",         "TICKETS",
                                               "SETTINGS"};
    QTest::newRow("ar") << "ar" << QStringList{};
}

// The demo's tables give every entry of the administration account's menu a
// label as a person would write it, never the fallback made of the key.
void TestSideMenu::demoTablesLabelEveryEntry()
{
    QFETCH(QString, language);
    QFETCH(QStringList, sections);
    // Built on the fixture's server before the translations are loaded, and kept alive until the
    // end of the test.
    DemoBackend demo(*_api.server);
    run(AppTranslations::load(language));
    storeUser(QStringLiteral("Administrator"), QStringLiteral("administration"), {});
    SideMenuDrawer *menu = loadedMenu(QStringLiteral("home"));
    // The tables are shared by the whole process, so the language is replaced before the first
    // check that could leave the function early. The menu already has its texts and keeps them for
    // the comparisons below.
    run(AppTranslations::load(QStringLiteral("none")));
    QVERIFY(menu);

    QStringList titles;
    for (const QLabel *title : menu->findChildren<QLabel *>(QStringLiteral("sectionTitle")))
        titles.append(title->text());
    QStringList labels;
    for (const QPushButton *item : menu->findChildren<QPushButton *>(QStringLiteral("menuItem")))
        labels.append(item->findChild<QLabel *>(QStringLiteral("label"))->text());
    // Fourteen staff sections plus "home" and "setting" make 16 labels.
    QCOMPARE(labels.size(), staffSections.size() + 2);
    if (!sections.isEmpty()) {
        QCOMPARE(titles, sections);
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the commas inside the braces.
        QCOMPARE(labels, (QStringList{"Dashboard", "SMS", "Faxes", "Customers", "Services", "Leads", "Quotes",
                                      "Vendors", "Service Contacts", "Employees", "Teams", "Time Off Request",
                                      "Actual Timesheet", "Tasks", "Tickets", "Settings"}));
        return;
    }
    // The whole text must consist of characters from the Arabic block and spaces. A single Latin
    // letter, such as one from a key used as a fallback, fails it, and so does an empty text
    // because of the plus.
    static const QRegularExpression arabic(QStringLiteral("^[\\x{0600}-\\x{06FF} ]+$"));
    for (const QString &text : titles + labels)
        QVERIFY2(arabic.match(text).hasMatch(), qPrintable(text));
}

QTEST_MAIN(TestSideMenu)
#include "test_side_menu.moc"
