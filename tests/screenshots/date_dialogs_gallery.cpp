/*
 * Builds an app on the home screen and opens a date, date-range or time dialog over it for a
 * picture. Each builder makes the app first, fills an options struct, then passes it to the show
 * function with the navigator's top page, so the app has to exist before a dialog can open. The
 * range picture goes on to click two days in the calendar. The caller owns the app it gets back.
 */
#include "date_dialogs_gallery.h"

#include "modules/home/home_screen.h"
#include "platform/date_dialogs.h"
#include "platform/my_app.h"
#include "platform/navigator.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

// A fixed day, so that the pictures do not change with the date.
const QDate today(2025, 2, 11);

// The direction is set before a dialog opens. Languages other than Arabic keep the application's
// default.
std::unique_ptr<MyApp> home(ScreenshotContext &context)
{
    auto app = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        app->setLayoutDirection(Qt::RightToLeft);
    return app;
}

// Clicks a day by its position. sendEvent delivers before it returns, so presses take effect in
// call order and the event can live on the stack.
void press(CalendarView *calendar, QDate day)
{
    const QPointF at = calendar->dayRect(day).center();
    QMouseEvent event(QEvent::MouseButtonPress, at, calendar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(calendar, &event);
}

} // namespace

std::unique_ptr<QWidget> dateDialogShown(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = home(context);
    DateDialogOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = QDate(2100, 1, 1);
    options.initialDate = QDate(2025, 2, 20);
    options.today = today;
    showDateDialog(app->navigator()->top(), options);
    return app;
}

std::unique_ptr<QWidget> dateDialogWithRule(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = home(context);
    DateDialogOptions options;
    options.firstDate = today;
    options.lastDate = QDate(2100, 1, 1);
    options.initialDate = QDate(2025, 2, 12);
    options.accent = QColor(0xFFE91E63);
    options.selectable = [](QDate day) { return day.dayOfWeek() != Qt::Wednesday; };
    options.today = today;
    showDateDialog(app->navigator()->top(), options);
    return app;
}

std::unique_ptr<QWidget> dateRangeDialogShown(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = home(context);
    DateRangeDialogOptions options;
    options.firstDate = QDate(2020, 1, 1);
    options.lastDate = QDate(2030, 1, 1);
    options.today = today;
    showDateRangeDialog(app->navigator()->top(), options);
    auto *calendar = app->navigator()->top()->findChild<CalendarView *>();
    // The presses are aimed with dayRect, so the calendar gets its preferred size first instead of
    // waiting for a layout pass.
    calendar->resize(calendar->sizeHint());
    press(calendar, QDate(2025, 2, 17));
    // The second press lands before the first, 4 after 17 February, so the range is picked
    // backwards.
    press(calendar, QDate(2025, 2, 4));
    return app;
}

std::unique_ptr<QWidget> timeDialogShown(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> app = home(context);
    TimeDialogOptions options;
    options.initialTime = QTime(9, 0);
    showTimeDialog(app->navigator()->top(), options);
    return app;
}
