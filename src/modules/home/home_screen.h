#pragma once

#include "modules/home/home_controller.h"
#include "platform/titled_page.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class HomeBottomBar;
class HomeDashboardView;
class QToolButton;

// The shell a signed-in user works from: runs the start work (user flags,
// dashboard loads, module registry, notifications, push services), starts
// the session's background timers, follows the phone's ringing state and the
// unseen chat total, and shows the dashboard under its app bar with the
// floating bottom bar, whose taps it performs.
class HomeScreen : public TitledPage {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

    const HomeController &controller() const { return _controller; }
    int totalUnseenCount() const { return _totalUnseenCount; }
    int notificationCount() const { return _notificationCount; }
    const Json::Array &notifications() const { return _notifications; }
    int carouselIndex() const { return _carouselIndex; }
    void setCarouselIndex(int index) { _carouselIndex = index; }
    QString currentPage() const { return _currentPage; }
    // The phone item's ring: 0.35 to 1.0 and back while an incoming call rings, else 1.0.
    const QVariantAnimation *phoneRing() const { return _phoneRingController; }
    double phoneRingValue() const;
    // Whether the start sequence has run to its end.
    bool isStarted() const { return _started; }

    HomeDashboardView *dashboard() const { return _dashboard; }
    // Null for customers, who have no bottom bar.
    HomeBottomBar *bottomBar() const { return _bottomBar; }

    // The side menu, with this page's route name highlighted.
    void openDrawer();
    // The notification drawer.
    void openEndDrawer();
    // A tap on a bottom-bar item by its name: "home", "schedule", "phone", "chat" or "notifications".
    void onItemTapped(const QString &name);

    // The registry entries the stored permission codes open.
    static Json::Array getModulesByPermissions();

    void initializeController();
    QCoro::Task<> loadUserInfo();
    QCoro::Task<> loadUserImage();
    QCoro::Task<> initializeAsyncOperations();
    QCoro::Task<> prepareModules();
    QCoro::Task<> fetchNotifications();
    QCoro::Task<> fetchEmployeeData();
    QCoro::Task<> fetchCustomerData();
    QCoro::Task<> fetchCustomerId();
    QCoro::Task<> fetchNotificationCount();
    QCoro::Task<> fetchOrgLogo();
    QCoro::Task<> fetchTicketStats();
    QCoro::Task<> fetchTasksStats();
    QCoro::Task<> fetchTicketCustomersStatus();
    QCoro::Task<> fetchImages();
    void startBackgroundServices();
    QCoro::Task<> initializePushServices();
    void requestPermissionAndGetToken();
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    void _handlePhoneServiceChanged();

signals:
    // A field of the screen changed: the view redraws.
    void changed();
    // The start sequence ran to its end.
    void started();

private:
    QCoro::Task<> _fetchChart(QString model, QString seriesId, QColor color, QList<ChartSeries> HomeController::*field);
    void _startRing();
    void _stopRing();

    HomeController _controller;
    QVariantAnimation *_phoneRingController;
    int _totalUnseenCount = 0;
    int _notificationCount = 0;
    Json::Array _notifications;
    int _carouselIndex = 0;
    QString _currentPage = QStringLiteral("home");
    bool _started = false;
    void _buildBody();
    void _buildAppBar();
    void _redraw();

    QToolButton *_menuButton;
    HomeDashboardView *_dashboard;
    HomeBottomBar *_bottomBar = nullptr;
    QPointer<QWidget> _appBar;
    // What the app bar was last built with.
    std::optional<QString> _appBarLogo;
    int _appBarCount = -1;
};
