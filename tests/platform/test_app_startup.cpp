// Start-up, the root's window and tray behaviour, the connectivity bar and
// tapped notifications, against the stand-in backend.
#include "Api/api_client.h"
#include "Api/sync_stream_manager.h"
#include "app_settings.h"
#include "core/translations/app_translations.h"
#include "modules/calls/calls_screen.h"
#include "modules/calls/services/phone_service.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/home/home_screen.h"
#include "modules/login/login_screen.h"
#include "modules/notification/services/local_notification_service.h"
#include "platform/app_session.h"
#include "platform/app_startup.h"
#include "platform/connectivity_bar.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/manager_queue.h"
#include "shared/network/dio_helper.h"
#include "stand_in_backend.h"
#include "support/fake_sip_agent.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Records what the root asks of the tray; tests raise its events.
class FakeTray : public Tray {
public:
    Status setIcon(const QString &path) override
    {
        // The path is recorded even when the call is told to fail, so a test can still see what
        // was asked for.
        icon = path;
        return failIcon ? Status(Error{QStringLiteral("cannot read the icon")}) : Status();
    }
    Status setContextMenu(QList<TrayMenuItem> list) override
    {
        // Hands out ids from 101 upwards, in list order: for the application's menu that is 101
        // for "show_window", 102 for the separator and 103 for "exit_app". The root can read them
        // back through menuItems.
        int id = 100;
        for (TrayMenuItem &item : list)
            item.id = ++id;
        items = list;
        return {};
    }
    Status setToolTip(const QString &text) override
    {
        toolTip = text;
        return {};
    }
    Status setTitle(const QString &text) override
    {
        title = text;
        return {};
    }
    Status popUpContextMenu() override
    {
        // Only counts the request; no menu opens, so a test is not held up by one.
        ++menusShown;
        return {};
    }
    Status destroy() override
    {
        // Only marks the tray as destroyed. The object itself lives on, so a test can still read
        // the flag.
        destroyed = true;
        return {};
    }
    QList<TrayMenuItem> menuItems() const override { return items; }

    // Finds the id given to a menu item by its key, so that tests can click it without relying on
    // the numbering. An unknown key gives -1, which no item has, since ids start at 101.
    int idOf(const QString &key) const
    {
        for (const TrayMenuItem &item : items) {
            if (item.key == key)
                return item.id;
        }
        return -1;
    }

    bool failIcon = false;
    QString icon;
    QList<TrayMenuItem> items;
    QString toolTip;
    QString title;
    int menusShown = 0;
    bool destroyed = false;
};

// Connection kinds set by the test, optionally answered late.
class FakeMonitor : public ReachabilityMonitor {
public:
    QCoro::Task<QStringList> checkConnectivity() override
    {
        // Counted before the optional delay, so a check that is still waiting already shows in the
        // number.
        ++checks;
        if (delay > 0ms)
            co_await QCoro::sleepFor(delay);
        // The kinds are read after the delay, so a change made while the check waits is part of
        // its answer.
        co_return QStringList(kinds);
    }

    void change(QStringList now)
    {
        // Stored before the signal goes out, so that a listener calling checkConnectivity in
        // response gets the same kinds.
        kinds = now;
        emit connectivityChanged(kinds);
    }

    QStringList kinds{QStringLiteral("wifi")};
    std::chrono::milliseconds delay{0};
    int checks = 0;
};

// Global because a Qt message handler is a plain function and cannot carry a pointer to the test;
// init empties it for each test.
QStringList debugLines;

// Keeps the messages of one logging category and drops the others, which are not passed on while
// this handler is installed.
void captureDebug(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) == QLatin1String("orvane.bloc"))
        debugLines.append(message);
}

// These paths serve both to script the server's answers and to count the requests it received, so
// the two uses cannot drift apart.
const QString probePath = QStringLiteral("/probe");
const QString syncPath = QStringLiteral("/api/checkUpdatesSince");

} // namespace

// A test first prepares what the application will find, through store(), the server's script and
// the _fail and _whenShown members, and then calls start(). The fakes made during start-up stay
// reachable through _tray and _monitor, where tests raise events and read what was asked.
class TestAppStartup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void emptyStoreStoresEnglishAndShowsSignIn();
    void firstScreenShownOnceAllOfItIsPainted();
    void storedTokenShowsHomeAndAsksOneSynchronisation();
    void storedLanguageChoosesTheLocale_data();
    void storedLanguageChoosesTheLocale();
    void returnToForegroundSynchronisesOnlyWithAToken();

    void closingHidesAndTheTrayBringsTheWindowBack();
    void exitEndsWithCodeZero();
    void withoutATrayTheFailureIsReportedAndClosingExits();

    void probeThatTimesOutKeepsTheBar();
    void noNetworkShowsTheBarWithoutAProbe();
    void retryTwiceRunsOneTestWithTheProgressCircle();
    void pushedScreenCoversTheBarAndReplacingRemovesIt();

    void tappedNotifications_data();
    void tappedNotifications();

private:
    void start();
    void store(const QString &key, Json::Value value);
    QString logText();

    std::unique_ptr<TemporaryHome> _home;
    std::unique_ptr<StandInBackend> _server;
    std::unique_ptr<AppStartup> _startup;
    // Not owned: the startup receives the tray itself. Stays null before start() and when
    // _failTray is set.
    FakeTray *_tray = nullptr;
    // Not owned either; it is set when the startup asks for its monitor.
    FakeMonitor *_monitor = nullptr;
    bool _failTray = false;
    bool _failIcon = false;
    // Exit codes the application asked for. They are collected instead of obeyed, since a real
    // exit would end the test program.
    QList<int> _exits;
    // The clock the synchronisation service reads; it stands still unless a test moves it.
    std::chrono::steady_clock::time_point _now;
    // Watches the service for the whole test, so that cleanup can tell whether a run is still
    // under way.
    std::unique_ptr<QSignalSpy> _syncing;
    // Must be set before start(), which connects it to the first-screen signal only if it is
    // filled.
    std::function<void()> _whenShown;
};

void TestAppStartup::init()
{
    _home = std::make_unique<TemporaryHome>();
    // Log, preferences and documents are all placed below the temporary home before application
    // code uses them, so no test sees the data of the user or of an earlier test.
    AppLogger::setInstance(std::make_unique<AppLogger>(_home->path() + QStringLiteral("/logs")));
    CacheHelper::resetForTesting(_home->path() + QStringLiteral("/prefs"));
    QCoro::waitFor(HiveService::resetForTesting(_home->path() + QStringLiteral("/documents")));
    QCoro::waitFor(QueueSystem::resetForTesting());
    // Opened here and not left to start-up alone, because store() writes preferences before
    // start() is called.
    QCoro::waitFor(CacheHelper::init());
    AppSession::instance().resetForTesting();
    _now = std::chrono::steady_clock::now();
    // The service gets a clock that reads _now at each call, so tests can step over its waiting
    // time without really waiting.
    SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>([this] { return _now; }));
    // Made after setInstance, because the spy is tied to the instance that exists at this moment.
    _syncing = std::make_unique<QSignalSpy>(&SyncStreamManager::instance(), &SyncStreamManager::syncingStatus);
    AppTranslations::setTimeout(testTimeout);
    _server = std::make_unique<StandInBackend>();
    QVERIFY(_server->start() != 0);
    // The default is a working network and a server with nothing new; tests that need otherwise
    // script the same path again.
    _server->script("GET", probePath, ScriptedAnswer::text(200, "ok"));
    _server->script("POST", syncPath, ScriptedAnswer::json(200, Json::Object{{"has_changes", false}}));
    _failTray = false;
    _failIcon = false;
    _whenShown = nullptr;
    _exits.clear();
    debugLines.clear();
}

// The signal carries true when a synchronisation begins and false when it ends, so equal counts
// mean none is running. A test without any run passes at once with 0 and 0. After that the
// application goes first, then the server and services it used, and the temporary home last.
void TestAppStartup::cleanup()
{
    // The synchronisation service is replaced only between runs.
    QTRY_COMPARE(_syncing->count(QList<QVariant>{false}), _syncing->count(QList<QVariant>{true}));
    _syncing.reset();
    _startup.reset();
    // Delivers what the application posted while it was torn down, before the server and the
    // services disappear.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    _server.reset();
    SyncStreamManager::setInstance(nullptr);
    QCoro::waitFor(QueueSystem::resetForTesting());
    QCoro::waitFor(HiveService::resetForTesting());
    CacheHelper::resetForTesting();
    AppLogger::setInstance(nullptr);
    AppSession::instance().resetForTesting();
    // Last, because the log and the stores reset above keep their files in this folder.
    _home.reset();
}

// Puts a value into the preferences as if an earlier session had saved it. It must run before
// start() for start-up to find it.
void TestAppStartup::store(const QString &key, Json::Value value)
{
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, std::move(value))));
}

// Builds the application around the fakes and the local server, runs its start-up to the end and
// returns once the window is exposed. Tests can then click and check visibility at once.
void TestAppStartup::start()
{
    AppStartup::Platform platform;
    platform.makeTray = [this]() -> Result<std::unique_ptr<Tray>> {
        // A missing tray is reported as an error value, which the application is expected to
        // survive.
        if (_failTray)
            return Error{QStringLiteral("no system tray is available")};
        auto tray = std::make_unique<FakeTray>();
        tray->failIcon = _failIcon;
        // The pointer is noted before ownership moves to the caller, as the unique_ptr is empty
        // afterwards.
        _tray = tray.get();
        return std::unique_ptr<Tray>(std::move(tray));
    };
    platform.makeMonitor = [this] {
        auto monitor = std::make_unique<FakeMonitor>();
        _monitor = monitor.get();
        return monitor;
    };
    // Resolves to the same address as probePath, so the scripted answers and the request counts
    // apply to the application's probe.
    platform.probeUrl = _server->baseUrl().resolved(QUrl(QStringLiteral("probe")));
    platform.probeTimeout = testTimeout;
    platform.assetsFolder = QStringLiteral(ORVANE_ASSETS);
    platform.exit = [this](int code) { _exits.append(code); };
    // Cleared first, so that with _failTray the member is null and does not point at a tray of an
    // earlier test.
    _tray = nullptr;
    _startup = std::make_unique<AppStartup>(std::move(platform));
    // Connected before run(), because the signal may come while start-up is still being awaited.
    if (_whenShown)
        connect(_startup.get(), &AppStartup::firstScreenShown, this, _whenShown);
    // The handler is in place only during run(), so debugLines holds start-up messages alone and
    // later output goes its usual way again.
    const QtMessageHandler previous = qInstallMessageHandler(captureDebug);
    QCoro::waitFor(_startup->run());
    qInstallMessageHandler(previous);
    QVERIFY(_startup->root());
    QVERIFY(QTest::qWaitForWindowExposed(_startup->window()));
}

// Reads the log anew at each call, so callers can poll it with QTRY_VERIFY for an entry that is
// written a little later.
QString TestAppStartup::logText()
{
    return QCoro::waitFor(AppLogger::instance().readLogs());
}

void TestAppStartup::emptyStoreStoresEnglishAndShowsSignIn()
{
    QSignalSpy syncing(&SyncStreamManager::instance(), &SyncStreamManager::syncingStatus);
    start();
    // Nothing was stored beforehand, so the "en" found here was written by start-up itself.
    QCOMPARE(CacheHelper::getData(QStringLiteral("lang")), Json::Value("en"));
    QCOMPARE(AppSession::instance().locale(), QStringLiteral("en"));
    QVERIFY(!AppSession::instance().token());
    auto *signIn = _startup->root()->findChild<LoginScreen *>();
    QVERIFY(signIn);
    QVERIFY(signIn->isVisible());
    QCOMPARE(_startup->window()->windowTitle(), QStringLiteral("Orvane"));
    QCOMPARE(DioHelper::baseUrl(), QString::fromUtf8(AppSettings::defaultServer) + QStringLiteral("api/"));
    // Closing the window is held back, which lets the application hide in the tray instead.
    QVERIFY(_startup->window()->preventsClose());

    // The tray: its icon, menu, tooltip and title.
    QVERIFY(_tray);
    QCOMPARE(_tray->icon, QStringLiteral(ORVANE_ASSETS "/images/Logo.png"));
    QCOMPARE(_tray->items.size(), 3);
    QCOMPARE(_tray->items[0].key, QStringLiteral("show_window"));
    QCOMPARE(_tray->items[0].label, QStringLiteral("Show Window"));
    // The separator is an item of its own, so the list has three entries for two choices.
    QVERIFY(_tray->items[1].separator && _tray->items[1].disabled);
    QCOMPARE(_tray->items[2].key, QStringLiteral("exit_app"));
    QCOMPARE(_tray->items[2].label, QStringLiteral("Exit"));
    QCOMPARE(_tray->toolTip, QStringLiteral("Orvane Application"));
    QCOMPARE(_tray->title, QStringLiteral("Orvane App"));
    QVERIFY(debugLines.contains(QStringLiteral("onCreate -- AppCubit")));

    // An absence can only be checked after some time: the pause would let an unwanted
    // synchronisation start and reach the server.
    QTest::qWait(100);
    QCOMPARE(syncing.count(), 0);
    QVERIFY(_server->requestsTo(syncPath).isEmpty());
}

// Records the widgets that have had a paint event.
class PaintRecorder : public QObject {
public:
    // The pointers serve only as identities for lookup and are not followed, so a widget deleted
    // since does no harm here.
    QSet<const QObject *> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted.insert(watched);
        // False lets the event continue to the widget, which must really paint for the test to
        // mean anything.
        return false;
    }
};

void TestAppStartup::firstScreenShownOnceAllOfItIsPainted()
{
    PaintRecorder recorder;
    // Installed on the application object, the filter sees the events of all widgets, including
    // those that start() has yet to create.
    qApp->installEventFilter(&recorder);
    int shown = 0;
    QStringList unpainted;
    // Runs at the moment the signal is emitted and lists the sign-in widgets that have not been
    // painted by then. Checking later would prove nothing, as they would have been painted in the
    // meantime.
    _whenShown = [&] {
        ++shown;
        auto *signIn = _startup->root()->findChild<LoginScreen *>();
        for (const QWidget *widget : signIn->findChildren<QWidget *>()) {
            // Widgets that are hidden, or fully clipped or covered, get no paint event and so are
            // not counted as missing.
            if (widget->isVisible() && !widget->visibleRegion().isEmpty() && !recorder.painted.contains(widget))
                unpainted.append(QString::fromLatin1(widget->metaObject()->className()));
        }
    };
    start();
    // Waits for the signal, which must have come exactly once.
    QTRY_COMPARE(shown, 1);
    qApp->removeEventFilter(&recorder);
    QCOMPARE(unpainted, QStringList());
    // Guards against a hollow pass: an empty list above would also result if the screen had no
    // visible widgets.
    QVERIFY(recorder.painted.contains(_startup->root()->findChild<QLineEdit *>()));
}

void TestAppStartup::storedTokenShowsHomeAndAsksOneSynchronisation()
{
    // The base address ends in a slash, so the API address expected below is formed by simply
    // adding "api/".
    const QString link = _server->baseUrl().toString();
    store(QStringLiteral("link"), Json::fromQString(link));
    store(QStringLiteral("token"), "tok-7");
    store(QStringLiteral("lang"), "en");
    store(QStringLiteral("organizationName"), "Northwind Facilities");
    start();
    auto *home = _startup->root()->findChild<HomeScreen *>();
    QVERIFY(home);
    QVERIFY(home->isVisible());
    QVERIFY(!_startup->root()->findChild<LoginScreen *>());
    QCOMPARE(AppSession::instance().currentPage(), QStringLiteral("home"));
    QCOMPARE(AppSession::instance().token(), std::optional<QString>(QStringLiteral("tok-7")));
    QCOMPARE(_startup->window()->windowTitle(), QStringLiteral("Northwind Facilities"));
    QCOMPARE(DioHelper::baseUrl(), link + QStringLiteral("api/"));
    // The first comparison waits for the request; the one after the pause makes sure that no
    // second one follows.
    QTRY_COMPARE(_server->requestsTo(syncPath).size(), 1);
    QTRY_VERIFY(logText().contains(QStringLiteral("[INFO] AppInit: User token exists, loading home screen")));
    QTest::qWait(100);
    QCOMPARE(_server->requestsTo(syncPath).size(), 1);
}

void TestAppStartup::storedLanguageChoosesTheLocale_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<Qt::LayoutDirection>("direction");

    // The unsupported "fr" stays in the store as the user's choice, while the interface falls back
    // to English.
    QTest::newRow("fr stays, English locale") << "fr"
                                              << "en" << Qt::LeftToRight;
    QTest::newRow("ar") << "ar"
                        << "ar" << Qt::RightToLeft;
    QTest::newRow("en") << "en"
                        << "en" << Qt::LeftToRight;
}

void TestAppStartup::storedLanguageChoosesTheLocale()
{
    QFETCH(QString, stored);
    QFETCH(QString, locale);
    QFETCH(Qt::LayoutDirection, direction);

    store(QStringLiteral("lang"), Json::fromQString(stored));
    start();
    QCOMPARE(CacheHelper::getData(QStringLiteral("lang")), Json::fromQString(stored));
    QCOMPARE(AppSession::instance().locale(), locale);
    QCOMPARE(QGuiApplication::layoutDirection(), direction);
    // The name has the form language_COUNTRY, so its first two letters are the language to
    // compare.
    QCOMPARE(QLocale().name().left(2), locale);
    // Direction and default locale belong to the whole process; without this reset the "ar" row
    // would leave later tests laid out from right to left.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QLocale::setDefault(QLocale::c());
}

void TestAppStartup::returnToForegroundSynchronisesOnlyWithAToken()
{
    store(QStringLiteral("link"), Json::fromQString(_server->baseUrl().toString()));
    start();
    // Nobody is signed in yet, so becoming active must not send anything.
    _startup->root()->didChangeAppLifecycleState(Qt::ApplicationActive);
    QTest::qWait(100);
    QVERIFY(_server->requestsTo(syncPath).isEmpty());

    store(QStringLiteral("token"), "tok-7");
    // Goes through inactive first, as a real return to the foreground does.
    _startup->root()->didChangeAppLifecycleState(Qt::ApplicationInactive);
    _startup->root()->didChangeAppLifecycleState(Qt::ApplicationActive);
    QTRY_COMPARE(_server->requestsTo(syncPath).size(), 1);
    // The run has ended before the clock moves.
    QTRY_COMPARE(_syncing->count(QList<QVariant>{false}), 1);
    // The synchronisation service drops a request within 120 s of the last run.
    _startup->root()->didChangeAppLifecycleState(Qt::ApplicationActive);
    // The activation just before came with no time passed and is dropped. At 121 s, one past the
    // limit, the next is accepted, so the count goes from 1 to 2.
    _now += 121s;
    _startup->root()->didChangeAppLifecycleState(Qt::ApplicationActive);
    QTRY_COMPARE(_server->requestsTo(syncPath).size(), 2);
}

void TestAppStartup::closingHidesAndTheTrayBringsTheWindowBack()
{
    start();
    MainWindow *window = _startup->window();
    window->close();
    // The window is only hidden: no exit code is recorded, and the tooltip tells the user that the
    // program still runs.
    QVERIFY(!window->isVisible());
    QCOMPARE(_tray->toolTip, QStringLiteral("Orvane App (Running in background)"));
    QVERIFY(_exits.isEmpty());

    // Pressing either button opens the menu; releasing the left one shows the window.
    emit _tray->mouseDown(Qt::LeftButton);
    QCOMPARE(_tray->menusShown, 1);
    QVERIFY(!window->isVisible());
    emit _tray->mouseUp(Qt::LeftButton);
    QVERIFY(window->isVisible());
    QCOMPARE(_tray->toolTip, QStringLiteral("Orvane Application"));

    window->close();
    // The right button opens the menu like the left one, but its release must leave the window
    // hidden.
    emit _tray->mouseDown(Qt::RightButton);
    emit _tray->mouseUp(Qt::RightButton);
    QCOMPARE(_tray->menusShown, 2);
    QVERIFY(!window->isVisible());
    // No menu item has this id, so the click must be ignored and not taken for one of the choices.
    emit _tray->menuItemClicked(-5);
    QVERIFY(!window->isVisible());
    emit _tray->menuItemClicked(_tray->idOf(QStringLiteral("show_window")));
    QVERIFY(window->isVisible());
    QCOMPARE(_tray->toolTip, QStringLiteral("Orvane Application"));
    QVERIFY(_exits.isEmpty());
    QVERIFY(!_tray->destroyed);
}

void TestAppStartup::exitEndsWithCodeZero()
{
    start();
    // A QPointer becomes null when its object is deleted, which makes the window's end observable.
    QPointer<MainWindow> window = _startup->window();
    emit _tray->menuItemClicked(_tray->idOf(QStringLiteral("exit_app")));
    QCOMPARE(_exits, QList<int>{0});
    QVERIFY(_tray->destroyed);
    // Polled, because the window may be deleted only after control returns to the event loop.
    QTRY_VERIFY(window.isNull());
}

void TestAppStartup::withoutATrayTheFailureIsReportedAndClosingExits()
{
    // Has to be set before start(), where the tray factory reads it.
    _failTray = true;
    start();
    QVERIFY(_startup->root()->findChild<LoginScreen *>());
    QTRY_VERIFY(logText().contains(
        QStringLiteral("[WARN] TraySetup: Error setting up tray manager: no system tray is available")));
    // A hidden window could not come back: closing it ends the program.
    _startup->window()->close();
    QCOMPARE(_exits, QList<int>{0});
}

void TestAppStartup::probeThatTimesOutKeepsTheBar()
{
    // The server accepts the request but never answers, so the probe can only end through its own
    // time limit.
    _server->script("GET", probePath, ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    start();
    ConnectivityBar *bar = _startup->root()->connectivityBar();
    QVERIFY(bar);
    QTRY_VERIFY(_startup->root()->isConnectivityBarShown());
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->findChildren<QLabel *>().size(), 2);

    // A change to a network whose probe still times out keeps the bar.
    const qsizetype probes = _server->requestsTo(probePath).size();
    _monitor->change({QStringLiteral("ethernet")});
    QTRY_COMPARE(_server->requestsTo(probePath).size(), probes + 1);
    // The request's arrival only shows that the probe has begun; the pause leaves time for the bar
    // to vanish wrongly.
    QTest::qWait(500);
    QVERIFY(bar->isVisible());

    _server->script("GET", probePath, ScriptedAnswer::text(200, "ok"));
    _monitor->change({QStringLiteral("wifi")});
    QTRY_VERIFY(!_startup->root()->isConnectivityBarShown());
    QVERIFY(!bar->isVisible());

    // An answer alone is not enough: a 503 brings the bar back although the server was reached.
    _server->script("GET", probePath, ScriptedAnswer::text(503, "down"));
    _monitor->change({QStringLiteral("wifi")});
    QTRY_VERIFY(bar->isVisible());
}

void TestAppStartup::noNetworkShowsTheBarWithoutAProbe()
{
    start();
    // Waits for the start-up probe, so that the count of 1 is settled before the network goes
    // away.
    QTRY_COMPARE(_server->requestsTo(probePath).size(), 1);
    QVERIFY(!_startup->root()->isConnectivityBarShown());
    _monitor->change({QStringLiteral("none")});
    QTRY_VERIFY(_startup->root()->isConnectivityBarShown());
    // Still the start-up probe alone: with the kind "none" there is nothing worth probing.
    QCOMPARE(_server->requestsTo(probePath).size(), 1);
}

void TestAppStartup::retryTwiceRunsOneTestWithTheProgressCircle()
{
    _server->script("GET", probePath, ScriptedAnswer::text(503, "down"));
    start();
    ConnectivityBar *bar = _startup->root()->connectivityBar();
    QTRY_VERIFY(bar->isVisible());
    // Start-up has already made checks and probes of its own, so the retry is measured against
    // these counts.
    const int checks = _monitor->checks;
    const qsizetype probes = _server->requestsTo(probePath).size();

    // The 150 ms delay keeps the first test running while the second click and the checks of the
    // progress circle take place.
    _server->script("GET", probePath, ScriptedAnswer::text(200, "ok").after(150ms));
    QTest::mouseClick(bar->retryButton(), Qt::LeftButton);
    QTest::mouseClick(bar->retryButton(), Qt::LeftButton);
    QVERIFY(_startup->root()->isRetrying());
    QVERIFY(bar->progress()->isVisible());
    QVERIFY(bar->retryButton()->text().isEmpty());
    // Two clicks add just one check, since the second arrives while the first is still being
    // handled.
    QCOMPARE(_monitor->checks, checks + 1);

    QTRY_VERIFY(!_startup->root()->isRetrying());
    QCOMPARE(_server->requestsTo(probePath).size(), probes + 1);
    QVERIFY(!bar->progress()->isVisible());
    QCOMPARE(bar->retryButton()->text(), QStringLiteral("Retry"));
    QVERIFY(!bar->isVisible());
}

void TestAppStartup::pushedScreenCoversTheBarAndReplacingRemovesIt()
{
    _server->script("GET", probePath, ScriptedAnswer::text(503, "down"));
    start();
    ConnectivityBar *bar = _startup->root()->connectivityBar();
    QTRY_VERIFY(bar->isVisible());
    Navigator *navigator = _startup->root()->navigator();
    navigator->open(new QWidget);
    // Visibility changes within the call to open, so no waiting is needed, and popping the screen
    // restores the bar just as directly.
    QVERIFY(!bar->isVisible());
    navigator->pop();
    QVERIFY(bar->isVisible());

    QCoro::Task<QVariant> replaced = navigator->pushAndRemoveAll(new LoginScreen);
    QTRY_VERIFY(!_startup->root()->connectivityBar());
    // The bar widget is gone with its screen, yet the root still holds the state that it should be
    // shown; the two are separate.
    QVERIFY(_startup->root()->isConnectivityBarShown());
}

void TestAppStartup::tappedNotifications_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("opens");    // "", "chat" or "calls"
    QTest::addColumn<QStringList>("room"); // id, name
    QTest::addColumn<bool>("reported");

    // A chat action without a room opens nothing, but it is not treated as an error.
    QTest::newRow("chat without a room") << R"({"action":"open_chat"})"
                                         << "" << QStringList() << false;
    // The numeric id becomes the text "12", and the missing name is replaced by "Chat".
    QTest::newRow("chat with room 12") << R"({"action":"open_chat","room_id":12})"
                                       << "chat" << QStringList{"12", "Chat"} << false;
    QTest::newRow("chat with a named room") << R"({"action":"open_chat","room_id":"r-7","room_name":"Support"})"
                                            << "chat" << QStringList{"r-7", "Support"} << false;
    QTest::newRow("calls") << R"({"action":"open_calls"})"
                           << "calls" << QStringList() << false;
    QTest::newRow("another action") << R"({"action":"open_ticket","id":4})"
                                    << "" << QStringList() << false;
    QTest::newRow("empty payload") << ""
                                   << "" << QStringList() << false;
    QTest::newRow("bad JSON") << R"({"action":)"
                              << "" << QStringList() << true;
    // This is valid JSON but not an object, so it is reported just like the broken payload above.
    QTest::newRow("a list") << R"(["open_chat"])"
                            << "" << QStringList() << true;
}

void TestAppStartup::tappedNotifications()
{
    QFETCH(QString, payload);
    QFETCH(QString, opens);
    QFETCH(QStringList, room);
    QFETCH(bool, reported);

    store(QStringLiteral("username"), "dana");
    store(QStringLiteral("chat_session_token"), "chat-secret");
    FakeSipAgent agent;
    // The agent is declared before the phone service that uses it, so it is destroyed after it.
    PhoneService phone(PhoneApiService(), agent);
    PhoneService::setInstanceForTesting(&phone);
    start();
    Navigator *navigator = _startup->root()->navigator();
    emit LocalNotificationService::instance().notificationTapped(payload);

    // Depth 1 is the start screen alone and 2 means one page was opened on top. It is compared
    // right after the signal, so the page must open while the signal is handled.
    QCOMPARE(navigator->depth(), opens.isEmpty() ? 1 : 2);
    if (opens == QLatin1String("chat")) {
        auto *chat = qobject_cast<ChatScreen *>(navigator->top());
        QVERIFY(chat);
        QCOMPARE(chat->roomId(), room[0]);
        QCOMPARE(chat->roomName(), room[1]);
        QCOMPARE(chat->userName(), QStringLiteral("dana"));
        QCOMPARE(chat->chatSessionToken(), QStringLiteral("chat-secret"));
        QCOMPARE(chat->description(), QStringLiteral("Chat notification"));
        QVERIFY(chat->isVisible());
    } else if (opens == QLatin1String("calls")) {
        QVERIFY(qobject_cast<CallsScreen *>(navigator->top()));
        // Signed out, so there are no phone settings: the service ran and stopped the phone, once for the
        // notification and once more for the calls page it opened.
        QCOMPARE(phone.statusText(), QStringLiteral("Phone module unavailable"));
        QCOMPARE(agent.operations, (QStringList{QStringLiteral("stop"), QStringLiteral("stop")}));
    }
    const QString tag = QStringLiteral("[WARN] NotificationNavigation: Error handling notification navigation: ");
    if (reported)
        QTRY_VERIFY(logText().contains(tag));
    else
        QVERIFY(!logText().contains(tag));
}

// Widgets and windows are needed here, hence a full application object.
QTEST_MAIN(TestAppStartup)
#include "test_app_startup.moc"
