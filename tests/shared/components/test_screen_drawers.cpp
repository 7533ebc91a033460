// Every main screen's app bar against its drawers, for the demo's staff
// administrator and its customer: the menu opens the side menu with the
// screen's own entry highlighted, the bell opens the notification drawer, no
// control of the bar goes unheard, and the side menu leads back home. The
// screens are the side menu's own entries, so a new entry is covered too.
#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/home/home_screen.h"
#include "modules/home/session_services.h"
#include "modules/logs/log_screen.h"
#include "modules/logs/logs_configurations_screen.h"
#include "modules/manager/teams_information_screen.h"
#include "modules/notification/notification_drawer.h"
#include "modules/schedule/schedule_view_screen.h"
#include "modules/settings/language_sheet.h"
#include "modules/settings/settings_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "platform/titled_page.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/slide_menu_drawer.h"
#include "shared/local/app_logger.h"
#include "support/fake_timer_source.h"
#include "support/side_menu_route.h"

#include <QAbstractButton>
#include <QMetaMethod>

namespace {

// Tells whether anything listens to a signal of an object.
class SignalProbe : public QObject {
public:
    // isSignalConnected() is protected in QObject. Naming it through this derived class is allowed
    // and gives a pointer to the QObject member, which can then be called on any object.
    static bool heard(const QObject *object, const QMetaMethod &signal)
    {
        return (object->*(&SignalProbe::isSignalConnected))(signal);
    }
};

bool isAppBar(const QWidget *widget)
{
    // Matched by class name through the meta-object, so classes derived from these bars count as
    // well.
    for (const char *bar : {"CustomAppBar", "CustomScreenBar", "SettingAppBar", "ScheduleAppBar"}) {
        if (widget->inherits(bar))
            return true;
    }
    return false;
}

// The app bar holding the control: the nearest bar class above it, else the
// row right under the screen.
QWidget *barOf(QWidget *control, const QWidget *screen)
{
    // The control must have a parent. With no known bar above it, the climb stops just under the
    // screen: for a button in a row in a column on the screen, the column is returned.
    QWidget *widget = control->parentWidget();
    while (!isAppBar(widget) && widget->parentWidget() && widget->parentWidget() != screen)
        widget = widget->parentWidget();
    return widget;
}

QAbstractButton *shownButton(const QWidget *screen, const QString &name)
{
    for (QAbstractButton *button : screen->findChildren<QAbstractButton *>(name)) {
        // Several buttons may carry the same name, so hidden ones are passed over. Visibility is
        // judged relative to the screen, whether or not the screen itself is shown.
        if (button->isVisibleTo(screen))
            return button;
    }
    return nullptr;
}

// The shown buttons of the bar that nothing hears when pressed, and the
// bar's own requests that nothing answers.
QStringList unheardControls(const QWidget *bar, const QWidget *screen)
{
    QStringList unheard;
    const QMetaMethod clicked = QMetaMethod::fromSignal(&QAbstractButton::clicked);
    for (const QAbstractButton *button : bar->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(screen) && !SignalProbe::heard(button, clicked))
            unheard.append(button->objectName());
    }
    const QMetaObject *meta = bar->metaObject();
    // Starts behind the methods of QWidget and its bases, so only what the bar's own classes add
    // is looked at.
    for (int index = QWidget::staticMetaObject.methodCount(); index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        // A signal counts as a request by its name ending in "Requested"; other signals of the bar
        // may go unheard.
        if (method.methodType() == QMetaMethod::Signal && method.name().endsWith("Requested") &&
            !SignalProbe::heard(bar, method))
            unheard.append(QString::fromLatin1(method.name()));
    }
    return unheard;
}

// Gives all the highlighted routes, so a comparison with a single route also fails when a second
// entry is highlighted.
QStringList highlightedRoutes(const SideMenuDrawer *menu)
{
    QStringList routes;
    for (const QPushButton *item : menu->findChildren<QPushButton *>(QStringLiteral("menuItem"))) {
        if (item->property("selected").toBool())
            routes.append(item->property("route").toString());
    }
    return routes;
}

const DemoUser &demoUser(const QString &username)
{
    for (const DemoUser &user : DemoBackend::demoUsers()) {
        if (user.username == username)
            return user;
    }
    // Ends the whole run, so callers need no check for an unknown name.
    qFatal("no demo user %s", qPrintable(username));
}

const QStringList demoUsernames{QStringLiteral("dana"), QStringLiteral("harbor")};

} // namespace

class TestScreenDrawers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after each test function and data row, also when a check has failed and returned early.
    void cleanup() { stop(); }

    void mainScreenBarsOpenTheirDrawers_data();
    void mainScreenBarsOpenTheirDrawers();
    void accountScreenBellsOpenTheNotificationDrawer_data();
    void accountScreenBellsOpenTheNotificationDrawer();
    void settingsMenuLeadsHome();

private:
    // The demo signed in as the user, and a shown window with an empty navigator.
    void start(const QString &username);
    void stop();
    // Presses the shown menu button of the screen; the side menu it opened, loaded.
    SideMenuDrawer *pressMenu(QWidget *screen);
    // The one screen the navigator holds once a side-menu entry has replaced its plain host page.
    QWidget *settledScreen();

    ApiFixture _api;
    std::unique_ptr<DemoBackend> _demo;
    // The session services are built on a reference to this source, so it has to live longer than
    // they do.
    std::unique_ptr<FakeTimerSource> _timers;
    std::unique_ptr<SessionServices> _services;
    std::unique_ptr<QWidget> _window;
    // A child of the window, which deletes it.
    Navigator *_navigator = nullptr;
    // The routes of each demo user's side menu, top to bottom.
    QHash<QString, QStringList> _entries;
};

// The order matters: the logger needs the fixture's home, the services need the timers, and
// signing in needs the demo backend on the server. The navigator is registered last, before the
// window is shown.
void TestScreenDrawers::start(const QString &username)
{
    QVERIFY(_api.setUp(QString()));
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
    _timers = std::make_unique<FakeTimerSource>();
    // The coroutine passed here finishes at once without doing anything.
    _services = std::make_unique<SessionServices>(*_timers, []() -> QCoro::Task<> { co_return; });
    SessionServices::setInstanceForTesting(_services.get());
    _demo = std::make_unique<DemoBackend>(*_api.server);
    signInAsDemoUser(*_api.server, demoUser(username));
    _window = std::make_unique<QWidget>();
    _window->resize(1100, 800);
    _navigator = new Navigator(_window.get());
    _navigator->resize(1100, 800);
    Navigator::setNavigatorKey(_navigator);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

// Takes down what start() built, roughly in reverse. The screens go with the window while the
// services, the backend and the logger still exist, and the services go before the timers they
// refer to.
void TestScreenDrawers::stop()
{
    Navigator::setNavigatorKey(nullptr);
    // The window deletes the navigator in the next line, so the pointer is cleared with it.
    _navigator = nullptr;
    _window.reset();
    // Lets work that is still queued after the window's end run before the objects it may use are
    // gone.
    settleEventLoop();
    LoginCubit::setCandidatesForTesting(std::nullopt);
    SessionServices::setInstanceForTesting(nullptr);
    _services.reset();
    _timers.reset();
    _demo.reset();
    SyncStreamManager::setInstance(nullptr);
    AppSession::instance().resetForTesting();
    // The home is missing when start() has not run, and then there is nothing to tear down.
    if (_api.home)
        _api.tearDown();
    AppLogger::setInstance(nullptr);
}

void TestScreenDrawers::initTestCase()
{
    // Qt Test calls this before it asks for data rows, so the routes collected here are ready for
    // mainScreenBarsOpenTheirDrawers_data().
    for (const QString &username : demoUsernames) {
        start(username);
        SideMenuDrawer menu(QStringLiteral("home"));
        QVERIFY(QTest::qWaitFor([&menu] { return menu.isLoaded(); }, 5000));
        _entries.insert(username, menu.entryRoutes());
        // Qt Test does not run cleanup() between these rounds, so each user's session is ended
        // here before the next one starts.
        stop();
    }
    // The staff administrator sees the module entries, the customer the portal's.
    QVERIFY(_entries.value(QStringLiteral("dana")).contains(QStringLiteral("PARCELDelivery")));
    QVERIFY(_entries.value(QStringLiteral("harbor")).contains(QStringLiteral("Bookings")));
}

// Gives null when the screen shows no menu button, when the press does not bring a side menu to
// the top, or when the menu is not loaded within five seconds. Callers have to check the result.
SideMenuDrawer *TestScreenDrawers::pressMenu(QWidget *screen)
{
    QAbstractButton *button = shownButton(screen, QStringLiteral("menu"));
    if (!button)
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    auto *menu = qobject_cast<SideMenuDrawer *>(_navigator->top());
    if (!menu || !QTest::qWaitFor([menu] { return menu->isLoaded(); }, 5000))
        return nullptr;
    return menu;
}

QWidget *TestScreenDrawers::settledScreen()
{
    const auto settled = [this] {
        const QWidget *top = _navigator->top();
        // Compares the exact class, because a screen may itself derive from TitledPage; a cast
        // would take such a screen for the plain host page.
        return _navigator->depth() == 1 && top && !qobject_cast<const SideMenuDrawer *>(top) &&
               top->metaObject() != &TitledPage::staticMetaObject;
    };
    return QTest::qWaitFor(settled, 5000) ? _navigator->top() : nullptr;
}

void TestScreenDrawers::mainScreenBarsOpenTheirDrawers_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("route");
    for (const QString &username : demoUsernames) {
        // One row for each user and entry, named like "dana: home", so a failure tells which
        // screen and which user it concerns.
        for (const QString &route : _entries.value(username))
            QTest::addRow("%s: %s", qPrintable(username), qPrintable(route)) << username << route;
    }
}

void TestScreenDrawers::mainScreenBarsOpenTheirDrawers()
{
    QFETCH(QString, username);
    QFETCH(QString, route);
    start(username);
    openFromSideMenu(_navigator, route);
    // A check that fails inside the helper returns from the helper alone, so the failure is looked
    // up here before going on.
    if (QTest::currentTestFailed())
        return;
    QWidget *screen = settledScreen();
    QVERIFY(screen);
    // The bar may appear only after the screen has loaded its data, so the button is waited for.
    QTRY_VERIFY(shownButton(screen, QStringLiteral("menu")));

    SideMenuDrawer *menu = pressMenu(screen);
    QVERIFY(menu);
    QCOMPARE(menu->currentScreen(), route);
    QCOMPARE(highlightedRoutes(menu), QStringList{route});
    _navigator->close(menu);
    // Closing the menu must uncover the same screen object, not a new one for the same route.
    QCOMPARE(_navigator->top(), screen);

    QWidget *bar = barOf(shownButton(screen, QStringLiteral("menu")), screen);
    // The demo users' records switch the list bars' bell on.
    if (auto *listBar = qobject_cast<CustomScreenBar *>(bar))
        QTRY_VERIFY(listBar->notificationFlag());
    // A bar without a bell is accepted; one that has a bell must show it, and pressing it must
    // open the drawer.
    if (auto *bell = bar->findChild<QAbstractButton *>(QStringLiteral("bellButton"))) {
        QVERIFY(bell->isVisibleTo(screen));
        QTest::mouseClick(bell, Qt::LeftButton);
        auto *drawer = qobject_cast<NotificationDrawer *>(_navigator->top());
        QVERIFY(drawer);
        _navigator->close(drawer);
        QCOMPARE(_navigator->top(), screen);
    }
    // Comparing with an empty list makes a failure print the names of the controls and requests
    // that nothing hears.
    QCOMPARE(unheardControls(bar, screen), QStringList());

    // Leaving through the side menu reaches home.
    menu = pressMenu(screen);
    QVERIFY(menu);
    QPushButton *home = menu->entry(QStringLiteral("home"));
    QVERIFY(home);
    home->click();
    QTRY_VERIFY(qobject_cast<HomeScreen *>(_navigator->top()));
    // Home replaces the screen instead of being stacked on it.
    QCOMPARE(_navigator->depth(), 1);
}

void TestScreenDrawers::accountScreenBellsOpenTheNotificationDrawer_data()
{
    QTest::addColumn<QString>("screen");
    // These screens are opened directly instead of through the side menu. The names also choose
    // the class below, where the last one is the final else, so a new name needs its own branch.
    for (const char *screen : {"log viewer", "log settings", "schedule", "teams information"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

void TestScreenDrawers::accountScreenBellsOpenTheNotificationDrawer()
{
    QFETCH(QString, screen);
    start(QStringLiteral("dana"));
    // Puts a page underneath, so the screen is tested as one opened on top of another.
    _navigator->open(new TitledPage(QStringLiteral("Below")));
    QWidget *page = nullptr;
    if (screen == QLatin1String("log viewer"))
        page = new LogScreen;
    else if (screen == QLatin1String("log settings"))
        page = new LogsConfigurationsScreen;
    else if (screen == QLatin1String("schedule"))
        page = new ScheduleViewScreen;
    else
        page = new TeamsInformationScreen;
    _navigator->open(page);
    QAbstractButton *bell = nullptr;
    // The assignment is repeated on each try until the button appears; the extra parentheses mark
    // it as intended.
    QTRY_VERIFY((bell = shownButton(page, QStringLiteral("bellButton"))));
    QTest::mouseClick(bell, Qt::LeftButton);
    auto *drawer = qobject_cast<NotificationDrawer *>(_navigator->top());
    QVERIFY(drawer);
    _navigator->close(drawer);
    QCOMPARE(_navigator->top(), page);
    QCOMPARE(unheardControls(barOf(bell, page), page), QStringList());
}

void TestScreenDrawers::settingsMenuLeadsHome()
{
    start(QStringLiteral("dana"));
    auto *first = new HomeScreen;
    _navigator->open(first);
    SideMenuDrawer *menu = pressMenu(first);
    QVERIFY(menu);
    QPushButton *settings = menu->entry(SettingsScreen::routeName);
    QVERIFY(settings);
    QTest::mouseClick(settings, Qt::LeftButton);
    SettingsScreen *screen = nullptr;
    // Keeps trying until the top page is the settings screen, and stores the pointer for the steps
    // that follow.
    QTRY_VERIFY((screen = qobject_cast<SettingsScreen *>(_navigator->top())));

    menu = pressMenu(screen);
    QVERIFY(menu);
    QCOMPARE(highlightedRoutes(menu), QStringList{SettingsScreen::routeName});
    QPushButton *home = menu->entry(QStringLiteral("home"));
    QVERIFY(home);
    QTest::mouseClick(home, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<HomeScreen *>(_navigator->top()));
    QCOMPARE(_navigator->depth(), 1);
    // The settings screen may already be deleted, so its address is only compared and not
    // followed.
    QVERIFY(!_navigator->routes().contains(screen));
}

QTEST_MAIN(TestScreenDrawers)

#include "test_screen_drawers.moc"
