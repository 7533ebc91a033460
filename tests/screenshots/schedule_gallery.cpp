/*
 * Builds the schedule pages for the screenshot run, each opened over the home screen and returned
 * as a root widget that the caller owns. Most dates derive from today, so the pictures follow the
 * current month.
 */
#include "schedule_gallery.h"

#include "demo_backend.h"
#include "modules/schedule/day_details_screen.h"
#include "modules/schedule/schedule_events.h"
#include "modules/schedule/schedule_view_screen.h"
#include "shown_over_home.h"

namespace {

QDate firstOfMonth()
{
    return MonthGrid::firstOfMonth(QDate::currentDate());
}

} // namespace

// Made once the application has set its language, for the month's names.
std::unique_ptr<QWidget> scheduleMonth(ScreenshotContext &context)
{
    // Passing a factory leaves it to the helper when the screen is constructed.
    return signedInOverHome(context, [] { return new ScheduleViewScreen; });
}

std::unique_ptr<QWidget> dayDetails(ScreenshotContext &context)
{
    ScheduleEvents events = ScheduleEvents::read(Json::Object{{"data", context.demo.schedule(12)}}, Json::Object());
    // One demo task on the 5th, whatever its own due date.
    const Json::Array &tasks = context.demo.rows(QStringLiteral("Task"));
    // Without demo tasks the page still opens; addDays(4) counts from the 1st, giving the 5th.
    if (!tasks.empty())
        events.append(firstOfMonth().addDays(4), Json::Object{{"date", ""}, {"type", "task"}, {"data", tasks.front()}});
    return shownOverHome(context, new DayDetailsScreen(firstOfMonth(), events.fromDayOnward(firstOfMonth())));
}

std::unique_ptr<QWidget> dayDetailsEmpty(ScreenshotContext &context)
{
    // The empty array leaves the page without cards on whichever day it runs.
    return shownOverHome(context, new DayDetailsScreen(QDate::currentDate(), Json::Array()));
}

std::unique_ptr<QWidget> openLinkPage(ScreenshotContext &context)
{
    return shownOverHome(context, new OpenLinkScreen(QStringLiteral("https://orvane.example/guides/safety")));
}
