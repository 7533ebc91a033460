// The generic table with 1,000 rows of 8 columns: a sort by a tapped column
// and one full repaint, each against std::sort of the same strings.
#include "ratio_reporter.h"

#include "shared/components/generic_table_widget.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

namespace {

constexpr int rowCount = 1000;
constexpr int columnCount = 8;

const QStringList titles = {"Ticket", "Subject", "Customer", "Status", "Priority", "Assignee", "Created", "Due"};
const QStringList subjects = {"Printer jam on floor 2", "VPN drops every hour", "New laptop for Sam",
                              "Password reset",         "Email bounces",        "Phone line noise"};
const QStringList people = {"Harbor Dental Group", "Maple Leaf Logistics", "Greenway Property", "Northwind"};
const QStringList states = {"Open", "Pending", "In progress", "Closed"};

QList<QVariantList> makeRows()
{
    std::mt19937 random(7);
    QList<QVariantList> rows;
    for (int row = 0; row < rowCount; ++row) {
        const auto pick = [&random](const QStringList &from) { return from[int(random() % from.size())]; };
        rows.append({QString::number(random() % 100000), pick(subjects), pick(people), pick(states),
                     QString::number(random() % 5), QStringLiteral("Agent %1").arg(random() % 40),
                     QStringLiteral("2026-%1-%2").arg(random() % 12 + 1).arg(random() % 28 + 1),
                     QStringLiteral("2027-%1-%2").arg(random() % 12 + 1).arg(random() % 28 + 1)});
    }
    return rows;
}

struct Fixture {
    Fixture() : rows(makeRows())
    {
        GenericTableOptions options;
        options.badgeColumns = {3};
        table = std::make_unique<GenericTableWidget>(titles, std::nullopt, rows, options);
        table->resize(1280, 800);
        table->show();
        QCoreApplication::processEvents();
    }

    // A tap on the column's title, as the user makes it.
    void tapTitle(int column)
    {
        const QRect cell = table->headerCellRect(column);
        QWidget *header = table->childAt(cell.center());
        const QPointF at = header->mapFrom(table.get(), cell.center());
        const QPointF global = header->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(header, &press);
        QCoreApplication::sendEvent(header, &release);
    }

    QList<QVariantList> rows;
    std::unique_ptr<GenericTableWidget> table;
};

// Made in main, after the application and before the benchmarks run.
std::unique_ptr<Fixture> current;

Fixture &fixture()
{
    return *current;
}

// Baseline: the strings of one column, in their shown order, sorted with std::sort.
void BM_StdSortStrings(benchmark::State &state)
{
    std::vector<std::vector<QString>> columns(columnCount);
    for (const QVariantList &row : fixture().rows) {
        for (int column = 0; column < columnCount; ++column)
            columns[std::size_t(column)].push_back(row[column].toString());
    }
    int column = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> strings = columns[std::size_t(column)];
        state.ResumeTiming();
        std::sort(strings.begin(), strings.end());
        benchmark::DoNotOptimize(strings.data());
        column = (column + 1) % columnCount;
    }
}
BENCHMARK(BM_StdSortStrings);

// Each tap sorts by the next column, so every sort starts from another column's order.
void BM_TableSort(benchmark::State &state)
{
    Fixture &bench = fixture();
    int column = 0;
    for (auto _ : state) {
        bench.tapTitle(column);
        column = (column + 1) % columnCount;
    }
}
BENCHMARK(BM_TableSort);

// One full repaint of the 1280 x 800 table: box, header, the rows in view.
void BM_TableRepaint(benchmark::State &state)
{
    Fixture &bench = fixture();
    QImage frame(bench.table->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        bench.table->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_TableRepaint);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    current = std::make_unique<Fixture>();
    const int result = runWithRatios(
        argc, argv, {{{"BM_TableSort", "BM_StdSortStrings"}, 3.0}, {{"BM_TableRepaint", "BM_StdSortStrings"}, 0}});
    // The repaint against one 60 Hz frame, measured on its own.
    QImage frame(fixture().table->size(), QImage::Format_ARGB32_Premultiplied);
    constexpr int repaints = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repaints; ++i)
        fixture().table->render(&frame);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / repaints;
    std::printf("full repaint = %.3f ms (target < 16.67 ms, one 60 Hz frame: %s)\n", ms,
                ms < 1000.0 / 60 ? "met" : "MISSED");
    current.reset();
    return result;
}
