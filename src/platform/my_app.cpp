/*
 * Builds the application's root widget and ties the window, tray, account state, lifecycle and
 * network signals to it. The constructor registers the navigator and snack bar host globally
 * before it opens the first route, and the destructor withdraws them. Network changes and retries
 * both end in one probe request, whose result shows or hides the connectivity bar. Closing the
 * window hides it while there is a tray and otherwise ends the application. The coroutines hold a
 * QPointer to the widget and test it after waiting, since it may be destroyed meanwhile.
 */
#include "platform/my_app.h"

#include "Api/api_client.h"
#include "Api/sync_stream_manager.h"
#include "modules/AppCubit/app_cubit.h"
#include "modules/calls/calls_screen.h"
#include "modules/calls/services/phone_service.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/forgot_password/cubit/forgot_password_cubit.h"
#include "platform/app_session.h"
#include "platform/connectivity_bar.h"
#include "platform/cubit.h"
#include "platform/main_window.h"
#include "platform/navigator.h"
#include "platform/reachability_monitor.h"
#include "platform/snack_bar_host.h"
#include "platform/tray.h"
#include "platform/update_prompt.h"
#include "shared/components/queue_alert_dialog.h"
#include "shared/local/cache_helper.h"
#include "shared/local/queue_alert_service.h"
#include "shared/utilities/app_theme.h"
#include "shared/utilities/error_handler.h"

#include <QGridLayout>
#include <QLibraryInfo>
#include <QVBoxLayout>

namespace {

const QString backgroundTip = QStringLiteral("Orvane App (Running in background)");
const QString foregroundTip = QStringLiteral("Orvane Application");

void report(ErrorHandler::Failure failure, const QString &error)
{
    ErrorHandler::instance().report(failure, error);
}

QString storedText(const QString &key)
{
    // A missing or null entry gives a null QString, which title() relies on for its default.
    // Values that are not strings go through Json::mapText.
    const Json::Value value = CacheHelper::getData(key);
    if (value.is_null())
        return {};
    return value.is_string() ? Json::toQString(value.get_string()) : QString::fromStdString(Json::mapText(value));
}

// The first route: the first screen in its update prompt, and the
// connectivity bar across its top while it is shown.
QWidget *firstRoute(QWidget *firstScreen, ConnectivityBar *bar)
{
    auto *route = new QWidget;
    auto *stack = new QGridLayout(route);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(new UpdatePrompt(firstScreen), 0, 0);
    // The bar shares grid cell 0,0 with the prompt, so it covers the top of the screen instead of
    // pushing it down. Being parented last, it is stacked above. The explicit hide() matters:
    // without it, showing the route would show the bar too.
    bar->setParent(route);
    bar->hide();
    stack->addWidget(bar, 0, 0, Qt::AlignTop);
    return route;
}

} // namespace

MyApp::MyApp(QWidget *firstScreen, MyAppPlatform platform, QWidget *parent)
    : QWidget(parent), _platform(std::move(platform))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _navigator = new Navigator(this);
    layout->addWidget(_navigator);
    _messenger = new SnackBarHost(this);
    Navigator::setNavigatorKey(_navigator);
    Messenger::setApplication(_messenger);
    // The outbox's connection dialog goes over whatever screen shows.
    static NavigatorQueueAlerts queueAlerts;
    // The object is static, so the pointer handed over here stays valid after the constructor
    // returns.
    QueueAlertService::setUi(&queueAlerts);
    QueueAlertService::followOutbox();

    _provider = new CubitProvider(this);
    _provider->provide<ForgotPasswordCubit>([] { return std::make_unique<ForgotPasswordCubit>(); });
    _provider->provide<AppCubit>([this] {
        auto cubit = std::make_unique<AppCubit>(_accountScreens);
        if (AppSession::instance().token())
            ErrorHandler::instance().logInfo();
        return cubit;
    });
    // The application is built again on every state of the account holder.
    connect(AppCubit::get(this), &AppCubit::stateChanged, this, &MyApp::_build);

    // Made without a parent; firstRoute() places it in the route, which then owns and deletes it.
    _bar = new ConnectivityBar;
    connect(_bar, &ConnectivityBar::retryPressed, this, [this] { _retry(); });
    _navigator->open(firstRoute(firstScreen, _bar));
    // The connection above covers later state changes only, so the title, locale and translations
    // are set once by hand.
    _build();

    if (_platform.window) {
        connect(_platform.window, &MainWindow::closeRequested, this, &MyApp::onWindowClose);
    }
    if (_platform.tray) {
        // A left click does two things: the press opens the menu and the release shows the window.
        // A right click opens the menu alone.
        connect(_platform.tray, &Tray::mouseDown, this, [this](Qt::MouseButton button) {
            if (button == Qt::LeftButton)
                onTrayIconMouseDown();
            else if (button == Qt::RightButton)
                onTrayIconRightMouseDown();
        });
        connect(_platform.tray, &Tray::mouseUp, this, [this](Qt::MouseButton button) {
            if (button == Qt::LeftButton)
                onTrayIconMouseUp();
        });
        connect(_platform.tray, &Tray::menuItemClicked, this, &MyApp::onTrayMenuItemClick);
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &MyApp::didChangeAppLifecycleState);

    if (_platform.monitor)
        watchConnectivity(_platform.monitor);
    _triggerStartupSync();
}

MyApp::~MyApp()
{
    // Cleared only while they still point at this instance's objects, so a registration made by
    // someone else since then is left alone.
    if (Navigator::navigatorKey() == _navigator)
        Navigator::setNavigatorKey(nullptr);
    if (Messenger::application() == _messenger)
        Messenger::setApplication(nullptr);
    // The application holds just a pointer to this member, so it has to be withdrawn before the
    // member is destroyed.
    QCoreApplication::removeTranslator(&_qtTranslator);
}

void MyApp::applyTheme(QApplication &app)
{
    // The theme comes first because the rules below are appended to whatever style sheet is set by
    // then. In the last rule, alpha 102 of 255 is the 40 %.
    AppTheme::apply(app);
    // Radio buttons: white when selected, grey otherwise, with the main colour
    // at 40 % as their overlay.
    app.setStyleSheet(app.styleSheet() +
                      QStringLiteral("QRadioButton::indicator { width: 14px; height: 14px; border-radius: 9px; "
                                     "border: 2px solid #9E9E9E; background: transparent; }\n"
                                     "QRadioButton::indicator:checked { border: 2px solid white; background: "
                                     "qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 "
                                     "white, stop: 0.55 white, stop: 0.6 transparent); }\n"
                                     "QRadioButton::indicator:hover, QRadioButton::indicator:pressed { "
                                     "background-color: rgba(103, 88, 234, 102); }\n"));
}

QString MyApp::title()
{
    const QString name = storedText(QStringLiteral("organizationName"));
    return name.isNull() ? QStringLiteral("Orvane") : name;
}

void MyApp::_build()
{
    // Runs again on each AppCubit state, so each step replaces what the previous run set.
    if (_platform.window)
        _platform.window->setWindowTitle(title());
    const QLocale locale(AppSession::instance().locale());
    QLocale::setDefault(locale);
    S::load(locale);
    // The toolkit's own texts for its components, where a translation is installed.
    QCoreApplication::removeTranslator(&_qtTranslator);
    // The old translation is removed before loading, which on the first run has no effect. For the
    // locale "de" the names tried include qtbase_de.qm. When no file is found, none is installed
    // and the toolkit's texts stay untranslated.
    if (_qtTranslator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&_qtTranslator);
}

void MyApp::onWindowClose()
{
    // Set by _exitApplication(): a close request arriving during shutdown must let the window go
    // rather than hide it in the tray again.
    if (_exiting) {
        if (_platform.window)
            _platform.window->deleteLater();
        return;
    }
    // Without a tray icon a hidden window could not be brought back.
    if (!_platform.tray) {
        _exitApplication();
        return;
    }
    if (_platform.window)
        _platform.window->hide();
    // The window is already hidden here, so a failed tooltip is reported and changes nothing else.
    if (const Status status = _platform.tray->setToolTip(backgroundTip); !status)
        report(ErrorHandler::Failure::TrayNotification, status.error());
}

void MyApp::onTrayIconMouseDown()
{
    if (const Status status = _platform.tray->popUpContextMenu(); !status)
        report(ErrorHandler::Failure::TrayMenu, status.error());
}

void MyApp::onTrayIconRightMouseDown()
{
    onTrayIconMouseDown();
}

void MyApp::onTrayIconMouseUp()
{
    _showWindow();
}

void MyApp::onTrayMenuItemClick(int id)
{
    // The signal carries just an id, so the item is looked up first and its key decides the
    // action. An unknown id or key does nothing. The tray is not tested because this slot is
    // connected only when there is one.
    for (const TrayMenuItem &item : _platform.tray->menuItems()) {
        if (item.id != id)
            continue;
        if (item.key == QLatin1String("show_window"))
            _showWindow();
        else if (item.key == QLatin1String("exit_app"))
            _exitApplication();
        return;
    }
}

void MyApp::_showWindow()
{
    if (!_platform.window) {
        report(ErrorHandler::Failure::WindowManager, QStringLiteral("there is no window"));
        return;
    }
    _platform.window->showAndFocus();
    // Undoes the background tooltip that onWindowClose() set when it hid the window.
    if (_platform.tray) {
        if (const Status status = _platform.tray->setToolTip(foregroundTip); !status)
            report(ErrorHandler::Failure::WindowManager, status.error());
    }
}

void MyApp::_exitApplication()
{
    // Set before anything is torn down, so that onWindowClose() takes its exit branch from here
    // on. A tray that fails to go away is reported but does not stop the exit.
    _exiting = true;
    if (_platform.tray) {
        if (const Status status = _platform.tray->destroy(); !status)
            report(ErrorHandler::Failure::AppExit, status.error());
    }
    // Deferred, because this can run inside the window's own closeRequested signal, where deleting
    // the sender at once would leave it executing in a destroyed object.
    if (_platform.window)
        _platform.window->deleteLater();
    if (_platform.exit)
        _platform.exit(0);
}

void MyApp::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    // Each return to the foreground asks for a sync, in addition to the one at the end of the
    // constructor.
    if (state == Qt::ApplicationActive)
        _triggerStartupSync();
}

void MyApp::_triggerStartupSync()
{
    // Without a stored token no sync is requested.
    if (!CacheHelper::getData(QStringLiteral("token")).is_null())
        SyncStreamManager::instance().triggerManualSync();
}

QCoro::Task<> MyApp::_retry()
{
    // The flag is set before the first suspension, so a second press while a check is still
    // waiting returns here and starts no second one.
    if (_isRetrying)
        co_return;
    const QPointer<MyApp> self(this);
    _isRetrying = true;
    if (_bar)
        _bar->setRetrying(true);
    co_await _testConnectivity();
    // After destruction even the members below are out of reach, so the test comes before any of
    // them is touched.
    if (!self)
        co_return;
    _isRetrying = false;
    if (_bar)
        _bar->setRetrying(false);
}

void MyApp::watchConnectivity(ReachabilityMonitor *monitor)
{
    _platform.monitor = monitor;
    // A first check covers the state before any change is signalled. The task is not awaited:
    // QCoro runs it up to its first suspension and lets it finish on its own.
    _testConnectivity();
    connect(monitor, &ReachabilityMonitor::connectivityChanged, this,
            [this](const QStringList &kinds) { _handleConnectivity(kinds); });
}

QCoro::Task<> MyApp::_testConnectivity()
{
    const QPointer<MyApp> self(this);
    // Without a monitor the bar keeps its current state, and a retry simply ends.
    if (!_platform.monitor)
        co_return;
    const QStringList kinds = co_await _platform.monitor->checkConnectivity();
    if (!self)
        co_return;
    co_await _handleConnectivity(kinds);
}

QCoro::Task<> MyApp::_handleConnectivity(QStringList kinds)
{
    // The kinds are taken by value because the coroutine outlives the signal whose argument they
    // came from.
    const QPointer<MyApp> self(this);
    bool online = false;
    // A connection alone does not count as online. With "none" in the list the bar is shown
    // without a request; with, say, "wifi" the probe decides, and so it does for an empty list.
    if (!kinds.contains(QStringLiteral("none"))) {
        online = co_await _hasRealInternet();
        if (!self)
            co_return;
    }
    _showBar(!online);
}

QCoro::Task<bool> MyApp::_hasRealInternet()
{
    // Named first: GCC 12 mishandles temporaries in co_await arguments.
    const QUrl probeUrl = _platform.probeUrl;
    const HttpHeaders noHeaders;
    // A response that is not a success counts as offline, whatever the reason.
    const ApiResponse response = co_await ApiClient::get(probeUrl, noHeaders, _platform.probeTimeout);
    co_return response.isSuccess();
}

void MyApp::_showBar(bool shown)
{
    // Repeated results of the same kind stop here, so the bar is touched only when the state
    // changes.
    if (shown == _showNoInternetBanner)
        return;
    _showNoInternetBanner = shown;
    if (_bar)
        _bar->setVisible(shown);
}

void MyApp::_handleNotificationNavigation(const QString &payload)
{
    if (payload.isEmpty())
        return;
    // An empty payload was dropped silently above; one that does not parse, or parses to something
    // other than an object such as a list, is reported.
    const std::optional<Json::Value> decoded = Json::parse(payload.toUtf8());
    if (!decoded || !decoded->is_object()) {
        report(ErrorHandler::Failure::NotificationNavigation, decoded
                                                                  ? QStringLiteral("the payload is not a JSON object")
                                                                  : QStringLiteral("the payload is not valid JSON"));
        return;
    }
    const Json::Object &data = decoded->get_object();
    const QString action = Json::text(data, "action");
    Navigator *navigator = Navigator::navigatorKey();
    if (action == QLatin1String("open_chat")) {
        // Keeps a missing or null entry apart from a present one: without "room_id" nothing opens,
        // while without "room_name" the title falls back to "Chat".
        const auto textForm = [&data](std::string_view key) -> std::optional<QString> {
            const Json::Value *value = data.if_contains(key);
            if (!value || value->is_null())
                return std::nullopt;
            return value->is_string() ? Json::toQString(value->get_string())
                                      : QString::fromStdString(Json::mapText(*value));
        };
        const std::optional<QString> roomId = textForm("room_id");
        if (!roomId)
            return;
        if (!navigator) {
            report(ErrorHandler::Failure::NotificationNavigation, QStringLiteral("there is no navigator"));
            return;
        }
        navigator->open(new ChatScreen(*roomId, textForm("room_name").value_or(QStringLiteral("Chat")), QString(),
                                       storedText(QStringLiteral("username")),
                                       storedText(QStringLiteral("chat_session_token")),
                                       QStringLiteral("Chat notification")));
    } else if (action == QLatin1String("open_calls")) {
        // Comes before the navigator test, so the phone service is initialized even when the calls
        // screen cannot be opened.
        PhoneService::instance().initialize();
        if (!navigator) {
            report(ErrorHandler::Failure::NotificationNavigation, QStringLiteral("there is no navigator"));
            return;
        }
        navigator->open(new CallsScreen);
    }
}
