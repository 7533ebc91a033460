/*
 * Runs the home page: it reads the stored login, builds dashboard, app bar and bottom bar, and
 * then loads the remaining data in coroutines. Loaded values go into _controller or a member
 * beside it, followed by changed(), which _redraw() turns into fresh widgets. Staff and customers
 * follow different loading chains, but both end with the module registry, the notifications and
 * the push service before started() is emitted. Coroutines that use the screen after a wait hold a
 * QPointer to it and stop if it was closed meanwhile. An incoming call drives a ring animation
 * that travels the same changed() path.
 */
#include "modules/home/home_screen.h"

#include "Api/overview_api.h"
#include "modules/calls/calls_screen.h"
#include "modules/calls/services/phone_service.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/web_socket_manager.h"
#include "modules/customer_portal/customer_ticket_view_screen.h"
#include "modules/home/home_bottom_bar.h"
#include "modules/home/home_dashboard_view.h"
#include "modules/home/home_loads.h"
#include "modules/home/home_logging.h"
#include "modules/home/home_modules.h"
#include "modules/home/session_services.h"
#include "modules/login/cubit/permission_manager.h"
#include "modules/login/cubit/role_manager.h"
#include "modules/notification/notification_drawer.h"
#include "modules/notification/notification_icon_with_count.h"
#include "modules/profile/profile_screen.h"
#include "modules/schedule/schedule_view_screen.h"
#include "modules/tasks/task_view_screen.h"
#include "modules/tickets/ticket_view_screen.h"
#include "platform/app_session.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_app_bar.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/slide_menu_drawer.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/utilities/app_theme.h"
#include "shared/utilities/push_service_initializer.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>

#include <numeric>

namespace {

// Bounds of the value that pulses during a ring. Halfway through a run it is 0.35 + 0.5 * 0.65 =
// 0.675, and a phone at rest shows the upper bound.
constexpr double ringLow = 0.35;
constexpr double ringHigh = 1.0;

// Values that are missing or not text come back empty, so callers need no separate check.
QString storedText(const char *key)
{
    const Json::Value value = CacheHelper::getData(QString::fromLatin1(key));
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// A record field as text: texts as they are, numbers in their decimal form.
QString fieldText(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    // A missing field and a null field both read as empty text.
    if (!value || value->is_null())
        return QString();
    if (value->is_string())
        return Json::toQString(value->get_string());
    if (value->is_double())
        return QString::fromStdString(Json::formatReal(value->get_double()));
    return QString::fromStdString(Json::write(*value));
}

} // namespace

// The order of the calls near the end matters: the stored login must be read before the body is
// built, and the body must stand before the loading chain reports changes.
HomeScreen::HomeScreen(QWidget *parent)
    : TitledPage(AppSession::strings().home(), parent), _phoneRingController(new QVariantAnimation(this)),
      _menuButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("home"));
    // The menu button leads the app bar.
    const AppBarTheme &theme = AppTheme::appBarTheme();
    _menuButton->setObjectName(QStringLiteral("menu"));
    _menuButton->setAutoRaise(true);
    _menuButton->setIconSize(QSize(theme.iconSize, theme.iconSize));
    _menuButton->setIcon(MaterialIcon::icon(MaterialIcon::menu, theme.iconSize, theme.iconColor));
    // Index 1 places the button directly after the row's first entry.
    if (auto *row = qobject_cast<QHBoxLayout *>(backButton()->parentWidget()->layout()))
        row->insertWidget(1, _menuButton);
    hostDrawers(this, _menuButton, _currentPage);

    // The application state is watched so that the phone service can be started again when the
    // user comes back.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &HomeScreen::didChangeAppLifecycleState);
    _phoneRingController->setDuration(850);
    _phoneRingController->setStartValue(ringLow);
    _phoneRingController->setEndValue(ringHigh);
    // Back and forth: each run turns the direction round for the next.
    connect(_phoneRingController, &QVariantAnimation::finished, this, [this] {
        _phoneRingController->setDirection(_phoneRingController->direction() == QAbstractAnimation::Forward
                                               ? QAbstractAnimation::Backward
                                               : QAbstractAnimation::Forward);
        _phoneRingController->start();
    });
    // Each animation step thus causes a redraw, which carries phoneRingValue() to the bottom bar.
    connect(_phoneRingController, &QVariantAnimation::valueChanged, this, &HomeScreen::changed);
    connect(&PhoneService::instance(), &PhoneService::changed, this, &HomeScreen::_handlePhoneServiceChanged);
    connect(&SessionServices::instance(), &SessionServices::notificationsLoaded, this, [this](const Json::Array &list) {
        _notifications = list;
        emit changed();
    });

    // Sets the token that _buildBody() needs for the profile link and the app bar, and the base
    // address that the requests below use.
    initializeController();
    _buildBody();
    initializeAsyncOperations();
    startBackgroundServices();
    requestPermissionAndGetToken();
    WebSocketManager &chat = WebSocketManager::instance();
    connect(&chat, &WebSocketManager::unseenCountsChanged, this, [this](const WebSocketManager::UnseenCounts &counts) {
        // The total is recomputed from the full set of counts: unseen counts of 2, 0 and 3 give 5.
        _totalUnseenCount = std::accumulate(counts.cbegin(), counts.cend(), 0);
        emit changed();
    });
    // The signal reports later changes only, so the total known at this moment is fetched once.
    _totalUnseenCount = chat.getTotalUnseenCount();
}

// Outside a ring the animation's last value could be anywhere in the range, so the resting value
// is returned instead.
double HomeScreen::phoneRingValue() const
{
    return _phoneRingController->state() == QAbstractAnimation::Running
               ? _phoneRingController->currentValue().toDouble()
               : ringHigh;
}

// The dashboard scrolls under the bottom bar, which floats over its lower edge.
void HomeScreen::_buildBody()
{
    HomeDashboardBuilders builders;
    builders.ticketList = [] { return new TicketViewScreen; };
    builders.taskList = [] { return new TaskViewScreen; };
    builders.customerTicketList = [] { return new CustomerTicketViewScreen; };
    // Without a token the builder stays empty, and the dashboard then leaves the avatar without a
    // tap action.
    if (_controller.token)
        builders.profile = [] { return new ProfileScreen; };
    // The dashboard refers to _controller itself, so loaders can change its fields and need not
    // hand them over.
    _dashboard = new HomeDashboardView(_controller, std::move(builders));
    // Keeps the screen's own copy of the carousel position in step with the dashboard's.
    connect(_dashboard, &HomeDashboardView::carouselIndexChanged, this, [this](int index) { _carouselIndex = index; });

    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("dashboardArea"));
    auto *stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(_dashboard);
    // Scroll area and bottom bar share the one grid cell, which makes them overlap; the bar is
    // added later and so lies on top.
    stack->addWidget(scroll, 0, 0);
    // Customers get no bottom bar, so _bottomBar stays null and _redraw() ends early for them.
    if (!RoleManager::hasRole(QStringLiteral("Customer"))) {
        _bottomBar = new HomeBottomBar(_controller, [](int count) { return new NotificationIconWithCount(count); });
        connect(_bottomBar, &HomeBottomBar::itemTapped, this, &HomeScreen::onItemTapped);
        stack->addWidget(_bottomBar, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    }
    body()->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(area, 1);
    // Connected once the dashboard exists, because _redraw() uses it unchecked. The direct call
    // after it covers whatever was set before the connection was made.
    connect(this, &HomeScreen::changed, this, &HomeScreen::_redraw);
    _redraw();
}

// Every change redraws what shows it; the app bar is built again only when
// its logo or count changed.
void HomeScreen::_redraw()
{
    _buildAppBar();
    _dashboard->refresh();
    // The rest concerns the bar alone: its counts and the phone's state live outside the
    // controller and are pushed in one by one.
    if (!_bottomBar)
        return;
    _bottomBar->refresh();
    _bottomBar->setUnseenCount(_totalUnseenCount);
    _bottomBar->setNotificationCount(_notificationCount);
    const PhoneService &phone = PhoneService::instance();
    _bottomBar->setPhoneState(
        {phone.isIncomingCall(), phone.isReadyForIncomingCalls(), phone.currentCall().has_value(), phoneRingValue()});
}

// Does nothing until there is a token, so without a login the page keeps the bar it came with.
void HomeScreen::_buildAppBar()
{
    if (!_controller.token)
        return;
    // Redraws also come with every ring animation step, so an unchanged bar is left standing.
    if (_appBar && _appBarLogo == _controller.organizationLogo && _appBarCount == _notificationCount)
        return;
    _appBarLogo = _controller.organizationLogo;
    _appBarCount = _notificationCount;
    auto *bar = new CustomAppBar(_appBarLogo, _appBarCount);
    // A new bar has no link to the drawers yet, so this is repeated for each one built.
    hostDrawers(this, bar, _currentPage);
    if (_appBar) {
        // replaceWidget() returns the layout item of the old bar, and the caller owns it. The old
        // bar itself is no longer in the layout but still exists, so it is deleted as well.
        delete layout()->replaceWidget(_appBar, bar);
        delete _appBar.data();
    } else {
        setAppBar(bar);
    }
    _appBar = bar;
}

void HomeScreen::openDrawer()
{
    SideMenuDrawer::open(this, _currentPage);
}

void HomeScreen::openEndDrawer()
{
    openNotificationDrawer(this);
}

// The names come from the bottom bar's items. Notifications open as a drawer over this page, the
// others as new pages, and a name not listed here opens a new home screen.
void HomeScreen::onItemTapped(const QString &name)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    if (name == QLatin1String("notifications"))
        openEndDrawer();
    else if (name == QLatin1String("schedule"))
        navigator->open(new ScheduleViewScreen);
    else if (name == QLatin1String("phone"))
        navigator->open(new CallsScreen);
    else if (name == QLatin1String("chat"))
        navigator->open(new ChatListScreen);
    else
        navigator->open(new HomeScreen);
}

Json::Array HomeScreen::getModulesByPermissions()
{
    return HomeModules::getModulesByPermissions(PermissionManager::getPermissions());
}

void HomeScreen::initializeController()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    // A stored value that is not text counts as no token, which hides the app bar and the profile
    // link; requests then go out with an empty token.
    _controller.token = token.is_string() ? std::optional<QString>(Json::toQString(token.get_string())) : std::nullopt;
    const QString link = storedText("link");
    // Nothing is put between the parts, so the stored link has to end in a slash. Endpoint names
    // are later appended to baseUrl in the same way.
    _controller.baseUrl = link + QStringLiteral("api/");
    _controller.storageUrl = link + QStringLiteral("storage/");
    // Both loads are started without being awaited. They read the same stored record independently
    // and report through their own changed().
    loadUserInfo();
    loadUserImage();
}

// Takes the user's switches from the stored record, then passes them on to the session and the
// phone service.
QCoro::Task<> HomeScreen::loadUserInfo()
{
    const QPointer<HomeScreen> self(this);
    const Json::Value record = co_await HiveService::readData(QStringLiteral("authUser"));
    // The screen may have been closed during the read, after which no member may be touched.
    if (!self)
        co_return;
    // A missing record is normal and stays quiet; a record of another type gets a console line.
    // Both leave the switches off, as they were initialised.
    if (!record.is_object()) {
        if (!record.is_null())
            qCInfo(lcHome).noquote() << "Error loading user info: the stored user record is not a map";
        co_return;
    }
    const Json::Object &user = record.get_object();
    const QString chat = fieldText(user, "active_chat");
    // The values 10, 30 and 1 switch the chat on, whether stored as numbers or as text, because
    // fieldText() brings both to the same form.
    _controller.activeChat = chat == QLatin1String("10") || chat == QLatin1String("30") || chat == QLatin1String("1");
    _controller.activeNotification = Json::isOn(user, "active_notification");
    _controller.phoneEnabled = Json::isOn(user, "phone_enabled");
    SessionServices::instance().setActiveNotification(_controller.activeNotification);
    emit changed();
    for (const char *key : {"chat_server", "chat_server_ws"}) {
        // Keys the record lacks are not written, so an address stored earlier remains.
        if (const Json::Value *value = user.if_contains(key))
            CacheHelper::saveData(QString::fromLatin1(key), *value);
    }
    // Stopping matters as well: the service is a shared instance and may still run from an earlier
    // user record that had the phone enabled.
    if (_controller.phoneEnabled)
        PhoneService::instance().initialize();
    else
        co_await PhoneService::instance().stop();
}

QCoro::Task<> HomeScreen::loadUserImage()
{
    const QPointer<HomeScreen> self(this);
    const Json::Value record = co_await HiveService::readData(QStringLiteral("authUser"));
    // Without a record the present image stays; a record whose image is missing or not text clears
    // it.
    if (!self || !record.is_object())
        co_return;
    const Json::Value *image = record.get_object().if_contains("image");
    _controller.userImage =
        image && image->is_string() ? std::optional<QString>(Json::toQString(image->get_string())) : std::nullopt;
    emit changed();
}

// Runs the start work strictly one step after another, testing after each wait whether the screen
// still exists. Work started without waiting, such as the charts, may still be under way when
// started() is emitted.
QCoro::Task<> HomeScreen::initializeAsyncOperations()
{
    const QPointer<HomeScreen> self(this);
    if (RoleManager::hasRole(QStringLiteral("Customer")))
        co_await fetchCustomerData();
    else
        co_await fetchEmployeeData();
    if (!self)
        co_return;
    co_await prepareModules();
    if (!self)
        co_return;
    co_await fetchNotifications();
    if (!self)
        co_return;
    co_await initializePushServices();
    if (!self)
        co_return;
    // Set before the signals, so that slots connected to them already find the screen marked as
    // started.
    _started = true;
    emit changed();
    emit started();
}

QCoro::Task<> HomeScreen::prepareModules()
{
    const QPointer<HomeScreen> self(this);
    Json::Array modules = co_await HomeModules::prepareModules(getModulesByPermissions());
    if (!self)
        co_return;
    // Holds the list as it was written, after entries with the same key were merged.
    _controller.modules = std::move(modules);
    emit changed();
}

QCoro::Task<> HomeScreen::fetchNotifications()
{
    // The switch is false until loadUserInfo() has read it from the user record.
    if (!_controller.activeNotification)
        co_return;
    // The reload belongs to the session; its answer comes back through notificationsLoaded.
    co_await SessionServices::instance().fetchNotifications();
}

// Overview counts and notification count load in turn; logo and charts follow side by side.
QCoro::Task<> HomeScreen::fetchEmployeeData()
{
    const QPointer<HomeScreen> self(this);
    const QString token = _controller.token.value_or(QString());
    const Json::Object overview = co_await OverviewApi::getTicketAndTasksOverview(token);
    if (!self)
        co_return;
    const Json::Value *tasks = overview.if_contains("tasks");
    const Json::Value *tickets = overview.if_contains("tickets");
    // A part missing from the overview is passed as null, which counts() turns into zeros, so the
    // cards never keep numbers from an earlier load.
    _controller.tasksOverview = HomeLoads::counts(tasks ? *tasks : Json::Value());
    _controller.ticketsOverview = HomeLoads::counts(tickets ? *tickets : Json::Value());
    emit changed();
    co_await fetchNotificationCount();
    if (!self)
        co_return;
    // These three are not awaited: they run together, each redraws when its answer arrives, and a
    // slow one does not hold up the start chain.
    fetchOrgLogo();
    fetchTicketStats();
    fetchTasksStats();
}

QCoro::Task<> HomeScreen::fetchNotificationCount()
{
    const QPointer<HomeScreen> self(this);
    const int count = co_await HomeLoads::notificationCount(_controller.baseUrl, _controller.token.value_or(QString()));
    if (!self)
        co_return;
    // Set without a test, since a failed request arrives here as 0.
    _notificationCount = count;
    emit changed();
}

QCoro::Task<> HomeScreen::fetchOrgLogo()
{
    const QPointer<HomeScreen> self(this);
    std::optional<QString> logo =
        co_await HomeLoads::organizationLogo(_controller.baseUrl, _controller.token.value_or(QString()));
    // No answer keeps the present logo, while an empty logo is a valid answer and replaces it.
    if (!self || !logo)
        co_return;
    _controller.organizationLogo = std::move(logo);
    emit changed();
}

// The model name goes into the request and the second text names the series; the last argument
// selects the controller list to fill.
QCoro::Task<> HomeScreen::fetchTicketStats()
{
    co_await _fetchChart(QStringLiteral("Ticket"), QStringLiteral("Tickets"), QColor(0, 188, 212),
                         &HomeController::seriesTicketList);
}

QCoro::Task<> HomeScreen::fetchTasksStats()
{
    co_await _fetchChart(QStringLiteral("Task"), QStringLiteral("Task"), QColor(255, 87, 34),
                         &HomeController::seriesTasksList);
}

// One body serves both charts because the target list is passed as a pointer to member. It is
// applied to _controller only after the wait, when the screen is known to exist.
QCoro::Task<> HomeScreen::_fetchChart(QString model, QString seriesId, QColor color,
                                      QList<ChartSeries> HomeController::*field)
{
    const QPointer<HomeScreen> self(this);
    std::optional<QList<ChartSeries>> series =
        co_await HomeLoads::chart(_controller.baseUrl, _controller.token.value_or(QString()), model, seriesId, color);
    // A failed request keeps the chart that was there before.
    if (!self || !series)
        co_return;
    _controller.*field = std::move(*series);
    emit changed();
}

QCoro::Task<> HomeScreen::fetchCustomerData()
{
    const QPointer<HomeScreen> self(this);
    co_await fetchCustomerId();
    if (!self)
        co_return;
    // Runs beside the image request and is not awaited, so started() can come before the ticket
    // counts. The images are awaited and hold the chain back.
    fetchTicketCustomersStatus();
    co_await fetchImages();
}

QCoro::Task<> HomeScreen::fetchCustomerId()
{
    const QPointer<HomeScreen> self(this);
    std::optional<QString> id =
        co_await HomeLoads::customerId(_controller.baseUrl, _controller.token.value_or(QString()));
    if (!self || !id)
        co_return;
    _controller.customerId = std::move(*id);
    emit changed();
}

QCoro::Task<> HomeScreen::fetchTicketCustomersStatus()
{
    const QPointer<HomeScreen> self(this);
    std::optional<OverviewCounts> counts =
        co_await HomeLoads::ticketStatusCounts(_controller.baseUrl, _controller.token.value_or(QString()));
    if (!self || !counts)
        co_return;
    // Both counts are replaced together, so the card never mixes numbers from two answers.
    _controller.ticketStatusCounts = *counts;
    emit changed();
}

QCoro::Task<> HomeScreen::fetchImages()
{
    const QPointer<HomeScreen> self(this);
    std::optional<QStringList> images =
        co_await HomeLoads::carouselImages(_controller.baseUrl, _controller.token.value_or(QString()));
    if (!self || !images)
        co_return;
    // The size of this list decides the customer panel's form: empty brings the default pictures,
    // one a still image, more a carousel.
    _controller.carouselImages = std::move(*images);
    emit changed();
}

void HomeScreen::startBackgroundServices()
{
    SessionServices::instance().startBackgroundServices();
}

QCoro::Task<> HomeScreen::initializePushServices()
{
    co_await PushServiceInitializer::initialize();
}

void HomeScreen::requestPermissionAndGetToken()
{
    qCInfo(lcHome).noquote() << "Push messaging is not supported on this platform.";
}

void HomeScreen::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    // Becoming active can happen many times in one session, so initialize() is called again on
    // each return while the phone is enabled.
    if (state == Qt::ApplicationActive && _controller.phoneEnabled)
        PhoneService::instance().initialize();
}

// Called for any change of the phone service, not just for calls that begin or end, so both
// methods below must tolerate being called repeatedly.
void HomeScreen::_handlePhoneServiceChanged()
{
    if (PhoneService::instance().isIncomingCall())
        _startRing();
    else
        _stopRing();
}

void HomeScreen::_startRing()
{
    // A ring already under way goes on undisturbed; restarting it would make the pulse jump back
    // to its lower bound.
    if (_phoneRingController->state() == QAbstractAnimation::Running)
        return;
    // The last ring may have been stopped while running backward, so the direction is set again to
    // begin at the lower bound.
    _phoneRingController->setDirection(QAbstractAnimation::Forward);
    _phoneRingController->start();
    emit changed();
}

void HomeScreen::_stopRing()
{
    if (_phoneRingController->state() == QAbstractAnimation::Running) {
        // Stopping partway through a run does not emit finished(), so the handler that turns the
        // direction round does not start it again.
        _phoneRingController->stop();
        // No more animation steps will come, so this last signal is what brings the bar back to
        // the resting value.
        emit changed();
    }
}
