#pragma once

#include "platform/account_screens.h"
#include "platform/connectivity_bar.h"

#include <QApplication>
#include <QCoroTask>
#include <QPointer>
#include <QTranslator>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>

class AppCubit;
class CubitProvider;
class MainWindow;
class Navigator;
class ReachabilityMonitor;
class SnackBarHost;
class Tray;

// What the root works with besides its first screen.
struct MyAppPlatform {
    MainWindow *window = nullptr;
    // Null when the desktop has no tray: closing the window then ends the program.
    Tray *tray = nullptr;
    ReachabilityMonitor *monitor = nullptr;
    QUrl probeUrl;
    std::chrono::milliseconds probeTimeout{5000};
    // Ends the process with the code.
    std::function<void(int)> exit;
};

// The root of the screen tree: the navigator with the first screen and the
// connectivity bar over it, the snack-bar host, the app-wide state holders,
// the window and tray behaviour, and the synchronisation at start and on
// every return to the foreground.
class MyApp : public QWidget {
    Q_OBJECT
public:
    MyApp(QWidget *firstScreen, MyAppPlatform platform, QWidget *parent = nullptr);
    ~MyApp() override;

    // The light theme with the root's radio buttons.
    static void applyTheme(QApplication &app);

    Navigator *navigator() const { return _navigator; }
    SnackBarHost *messenger() const { return _messenger; }
    // Null once the first route is gone.
    ConnectivityBar *connectivityBar() const { return _bar; }
    bool isConnectivityBarShown() const { return _showNoInternetBanner; }
    bool isRetrying() const { return _isRetrying; }
    bool isExiting() const { return _exiting; }
    // The stored "organizationName", else "Orvane".
    static QString title();

    // Window and tray events.
    void onWindowClose();
    void onTrayIconMouseDown();
    void onTrayIconMouseUp();
    void onTrayIconRightMouseDown();
    void onTrayMenuItemClick(int id);
    void _showWindow();
    void _exitApplication();

    // Follows the monitor's changes, beginning with one connectivity test.
    void watchConnectivity(ReachabilityMonitor *monitor);

    // "Active" is the return to the foreground.
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    // The bar's "Retry": one connectivity test at a time.
    QCoro::Task<> _retry();

    // Opens the screen a tapped notification names.
    static void _handleNotificationNavigation(const QString &payload);

private:
    void _triggerStartupSync();
    QCoro::Task<> _testConnectivity();
    QCoro::Task<> _handleConnectivity(QStringList kinds);
    QCoro::Task<bool> _hasRealInternet();
    void _showBar(bool shown);
    // Applied on every state of the account holder: title and locale.
    void _build();

    MyAppPlatform _platform;
    AccountScreens _accountScreens;
    Navigator *_navigator;
    SnackBarHost *_messenger;
    CubitProvider *_provider;
    QPointer<ConnectivityBar> _bar;
    QTranslator _qtTranslator;
    bool _showNoInternetBanner = false;
    bool _isRetrying = false;
    bool _exiting = false;
};
