// The customer's invoice cards: a 20-row page added to 100 and to 1,000
// loaded invoices (sorted, the card list told, its first frame painted
// after the scroll to the new rows), the 1,000 case against the 100 case.
#include "ratio_reporter.h"

#include "modules/customer_portal/customer_invoice_view_screen.h"
#include "shared/local/app_logger.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

// Times how long a CustomerInvoiceViewScreen takes to add one more page of invoices and paint the
// result, with 100 or 1,000 invoices already loaded. Both benchmarks run appendPage, which takes
// the loaded count from the benchmark argument and feeds made-up responses straight to the screen.
// Each round first puts the list back to its starting state with the clock paused.
constexpr int pageRows = 20;
const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// Higher numbers are older: invoice 24 is dated 24 days back and was updated 24 hours ago. Due
// dates run from 30 days ahead to 14 days past, as n % 45 goes from 0 to 44. Odd invoices carry
// the total as a number, even ones as text, so both forms are read.
Json::Object invoice(int n)
{
    return Json::Object{
        {"id", Json::fromQString(QString::number(n))},
        {"invoice_id", 10000 + n},
        {"invoice_date", Json::fromQString(now.date().addDays(-n).toString(Qt::ISODate))},
        {"invoice_due_date", Json::fromQString(now.date().addDays(30 - n % 45).toString(Qt::ISODate))},
        {"invoice_total_summary", Json::Object{{"total_due_this_invoice", n % 2 ? Json::Value(12.5 * n) : "99.90"}}},
        {"updated_at", Json::fromQString(now.addSecs(-3600LL * n).toString(Qt::ISODateWithMs))},
        {"created_at", Json::fromQString(now.addSecs(-3600LL * n).toString(Qt::ISODateWithMs))}};
}

// Rows first to first + count - 1, newest first, as the server pages them.
Json::Object page(int first, int count, qint64 number)
{
    Json::Array rows;
    for (int n = first; n < first + count; ++n)
        rows.push_back(invoice(n));
    // The last page and total stay far above what is loaded, so the response says that more pages
    // follow.
    return Json::Object{{"data", std::move(rows)},
                        {"current_page", number},
                        {"last_page", 1000},
                        {"per_page", pageRows},
                        {"total", 100000}};
}

void appendPage(benchmark::State &state)
{
    const int loaded = int(state.range(0));
    CustomerInvoiceViewScreen screen(nullptr, [] { return now; });
    screen.resize(760, 900);
    screen.show();
    // The opening read finds nothing: no server.
    while (screen.busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const Json::Object first = page(1, loaded, 1);
    // Starts right after the loaded rows, so no invoice is in both responses.
    const Json::Object next = page(loaded + 1, pageRows, 2);
    QImage frame(screen.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        // Page 1 takes the list back to the loaded rows; without this each round would start 20
        // rows longer than the one before.
        screen._processInvoiceResponse(first, 1, false);
        QCoreApplication::processEvents();
        QScrollBar *bar = screen.cardList()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        state.ResumeTiming();

        screen._processInvoiceResponse(next, 2, false);
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        screen.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    // Expects 120 or 1,020 invoices after the last round, which also shows that the rounds did not
    // pile up.
    if (screen.loadedInvoices().size() != std::size_t(loaded + pageRows))
        state.SkipWithError("the page was not added");
}

void BM_AppendPageTo100(benchmark::State &state)
{
    appendPage(state);
}
BENCHMARK(BM_AppendPageTo100)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_AppendPageTo1000(benchmark::State &state)
{
    appendPage(state);
}
BENCHMARK(BM_AppendPageTo1000)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QTemporaryDir logs;
    AppLogger::setInstance(std::make_unique<AppLogger>(logs.path()));
    // The argument is part of a benchmark's name, hence the /1000 and /100 endings.
    const int result = runWithRatios(argc, argv, {{{"BM_AppendPageTo1000/1000", "BM_AppendPageTo100/100"}, 2.0}});
    // Lets go of the logger while its temporary folder still exists.
    AppLogger::setInstance(nullptr);
    return result;
}
