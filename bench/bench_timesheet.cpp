// The timesheet calendar: building the day map of a 90-day assignment text
// of 40 employees a day, against a Boost.JSON parse of the same text; and a
// month painted with 40 dots on every day, against the same month without
// dots, in the same run.
#include "ratio_reporter.h"

#include "modules/employees/timesheet_records.h"
#include "widgets/calendar/month_calendar.h"

#include <boost/json.hpp>

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>

namespace {

const QDate start(2025, 3, 1);

std::string assignmentText()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    boost::json::object days;
    for (int d = 0; d < 90; ++d) {
        boost::json::array entries;
        for (int e = 0; e < 40; ++e)
            entries.push_back(boost::json::object{
                {"employee_id", 100 + e}, {"start_time", "08:00"}, {"end_time", "16:30"}, {"isOverload", e == 7}});
        days[english.toString(start.addDays(d), QStringLiteral("ddd MMM dd yyyy")).toStdString()] = std::move(entries);
    }
    return boost::json::serialize(days);
}

const std::string &text()
{
    static const std::string made = assignmentText();
    return made;
}

void BM_BoostJsonParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(boost::json::parse(text()));
}
BENCHMARK(BM_BoostJsonParse)->Unit(benchmark::kMicrosecond);

void BM_TimesheetDayMap(benchmark::State &state)
{
    for (auto _ : state) {
        Timesheet::Assignments read = Timesheet::readAssignments(text());
        benchmark::DoNotOptimize(read.days);
    }
}
BENCHMARK(BM_TimesheetDayMap)->Unit(benchmark::kMicrosecond);

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void paintMonth(benchmark::State &state, int dots)
{
    MonthCalendar calendar(start, start.addDays(89), start);
    calendar.setOutsideDays(MonthCalendar::OutsideDays::Hidden);
    DayMarkers markers;
    markers.size = 8;
    markers.gap = 3;
    for (int i = 0; i < dots; ++i)
        markers.dots.append(QColor::fromHsv((i * 37) % 360, 200, 220));
    calendar.setMarkerSource([markers](QDate) { return markers; });
    calendar.resize(1280, 420);
    calendar.show();
    settle(50);
    // Rendered into a picture: every cell and dot is drawn each time.
    for (auto _ : state)
        benchmark::DoNotOptimize(calendar.grab());
}

void BM_MonthWithoutDots(benchmark::State &state)
{
    paintMonth(state, 0);
}
BENCHMARK(BM_MonthWithoutDots)->Unit(benchmark::kMicrosecond);

void BM_MonthWithFortyDots(benchmark::State &state)
{
    paintMonth(state, 40);
}
BENCHMARK(BM_MonthWithFortyDots)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runWithRatios(
        argc, argv,
        {{{"BM_TimesheetDayMap", "BM_BoostJsonParse"}, 2.0}, {{"BM_MonthWithFortyDots", "BM_MonthWithoutDots"}, 2.0}},
        {"--benchmark_repetitions=5", "--benchmark_min_time=1", "--benchmark_report_aggregates_only=true"});
}
