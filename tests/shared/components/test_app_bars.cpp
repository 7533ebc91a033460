// The six app bars against the stored user record, the roles and the stand-in backend.
#include "support/account_screen_fixture.h"

#include "modules/chatV2/chat_list_screen.h"
#include "modules/logs/log_screen.h"
#include "modules/logs/logs_configurations_screen.h"
#include "modules/manager/teams_information_screen.h"
#include "modules/settings/language_sheet.h"
#include "modules/settings/settings_screen.h"
#include "shared/components/app_bars/custom_app_bar.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/app_bars/schedule_app_bar.h"
#include "shared/components/shift_actions_sheet.h"

#include "modules/notification/notification_icon_with_count.h"
#include "shared/network/color_manager.h"

#include <QBuffer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

// Lets the test tables below hold these types as columns, since QTest stores and fetches column
// values through the meta-type system.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// A page holding the bar on top, as the screens place it.
QWidget *pageWith(QWidget *bar)
{
    // The page takes ownership of the bar through its layout, and the stretch below keeps the bar
    // at its own height at the top.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);
    column->addStretch();
    return page;
}

// Asks whether the child would be visible if the bar were, so the answer does not depend on a
// window being on screen. A missing child and a hidden one both give false; tests that need to
// tell them apart look the child up themselves.
bool shows(const QWidget *bar, const QString &name)
{
    const QWidget *child = bar->findChild<QWidget *>(name);
    return child && child->isVisibleTo(bar);
}

} // namespace

// Each test stores the user record and roles it needs, builds a bar, opens it on a page through
// the fixture's navigator and then checks the bar's children by object name. Presses are judged by
// what ends up on top of the navigator or by the signals sent. QTest runs init and cleanup around
// every data row too, so each row starts with a freshly started fixture.
class TestAppBars : public QObject {
    Q_OBJECT
private slots:
    void init() { _f.start(); }
    void cleanup() { _f.stop(); }

    void listBarShortcutsFollowTheRecordAndRole_data();
    void listBarShortcutsFollowTheRecordAndRole();
    void listBarWithoutRecordShowsNeitherShortcut();
    void listBarChatAndAddButtonPushTheirScreens();
    void listBarTitle_data();
    void listBarTitle();
    void detailsBarBackReplacesTheRoute();
    void detailsBarEditIcon_data();
    void detailsBarEditIcon();
    void editAndScheduleBarsPopTheirRoute();
    void scheduleBarKeepsItsTitleAndShowsChatAndBell();
    void settingBarUpperCasesItsTitle();
    void settingsAndLogScreensCarryTheirBars();
    void homeBarByRole_data();
    void homeBarByRole();
    void homeBarGroupIconOpensTheTeams();
    void homeBarWithoutLogoShowsTheNameInCapitals();
    void homeBarLogo_data();
    void homeBarLogo();

private:
    template <typename Bar> Bar *show(Bar *bar)
    {
        // Opens the bar as a route of its own, so that a back button has something to pop. The
        // zero wait lets pending events run before the caller looks at the bar.
        _f.navigator->open(pageWith(bar));
        QTest::qWait(0);
        return bar;
    }
    // By default the bar has no add button, and its icon is an empty string, which is given but
    // counts as no picture.
    CustomScreenBar *listBar(std::function<QWidget *()> create = {}, std::function<void()> closed = {},
                             std::optional<QString> icon = QString(), Json::Value title = "Tickets");
    // Takes the record as JSON text, so that a row can choose between a number, a text, a boolean
    // and null for the same field. It has to be stored before the bar that reads it is built.
    void storeRecord(const char *record)
    {
        QCoro::waitFor(HiveService::writeData(QStringLiteral("authUser"), parsed(record)));
    }
    void storeRoles(const QString &roles) { _f.store(QStringLiteral("roles_name"), Json::fromQString(roles)); }

    AccountScreenFixture _f;
};

CustomScreenBar *TestAppBars::listBar(std::function<QWidget *()> create, std::function<void()> closed,
                                      std::optional<QString> icon, Json::Value title)
{
    auto *bar =
        new CustomScreenBar(std::move(icon), std::move(title), std::move(create), bool(create), std::move(closed), 0);
    show(bar);
    // The read the bar started has ended once a second one has.
    QCoro::waitFor(bar->loadingUserInfo());
    return bar;
}

// The same flag may arrive as a number or as text. For the chat, 1, 10 and 30 count, even padded
// as " 30 ", while 2 and null do not. For the bell, 1 and true count, while 0 and 2 do not. The
// Customer role hides the chat whatever the record says, but leaves the bell alone.
void TestAppBars::listBarShortcutsFollowTheRecordAndRole_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("roles");
    QTest::addColumn<bool>("chat");
    QTest::addColumn<bool>("bell");
    QTest::newRow("chat 1, bell text 1") << R"({"active_chat":1,"active_notification":"1"})"
                                         << "[]" << true << true;
    QTest::newRow("chat text 10, bell number 1") << R"({"active_chat":"10","active_notification":1})"
                                                 << R"(["Staff"])" << true << true;
    QTest::newRow("chat 30 padded") << R"({"active_chat":" 30 ","active_notification":0})"
                                    << "[]" << true << false;
    QTest::newRow("chat 2") << R"({"active_chat":2,"active_notification":"2"})"
                            << "[]" << false << false;
    QTest::newRow("customer with chat 10") << R"({"active_chat":10,"active_notification":1})"
                                           << R"(["Customer"])" << false << true;
    QTest::newRow("bell true") << R"({"active_chat":null,"active_notification":true})"
                               << "[]" << false << true;
    QTest::newRow("bell text 0") << R"({"active_chat":null,"active_notification":"0"})"
                                 << "[]" << false << false;
}

void TestAppBars::listBarShortcutsFollowTheRecordAndRole()
{
    QFETCH(QString, record);
    QFETCH(QString, roles);
    QFETCH(bool, chat);
    QFETCH(bool, bell);
    // Record and roles go in first, because the bar starts reading as soon as it is set up.
    storeRecord(record.toUtf8().constData());
    storeRoles(roles);
    CustomScreenBar *bar = listBar();
    QCOMPARE(shows(bar, QStringLiteral("chat")), chat);
    QCOMPARE(shows(bar, QStringLiteral("bellButton")), bell);
}

void TestAppBars::listBarWithoutRecordShowsNeitherShortcut()
{
    // Clears everything stored, so the bar's read finds no user record at all, which differs from
    // a record whose flags are off. Both the flags and the icons are checked.
    QCoro::waitFor(HiveService::deleteAllData());
    CustomScreenBar *bar = listBar();
    QVERIFY(!bar->chatShortcutFlag());
    QVERIFY(!bar->notificationFlag());
    QVERIFY(!shows(bar, QStringLiteral("chat")));
    QVERIFY(!shows(bar, QStringLiteral("bellButton")));
}

// The three buttons act differently: the bell only sends a signal and leaves the navigator alone,
// the chat opens its own screen, and the add button opens whatever the create function returns.
void TestAppBars::listBarChatAndAddButtonPushTheirScreens()
{
    storeRecord(R"({"active_chat":"10","active_notification":"1"})");
    int closedCalls = 0;
    // Becomes null if the screen is deleted, so it never dangles after the pop below.
    QPointer<QWidget> created;
    CustomScreenBar *bar = listBar(
        [&created] {
            created = new QWidget;
            return created.data();
        },
        [&closedCalls] { ++closedCalls; });
    QSignalSpy endDrawer(bar, &CustomScreenBar::endDrawerRequested);
    AccountScreenFixture::press(bar->findChild<QToolButton *>(QStringLiteral("bellButton")));
    QCOMPARE(endDrawer.size(), 1);

    AccountScreenFixture::press(bar->findChild<QToolButton *>(QStringLiteral("chat")));
    QVERIFY(qobject_cast<ChatListScreen *>(_f.navigator->top()));
    _f.navigator->pop();

    AccountScreenFixture::press(bar->findChild<QToolButton *>(QStringLiteral("add")));
    QCOMPARE(_f.navigator->top(), created.data());
    // The closed callback belongs to the end of the added screen, so it must not have run while
    // that screen is still on top.
    QCOMPARE(closedCalls, 0);
    _f.navigator->pop();
    // Tried repeatedly, since the callback may come only after control has returned to the event
    // loop.
    QTRY_COMPARE(closedCalls, 1);
}

// The title is JSON text that is parsed before use: null gives an empty label and the number 12
// gives "12". An absent icon and an empty one both fall back to the title in capitals; a real icon
// path replaces the title with a picture.
void TestAppBars::listBarTitle_data()
{
    QTest::addColumn<std::optional<QString>>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("picture");
    QTest::newRow("empty icon shows the title") << std::optional<QString>(QString()) << R"("My Deliveries")"
                                                << "MY DELIVERIES" << false;
    QTest::newRow("no icon, null title") << std::optional<QString>() << "null"
                                         << "" << false;
    QTest::newRow("number title") << std::optional<QString>() << "12"
                                  << "12" << false;
    QTest::newRow("icon wins over the title")
        << std::optional<QString>(QStringLiteral("assets/icons/fax/fax.svg")) << R"("Faxes")"
        << "" << true;
}

void TestAppBars::listBarTitle()
{
    QFETCH(std::optional<QString>, icon);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QFETCH(bool, picture);
    CustomScreenBar *bar = listBar({}, {}, icon, parsed(title.toUtf8().constData()));
    auto *label = bar->findChild<QLabel *>(QStringLiteral("title"));
    QCOMPARE(label->text(), shown);
    QCOMPARE(!label->pixmap().isNull(), picture);
    // Measured in device-independent pixels, so the result is the same on a high-density screen.
    if (picture)
        QCOMPARE(label->pixmap().deviceIndependentSize().width(), 30.0);
    // No create function was passed, so the button is not even made.
    QVERIFY(!bar->findChild<QToolButton *>(QStringLiteral("add")));
}

// Back on a details page opens the target in place of the page instead of popping it. The depth
// therefore stays at 2, the first screen and the target, and one more pop leads to the first
// screen.
void TestAppBars::detailsBarBackReplacesTheRoute()
{
    QPointer<QWidget> target;
    auto *bar = new DetailsAppBar([] { return new QWidget; },
                                  [&target] {
                                      target = new QWidget;
                                      return target.data();
                                  },
                                  QStringLiteral("Details"));
    show(bar);
    // The top route is the page that holds the bar, not the bar itself.
    QPointer<QWidget> details = _f.navigator->top();
    QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("DETAILS"));
    AccountScreenFixture::press(bar->findChild<QToolButton *>(QStringLiteral("back")));
    QCOMPARE(_f.navigator->top(), target.data());
    QCOMPARE(_f.navigator->depth(), 2);
    // Holds whether the replaced page has been deleted already or not: a deleted page turns the
    // pointer null, and null is not among the routes.
    QVERIFY(!_f.navigator->routes().contains(details.data()));
    // Going back from the new screen leads below the details screen.
    _f.navigator->pop();
    QCOMPARE(_f.navigator->top(), _f.first);
}

// The edit icon is there unless it is switched off, so leaving the argument out counts as true.
void TestAppBars::detailsBarEditIcon_data()
{
    QTest::addColumn<std::optional<bool>>("showEdit");
    QTest::addColumn<bool>("shown");
    QTest::newRow("not given") << std::optional<bool>() << true;
    QTest::newRow("true") << std::optional<bool>(true) << true;
    QTest::newRow("false") << std::optional<bool>(false) << false;
}

void TestAppBars::detailsBarEditIcon()
{
    QFETCH(std::optional<bool>, showEdit);
    QFETCH(bool, shown);
    QPointer<QWidget> edit;
    auto *bar = new DetailsAppBar(
        [&edit] {
            edit = new QWidget;
            return edit.data();
        },
        [] { return new QWidget; }, QStringLiteral("x"), showEdit);
    show(bar);
    auto *button = bar->findChild<QToolButton *>(QStringLiteral("edit"));
    // Looks for the button itself, because with false it is not created at all rather than hidden.
    QCOMPARE(bool(button), shown);
    if (!button)
        return;
    QWidget *details = _f.navigator->top();
    AccountScreenFixture::press(button);
    QCOMPARE(_f.navigator->top(), edit.data());
    _f.navigator->pop();
    // Unlike back, edit puts its screen on top, and the details page is still there after the pop.
    QCOMPARE(_f.navigator->top(), details);
}

// These bars take no target: back simply removes their own page. Both run in one test, so the
// final depth of 1 also shows that neither left a route behind.
void TestAppBars::editAndScheduleBarsPopTheirRoute()
{
    auto *edit = show(new EditAppBar(QStringLiteral("New Ticket")));
    QCOMPARE(edit->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("NEW TICKET"));
    AccountScreenFixture::press(edit->findChild<QToolButton *>(QStringLiteral("back")));
    QCOMPARE(_f.navigator->top(), _f.first);

    auto *schedule = show(new ScheduleAppBar(QStringLiteral("Teams")));
    AccountScreenFixture::press(schedule->findChild<QToolButton *>(QStringLiteral("back")));
    QCOMPARE(_f.navigator->top(), _f.first);
    QCOMPARE(_f.navigator->depth(), 1);
}

void TestAppBars::scheduleBarKeepsItsTitleAndShowsChatAndBell()
{
    // The clearing comes before the role is stored, otherwise it would wipe the role as well.
    QCoro::waitFor(HiveService::deleteAllData());
    storeRoles(R"(["Customer"])");
    auto *bar = show(new ScheduleAppBar(QStringLiteral("Widgets Schedule")));
    // This bar leaves the title's case as given, while the edit, details and setting bars turn it
    // into capitals.
    QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Widgets Schedule"));
    auto *bell = bar->findChild<NotificationIconWithCount *>();
    // With nothing stored the badge text is empty, yet the bell itself is there and can be
    // pressed.
    QCOMPARE(NotificationIconWithCount::badgeText(bell->count()), QString());
    QSignalSpy endDrawer(bar, &ScheduleAppBar::endDrawerRequested);
    AccountScreenFixture::press(bar->findChild<QToolButton *>(QStringLiteral("bellButton")));
    QCOMPARE(endDrawer.size(), 1);
    // The chat opens even for a customer without a record, a case in which the list bar hides it.
    AccountScreenFixture::press(bar->findChild<QToolButton *>(QStringLiteral("chat")));
    QVERIFY(qobject_cast<ChatListScreen *>(_f.navigator->top()));
}

// The menu button only asks for the drawer through a signal; opening it is left to whoever
// listens.
void TestAppBars::settingBarUpperCasesItsTitle()
{
    auto *bar = show(new SettingAppBar(QStringLiteral("Settings")));
    QCOMPARE(bar->title(), QStringLiteral("SETTINGS"));
    QCOMPARE(bar->palette().color(QPalette::Window), ColorManager::secondColorSettingAppBar);
    QSignalSpy drawer(bar, &SettingAppBar::drawerRequested);
    AccountScreenFixture::press(bar->findChild<QToolButton *>(QStringLiteral("menu")));
    QCOMPARE(drawer.size(), 1);
}

void TestAppBars::settingsAndLogScreensCarryTheirBars()
{
    auto *settings = new SettingsScreen;
    _f.navigator->open(settings);
    QTest::qWait(0);
    auto *settingBar = settings->findChild<SettingAppBar *>();
    QVERIFY(settingBar && settingBar->isVisibleTo(settings));
    QCOMPARE(settingBar->title(), QStringLiteral("SETTINGS"));
    // The casts give both screens one type, which the braced list needs. Each is opened over the
    // settings screen and leaves again through its own back button, so the second starts from the
    // same place as the first.
    for (QWidget *screen :
         {static_cast<QWidget *>(new LogScreen), static_cast<QWidget *>(new LogsConfigurationsScreen)}) {
        _f.navigator->open(screen);
        QTest::qWait(0);
        auto *bar = screen->findChild<ScheduleAppBar *>();
        QVERIFY(bar && bar->isVisibleTo(screen));
        AccountScreenFixture::press(bar->findChild<QToolButton *>(QStringLiteral("back")));
        // Compares just the address, as the screen may have been deleted by the pop.
        QVERIFY(_f.navigator->top() != screen);
    }
}

// Administrator brings the group icon, and Customer brings the bell and the wide leading area of
// 200 instead of 60. The two add up when a user has both. The shift chip is for users with neither
// role, which includes a user without roles and one whose role is spelled in lower case.
void TestAppBars::homeBarByRole_data()
{
    QTest::addColumn<QString>("roles");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("bell");
    QTest::addColumn<bool>("chip");
    QTest::addColumn<int>("leading");
    QTest::newRow("staff") << R"(["Staff"])" << false << false << true << 60;
    QTest::newRow("no roles") << "" << false << false << true << 60;
    QTest::newRow("administrator") << R"(["Administrator"])" << true << false << false << 60;
    QTest::newRow("customer") << R"(["Customer"])" << false << true << false << 200;
    QTest::newRow("administrator and customer") << R"(["Customer","Administrator"])" << true << true << false << 200;
    QTest::newRow("role names are case-sensitive") << R"(["administrator"])" << false << false << true << 60;
}

void TestAppBars::homeBarByRole()
{
    QFETCH(QString, roles);
    QFETCH(bool, group);
    QFETCH(bool, bell);
    QFETCH(bool, chip);
    QFETCH(int, leading);
    // An empty text means that no roles are stored at all, which is not the same as storing an
    // empty list.
    if (!roles.isEmpty())
        storeRoles(roles);
    auto *bar = show(new CustomAppBar(std::nullopt, 3));
    QCOMPARE(bar->height(), 120);
    QCOMPARE(shows(bar, QStringLiteral("group")), group);
    QCOMPARE(shows(bar, QStringLiteral("bellButton")), bell);
    QCOMPARE(shows(bar, QStringLiteral("shiftChip")), chip);
    QCOMPARE(bar->findChild<QWidget *>(QStringLiteral("leading"))->width(), leading);
    // The count passed to the constructor has to reach the badge; it is checked just where the
    // bell is shown.
    if (bell)
        QCOMPARE(bar->findChild<NotificationIconWithCount *>()->count(), 3);
    if (chip) {
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("shiftLabel"))->text(), QStringLiteral("Manage my shift"));
        AccountScreenFixture::press(bar->findChild<QPushButton *>(QStringLiteral("shiftChip")));
        // The chip's sheet is a route too, so it can be found on top of the navigator.
        QVERIFY(qobject_cast<ShiftActionsSheet *>(_f.navigator->top()));
    }
}

void TestAppBars::homeBarGroupIconOpensTheTeams()
{
    storeRoles(R"(["Administrator"])");
    auto *bar = show(new CustomAppBar(std::nullopt, 0));
    AccountScreenFixture::press(bar->findChild<QToolButton *>(QStringLiteral("group")));
    QVERIFY(qobject_cast<TeamsInformationScreen *>(_f.navigator->top()));
}

// Without a logo path the bar falls back to the stored name. It makes no logo label and sends no
// request to the server.
void TestAppBars::homeBarWithoutLogoShowsTheNameInCapitals()
{
    _f.store(QStringLiteral("organizationName"), "Northwind Facilities");
    auto *bar = show(new CustomAppBar(std::nullopt, 0));
    QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("organizationName"))->text(),
             QStringLiteral("NORTHWIND FACILITIES"));
    QVERIFY(!bar->findChild<QLabel *>(QStringLiteral("logo")));
    QCOMPARE(_f.server->requests().size(), 0);
}

// The picture is drawn in memory as an 80 by 40 PNG, so no file is needed. The other rows cover
// the two ways to fail: an error status, and a good status whose body cannot be read as an image.
void TestAppBars::homeBarLogo_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("failed");
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QTest::newRow("picture") << ScriptedAnswer::text(200, png, "image/png") << false;
    QTest::newRow("not found") << ScriptedAnswer::text(404, "missing") << true;
    QTest::newRow("not a picture") << ScriptedAnswer::text(200, "<html/>", "text/html") << true;
}

void TestAppBars::homeBarLogo()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, failed);
    _f.store(QStringLiteral("organizationName"), "Northwind");
    // The answer is set before the bar is built, so it is ready whenever the request goes out. The
    // path is the storage base followed by the logo's relative path.
    _f.server->script("GET", QStringLiteral("/storage/logos/n.png"), answer);
    auto *bar = new CustomAppBar(QStringLiteral("logos/n.png"), 0);
    QCOMPARE(bar->storageBase(), _f.server->baseUrl().toString() + QStringLiteral("storage/"));
    // Listening starts before the bar is shown, so the signal cannot slip by unseen.
    QSignalSpy settled(bar, &CustomAppBar::logoSettled);
    show(bar);
    QVERIFY(settled.wait(3000));
    auto *logo = bar->findChild<QLabel *>(QStringLiteral("logo"));
    QCOMPARE(logo->property("failed").toBool(), failed);
    // A failed load still leaves a picture in the label, so the property is what tells the two
    // outcomes apart.
    QVERIFY(!logo->pixmap().isNull());
    // The 80 by 40 source ends up as a 40 by 40 pixmap.
    if (!failed)
        QCOMPARE(logo->pixmap().size(), QSize(40, 40));
    // Once a logo path is given, the name label is not made, even if the logo fails to load.
    QVERIFY(!bar->findChild<QLabel *>(QStringLiteral("organizationName")));
}

// Supplies the main function with an application object. The moc file is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestAppBars)
#include "test_app_bars.moc"
