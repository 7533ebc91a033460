// One month of the month calendar with four markers on every day, painted
// and paged through twelve months, against a plain QCalendarWidget of the
// same size painting and paging the same months, in the same run.
#include "ratio_reporter.h"

#include "widgets/calendar/month_calendar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEventLoop>
#include <QTimer>

namespace {

const QSize calendarSize(600, 420);
// Twelve steps from January 2025 end in January 2026, well inside the 2020 to 2030 range of both
// calendars, so paging never stops at a limit.
const QDate start(2025, 1, 15);
constexpr int months = 12;

// Runs a real event loop for that many milliseconds, so timers and posted events are handled, not
// just those already waiting.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_PlainCalendarWidget(benchmark::State &state)
{
    QCalendarWidget calendar;
    calendar.setDateRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
    calendar.setSelectedDate(start);
    calendar.resize(calendarSize);
    calendar.show();
    // Lets the first show and layout finish before the timing starts.
    settle(50);
    for (auto _ : state) {
        // Returns to the first month, so every iteration paints the same 13 pages: this one and
        // the twelve that follow.
        calendar.setCurrentPage(start.year(), start.month());
        // repaint draws at once. update would only post a request, and several of those could
        // merge into one paint.
        calendar.repaint();
        for (int i = 0; i < months; ++i) {
            calendar.showNextMonth();
            calendar.repaint();
        }
    }
}
BENCHMARK(BM_PlainCalendarWidget)->Unit(benchmark::kMicrosecond);

void BM_MonthCalendarWithMarkers(benchmark::State &state)
{
    MonthCalendar calendar(QDate(2020, 1, 1), QDate(2030, 1, 1), start);
    // Every day gets the same three colours and the flag, so each cell carries the full load of
    // markers whatever month is shown.
    calendar.setMarkerSource([](QDate) {
        return DayMarkers{{QColor(0xFFFDE3B5), QColor(0xFF6758EA), QColor(0xFFDC2626)}, true};
    });
    calendar.resize(calendarSize);
    calendar.show();
    settle(50);
    for (auto _ : state) {
        // Plays the part of setCurrentPage in the baseline: it brings the calendar back to the
        // start month before paging.
        calendar.setFocusedDay(start);
        calendar.repaint();
        for (int i = 0; i < months; ++i) {
            calendar.showNextMonth();
            calendar.repaint();
        }
    }
}
BENCHMARK(BM_MonthCalendarWithMarkers)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runWithRatios(
        argc, argv, {{{"BM_MonthCalendarWithMarkers", "BM_PlainCalendarWidget"}, 2.0}},
        {"--benchmark_repetitions=5", "--benchmark_min_time=1", "--benchmark_report_aggregates_only=true"});
}
