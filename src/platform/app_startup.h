#pragma once

#include "platform/main_window.h"
#include "platform/my_app.h"
#include "platform/my_bloc_observer.h"
#include "platform/reachability_monitor.h"
#include "platform/tray.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

// The program's start-up, in its order: stores, translations, window, tray,
// box database, second HTTP client, first screen and root. main runs it;
// tests run it with their own tray and reachability monitor.
class AppStartup : public QObject {
    Q_OBJECT
public:
    struct Platform {
        // The tray icon; an error when the desktop has none.
        std::function<Result<std::unique_ptr<Tray>>()> makeTray = &Tray::system;
        std::function<std::unique_ptr<ReachabilityMonitor>()> makeMonitor = &ReachabilityMonitor::create;
        QUrl probeUrl; // empty: the probe address setting
        std::chrono::milliseconds probeTimeout{5000};
        QString assetsFolder;          // empty: "assets" beside the executable
        std::function<void(int)> exit; // empty: ends the event loop with the code
    };

    AppStartup();
    explicit AppStartup(Platform platform);
    ~AppStartup() override;

    QCoro::Task<> run();
    // The tray's "Exit": also how a termination signal ends the program.
    void exitApplication();

    MainWindow *window() const { return _window; }
    MyApp *root() const { return _root; }
    Tray *tray() const { return _tray.get(); }
    ReachabilityMonitor *monitor() const { return _monitor.get(); }

signals:
    // The first screen has been painted with all of it that can be seen.
    void firstScreenShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _setUpTray();
    // Says firstScreenShown once every widget on the first screen that can
    // be seen has been painted.
    void _checkFirstScreenPainted();
    void _startMonitor();

    Platform _platform;
    MyBlocObserver _observer;
    std::unique_ptr<Tray> _tray;
    std::unique_ptr<ReachabilityMonitor> _monitor;
    QPointer<MainWindow> _window;
    QPointer<MyApp> _root;
    QPointer<QWidget> _firstScreen;
    QSet<const QWidget *> _paintedOnFirstScreen;
    bool _paintCheckQueued = false;
};
