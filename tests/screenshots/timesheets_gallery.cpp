/*
 * Builds pictures of the timesheet list and of one timesheet's calendar over it. Each one goes
 * through overTheList, which swaps the stored permissions for as long as the app lives. The
 * calendar pictures take the first demo timesheet and choose a day on a timer, once the page has
 * been opened.
 */
#include "timesheets_gallery.h"

#include "demo_backend.h"
#include "modules/employees/timesheet_details_screen.h"
#include "modules/employees/timesheet_view_screen.h"
#include "modules/login/cubit/role_manager.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "shared/local/cache_helper.h"
#include "widgets/calendar/month_calendar.h"

#include <QCoroTask>
#include <QTimer>

namespace {

// The timesheet list as the first screen for a user with 5010, mirrored for
// Arabic, with the page on top; the stored permissions come back after.
std::unique_ptr<QWidget> overTheList(ScreenshotContext &context, QWidget *page)
{
    const QString key = QStringLiteral("permissions");
    // Read before the save below overwrites it; null means that nothing was stored, and the key is
    // then removed at the end instead of written back.
    const Json::Value before = CacheHelper::getData(key);
    QCoro::waitFor(StoredList::save(key, Json::Array{2010, 5010, 6010}));
    auto root = std::make_unique<MyApp>(new TimesheetViewScreen, MyAppPlatform{});
    root->setLayoutDirection(context.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // The lambda holds its own copies of the key and the old value, as it runs long after this
    // function has returned.
    QObject::connect(root.get(), &QObject::destroyed, [before, key] {
        if (before.is_null())
            CacheHelper::removeData(key);
        else
            CacheHelper::saveData(key, before);
    });
    if (page)
        root->navigator()->open(page);
    return root;
}

Json::Object firstSheet(ScreenshotContext &context)
{
    const Json::Array &rows = context.demo.rows(QStringLiteral("ActualTimeSheet"));
    return rows.empty() ? Json::Object() : rows.front().get_object();
}

// The first day from today of the timesheet's range that is a weekday or not.
QDate firstDay(const TimesheetDetailsScreen *screen, bool weekday)
{
    // Qt counts Monday as 1 and Sunday as 7. With today a Wednesday inside the range, weekday true
    // gives today and weekday false moves on to Saturday, day 6. The search stops at the last day
    // of the range whichever kind that is.
    QDate day = std::max(QDate::currentDate(), screen->firstDay());
    while (day < screen->lastDay() && (day.dayOfWeek() <= 5) != weekday)
        day = day.addDays(1);
    return day;
}

std::unique_ptr<QWidget> calendarChoosing(ScreenshotContext &context, bool weekday)
{
    auto *screen = new TimesheetDetailsScreen(firstSheet(context));
    std::unique_ptr<QWidget> shown = overTheList(context, screen);
    QTimer::singleShot(100, screen, [screen, weekday] {
        const QDate day = firstDay(screen, weekday);
        // Stands for a tap on the day, which is passed as both arguments.
        emit screen->calendar()->daySelected(day, day);
    });
    return shown;
}

} // namespace

std::unique_ptr<QWidget> timesheetList(ScreenshotContext &context)
{
    return overTheList(context, nullptr);
}

std::unique_ptr<QWidget> timesheetCalendar(ScreenshotContext &context)
{
    return calendarChoosing(context, true);
}

std::unique_ptr<QWidget> timesheetEmptyDay(ScreenshotContext &context)
{
    return calendarChoosing(context, false);
}
