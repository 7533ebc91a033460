#include "platform/app_startup.h"

#include "app_settings.h"
#include "core/translations/app_translations.h"
#include "modules/home/home_screen.h"
#include "modules/login/login_screen.h"
#include "modules/notification/services/local_notification_service.h"
#include "platform/app_session.h"
#include "platform/main_window.h"
#include "platform/my_app.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/network/dio_helper.h"
#include "shared/utilities/error_handler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace {

// How long after the first screen's first paint the reachability monitor
// starts at the latest, when the screen is not yet wholly painted by then.
constexpr std::chrono::seconds monitorDelay{1};

std::optional<QString> storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    if (value.is_null())
        return std::nullopt;
    return value.is_string() ? Json::toQString(value.get_string()) : QString::fromStdString(Json::mapText(value));
}

} // namespace

AppStartup::AppStartup() : AppStartup(Platform()) {}

AppStartup::AppStartup(Platform platform) : _platform(std::move(platform))
{
    if (_platform.probeUrl.isEmpty())
        _platform.probeUrl = QUrl(QString::fromUtf8(AppSettings::probeUrl));
    if (_platform.assetsFolder.isEmpty())
        _platform.assetsFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
    if (!_platform.exit)
        _platform.exit = [](int code) { QCoreApplication::exit(code); };
}

AppStartup::~AppStartup()
{
    // The window holds the root, which works with the tray and the monitor.
    delete _window.data();
    Cubit::setObserver(nullptr);
}

QCoro::Task<> AppStartup::run()
{
    const QPointer<AppStartup> self(this);
    Cubit::setObserver(&_observer);
    co_await CacheHelper::init();
    // The box database is pointed at the documents folder when it opens (initHive).
    const QString language = storedText(QStringLiteral("lang")).value_or(QStringLiteral("en"));
    co_await AppTranslations::load(language);
    if (!self)
        co_return;

    _window = new MainWindow;
    _window->showAndFocus();
    _window->setPreventClose(true);
    _setUpTray();

    co_await HiveService::initHive();
    if (!self)
        co_return;
    const QString server = storedText(QStringLiteral("link")).value_or(QString::fromUtf8(AppSettings::defaultServer));
    DioHelper(server + QStringLiteral("api/")).init();

    AppSession &session = AppSession::instance();
    const std::optional<QString> token = storedText(QStringLiteral("token"));
    const std::optional<QString> storedLanguage = storedText(QStringLiteral("lang"));
    session.setToken(token);
    if (!storedLanguage) {
        session.setLocale(QStringLiteral("en"));
        CacheHelper::saveData(QStringLiteral("lang"), Json::Value("en"));
        S::load(QLocale(QStringLiteral("en")));
    } else {
        session.setLocale(*storedLanguage == QLatin1String("ar") ? QStringLiteral("ar") : QStringLiteral("en"));
    }

    QWidget *first = nullptr;
    if (token) {
        session.setCurrentPage(QStringLiteral("home"));
        first = new HomeScreen;
    } else {
        first = new LoginScreen;
    }
    _firstScreen = first;
    // What the screen holds may fade in: it is shown once every widget of it
    // that can be seen has been painted, not with its background alone.
    qApp->installEventFilter(this);

    if (!_window)
        co_return;
    // The reachability monitor loads its backend once the first screen is
    // wholly painted, or a second after its first paint (see eventFilter):
    // that takes a while and the screen need not wait.
    MyAppPlatform platform{_window, _tray.get(), nullptr, _platform.probeUrl, _platform.probeTimeout, _platform.exit};
    _root = new MyApp(first, std::move(platform));
    _window->setCentralWidget(_root);
    _root->show();
    connect(&LocalNotificationService::instance(), &LocalNotificationService::notificationTapped, _root,
            &MyApp::_handleNotificationNavigation);
}

void AppStartup::_setUpTray()
{
    Result<std::unique_ptr<Tray>> made = _platform.makeTray();
    if (!made) {
        ErrorHandler::instance().report(ErrorHandler::Failure::TraySetup, made.error());
        return;
    }
    std::unique_ptr<Tray> tray = std::move(made).value();
    QList<TrayMenuItem> items;
    items.append({0, QStringLiteral("show_window"), QStringLiteral("Show Window"), false, false});
    items.append({0, QString(), QString(), true, true});
    items.append({0, QStringLiteral("exit_app"), QStringLiteral("Exit"), false, false});
    const QList<std::function<Status()>> steps{
        [&] { return tray->setIcon(_platform.assetsFolder + QStringLiteral("/images/Logo.png")); },
        [&] { return tray->setContextMenu(items); },
        [&] { return tray->setToolTip(QStringLiteral("Orvane Application")); },
        [&] { return tray->setTitle(QStringLiteral("Orvane App")); },
    };
    for (const std::function<Status()> &step : steps) {
        if (const Status status = step(); !status) {
            // A tray icon that could not be set up cannot bring the window back.
            ErrorHandler::instance().report(ErrorHandler::Failure::TraySetup, status.error());
            tray->destroy();
            return;
        }
    }
    _tray = std::move(tray);
}

void AppStartup::_checkFirstScreenPainted()
{
    _paintCheckQueued = false;
    if (!_firstScreen)
        return;
    const QList<QWidget *> widgets = _firstScreen->findChildren<QWidget *>();
    const bool allPainted = std::ranges::all_of(widgets, [this](const QWidget *widget) {
        return _paintedOnFirstScreen.contains(widget) || !widget->isVisible() || widget->visibleRegion().isEmpty();
    });
    if (!allPainted)
        return;
    qApp->removeEventFilter(this);
    _paintedOnFirstScreen.clear();
    emit firstScreenShown();
    _startMonitor();
}

void AppStartup::_startMonitor()
{
    if (!_root || _monitor)
        return;
    _monitor = _platform.makeMonitor();
    _root->watchConnectivity(_monitor.get());
}

void AppStartup::exitApplication()
{
    if (_root)
        _root->_exitApplication();
    else
        _platform.exit(0);
}

bool AppStartup::eventFilter(QObject *watched, QEvent *event)
{
    if (!_firstScreen) {
        // Gone before it was wholly painted: nothing is left to watch.
        qApp->removeEventFilter(this);
        return false;
    }
    if (event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget != _firstScreen && !_firstScreen->isAncestorOf(widget))
        return false;
    // The monitor waits for the screen, a second at the most.
    if (_paintedOnFirstScreen.isEmpty())
        QTimer::singleShot(monitorDelay, this, &AppStartup::_startMonitor);
    _paintedOnFirstScreen.insert(widget);
    // The paint under way ends before a queued call runs.
    if (!_paintCheckQueued) {
        _paintCheckQueued = true;
        QMetaObject::invokeMethod(this, &AppStartup::_checkFirstScreenPainted, Qt::QueuedConnection);
    }
    return false;
}
