/*
 * Builds the home dashboard for a staff member and for a customer, and a row of percentage gauges.
 * Both dashboards first write the name, roles and permissions to the store, then make a preview
 * whose controller is filled with fixed numbers in place of loaded ones. The stored values are not
 * put back afterwards, so each dashboard writes all three keys and does not rely on what an
 * earlier one left.
 */
#include "dashboard_gallery.h"

#include "modules/home/home_bottom_bar.h"
#include "modules/home/home_dashboard_view.h"
#include "modules/login/cubit/role_manager.h"
#include "shared/components/dashboard/percentage_chart.h"
#include "shared/local/cache_helper.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVariantAnimation>

namespace {

// A window holding the data, the dashboard in a scroll area and the bar floating over it.
class DashboardPreview : public QWidget {
public:
    explicit DashboardPreview(bool staff)
    {
        // The controller is filled before the view and the bar are made, so that both find their
        // data when they are built.
        _controller.token = QStringLiteral("demo");
        _controller.activeChat = true;
        _controller.activeNotification = true;
        _controller.phoneEnabled = true;
        _controller.ticketsOverview = {6, 18};
        _controller.tasksOverview = {3, 9};
        _controller.ticketStatusCounts = {2, 1};
        _controller.seriesTicketList = {
            {QStringLiteral("Tickets"),
             QColor(0, 188, 212),
             {{QStringLiteral("2024"), 41}, {QStringLiteral("2025"), 67}, {QStringLiteral("2026"), 52}}}};
        _controller.seriesTasksList = {{QStringLiteral("Task"),
                                        QColor(255, 87, 34),
                                        {{QStringLiteral("2025"), 23}, {QStringLiteral("2026"), 35}}}};
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        _view = new HomeDashboardView(_controller, {});
        scroll->setWidget(_view);
        layout->addWidget(scroll);
        if (staff) {
            // Given this widget as parent but not added to the layout, so it can float over the
            // scroll area; resizeEvent places it. Without staff the pointer stays null.
            _bar = new HomeBottomBar(_controller, {}, this);
            _bar->setUnseenCount(4);
            PhoneNavState phone;
            phone.isReadyForIncomingCalls = true;
            _bar->setPhoneState(phone);
        }
    }

    HomeController &controller() { return _controller; }
    HomeDashboardView *view() const { return _view; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (_bar) {
            // The size has to be settled first, since the position is worked out from it. In a
            // window of 800 by 600, a bar of 300 by 60 goes to x = 250 and y = 524, centred and 16
            // pixels above the bottom edge.
            _bar->adjustSize();
            _bar->move((width() - _bar->width()) / 2, height() - _bar->height() - 16);
            _bar->raise();
        }
    }

private:
    HomeController _controller;
    HomeDashboardView *_view = nullptr;
    HomeBottomBar *_bar = nullptr;
};

// Blocks until the list is saved, so that a dashboard made next reads the new roles and
// permissions.
void storeList(const char *key, Json::Array list)
{
    QCoro::waitFor(StoredList::save(QString::fromLatin1(key), std::move(list)));
}

} // namespace

std::unique_ptr<QWidget> staffDashboard()
{
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("name"), Json::Value("Dana Whitfield")));
    storeList("roles_name", Json::Array{"Staff"});
    storeList("permissions", Json::Array{8010, 28010});
    return std::make_unique<DashboardPreview>(true);
}

std::unique_ptr<QWidget> customerDashboard(const QStringList &images)
{
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("name"), Json::Value("Northwind Traders")));
    storeList("roles_name", Json::Array{"Customer"});
    // The empty list is written on purpose: it replaces the permissions a staff dashboard may have
    // stored before.
    storeList("permissions", Json::Array{});
    auto preview = std::make_unique<DashboardPreview>(false);
    preview->controller().carouselImages = images;
    // The images are set after the constructor has built the view, so the view has to be told to
    // read the controller again.
    preview->view()->refresh();
    return preview;
}

std::unique_ptr<QWidget> gaugeGallery()
{
    auto page = std::make_unique<QWidget>();
    page->setStyleSheet(QStringLiteral("background: #F9FAFB;"));
    auto *row = new QHBoxLayout(page.get());
    // Covers a partly filled, a full and an empty gauge, and three sizes.
    for (const auto &[value, total, size] :
         {std::tuple{0.25, 5, 80.0}, std::tuple{1.0, 3, 80.0}, std::tuple{0.0, 7, 60.0}, std::tuple{0.6, 10, 140.0}}) {
        auto *gauge = new PercentageChart(value, total, size, {});
        gauge->setFixedSize(gauge->sizeHint());
        // Jumps to the end of the animation, so that the picture shows the final value and not a
        // frame on the way there.
        gauge->controller()->setCurrentTime(gauge->controller()->duration());
        row->addWidget(gauge);
    }
    return page;
}
