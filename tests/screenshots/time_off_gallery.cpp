/*
 * Builds pictures of the time-off requests: three of the request list and one of the request form.
 * The list pictures store a signed-in staff user first, then make the screen the app's first page.
 * Presses wait on single-shot timers tied to the screen, so they run from the event loop after the
 * function has returned and are dropped if the screen goes first.
 */
#include "time_off_gallery.h"

#include "modules/employees/availablity_request_screen.h"
#include "modules/employees/new_availablity_request_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/local/hive_service.h"
#include "shown_over_home.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPushButton>
#include <QTimer>

namespace {

// A staff user who may list the team's requests, as employee employeeId.
void signInStaff(std::int64_t employeeId)
{
    QCoro::waitFor(StoredList::save(QStringLiteral("permissions"), Json::Array{35010, 35070}));
    QCoro::waitFor(HiveService::writeData(QStringLiteral("authUser"),
                                          Json::Object{{"id", 2}, {"employee", Json::Object{{"id", employeeId}}}}));
}

std::unique_ptr<QWidget> list(ScreenshotContext &context, std::int64_t employeeId, bool mine)
{
    // The user is stored before the screen is built, so that the screen finds the permissions and
    // the employee id in place.
    signInStaff(employeeId);
    auto *screen = new NewAvailabilityRequestScreen;
    auto root = std::make_unique<MyApp>(screen, MyAppPlatform{});
    root->setLayoutDirection(context.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    if (mine) {
        QTimer::singleShot(300, screen, [screen] {
            // Without a tab of this object name the list stays on the tab it opened with.
            if (auto *tab = screen->findChild<QAbstractButton *>(QStringLiteral("meTab")))
                tab->click();
        });
    }
    return root;
}

} // namespace

std::unique_ptr<QWidget> timeOffListTeam(ScreenshotContext &context)
{
    return list(context, 17, false);
}

std::unique_ptr<QWidget> timeOffListMine(ScreenshotContext &context)
{
    return list(context, 17, true);
}

std::unique_ptr<QWidget> timeOffListEmpty(ScreenshotContext &context)
{
    // The demo has no requests for employee 99, so the own tab comes up empty.
    return list(context, 99, true);
}

std::unique_ptr<QWidget> timeOffFormMarked(ScreenshotContext &context)
{
    auto *form = new AvailabilityRequestScreen(QDateTime::currentDateTime());
    std::unique_ptr<MyApp> shown = shownOverHome(context, form);
    // Pressed once the employees have loaded: every check runs.
    QTimer::singleShot(400, form, [form] {
        // The short reason has to be in the field before the press, because the press runs the
        // checks.
        form->reasonController()->setText(QStringLiteral("Short"));
        form->findChild<QPushButton *>(QStringLiteral("create"))->click();
    });
    return shown;
}
