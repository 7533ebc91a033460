// The catalogue after 100 pages (2,000 rows): a sort by price with its
// filtering pass against std::sort of the same final prices; and a page of
// 20 cards appended to a grid of 1,000 against the same page appended to a
// grid of 20.
#include "ratio_reporter.h"

#include "modules/marketplace/market_place_view.h"
#include "modules/marketplace/product_card.h"

#include <QApplication>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

constexpr int rowCount = 2000;
constexpr int pageRows = 20;

// The values depend only on the id, so every run gets the same catalogue. For id 25 the amount is
// 925 % 900 + 10.5 = 35.50. The remainders cover 0 to 899, so prices run from 10.50 to 909.50 and
// repeat within the 2,000 rows, which gives the sort equal amounts to handle. Every seventh row
// also has a discount.
Json::Array makeRows()
{
    const char *stock[] = {"in_stock", "out_of_stock", "on_backorder"};
    const char *categories[] = {"Furniture", "Hardware", "Supplies", "IT services", "Support"};
    Json::Array rows;
    for (int id = 1; id <= rowCount; ++id) {
        Json::Object row{{"id", id},
                         {"booking_title", Json::fromQString(QStringLiteral("Catalogue item %1").arg(id))},
                         {"category", categories[id % 5]},
                         {"is_product", id % 2},
                         {"sale_amount", Json::fromQString(QString::number((id * 37) % 900 + 10.5, 'f', 2))},
                         {"discount_amount", id % 7 == 0 ? 15 : 0},
                         {"stock_status", stock[id % 3]},
                         {"available_for_booking", true},
                         {"created_at", "2026-11-02T10:00:00.000000Z"}};
        rows.push_back(std::move(row));
    }
    return rows;
}

// Built on the first call and then shared by all benchmarks. It is never deleted, so references to
// its rows stay valid until the process ends.
MarketPlaceViewModel &loadedModel()
{
    static MarketPlaceViewModel *model = [] {
        auto *loaded = new MarketPlaceViewModel;
        loaded->setRows(makeRows());
        // Far above the highest amount in the rows, 909.50, and set before the filters run, so
        // that the price limit drops no row.
        loaded->maxPrice = 1e9;
        loaded->applyFilters();
        return loaded;
    }();
    return *model;
}

// Baseline: the final prices of the same rows sorted as plain numbers.
void BM_StdSortOfFinalPrices(benchmark::State &state)
{
    std::vector<double> prices;
    // The final prices are worked out before the loop, so the baseline times only the copy and the
    // sort of plain numbers.
    for (const Json::Value &row : loadedModel().rows)
        prices.push_back(MarketPlaceViewModel::finalPrice(row.get_object()));
    for (auto _ : state) {
        // A fresh copy each time, since sorting in place would leave later iterations with input
        // that is already in order.
        std::vector<double> copy = prices;
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_StdSortOfFinalPrices)->Unit(benchmark::kMicrosecond);

void BM_FilterAndSortByPrice(benchmark::State &state)
{
    MarketPlaceViewModel &model = loadedModel();
    for (auto _ : state) {
        // Both passes are timed together, on the model the baseline took its prices from.
        model.applyFilters();
        model.applySorting(SortOption::priceLowToHigh);
        benchmark::DoNotOptimize(model.shown.data());
    }
}
BENCHMARK(BM_FilterAndSortByPrice)->Unit(benchmark::kMicrosecond);

// A shown grid of that many cards; each iteration appends one page and then,
// untimed, takes it away again.
void appendPage(benchmark::State &state, std::size_t shownBefore)
{
    // The card factory below captures this by reference, which is valid because the shared model
    // outlives the grid.
    const Json::Array &rows = loadedModel().rows;
    const Json::Object configuration;
    MarketPlaceGrid grid([&rows, &configuration](std::size_t row) -> QWidget * {
        return new ProductCard(rows[row].get_object(), configuration, {});
    });
    grid.resize(1400, 900);
    grid.show();
    // Both lists hold row indices counted up from 0. For 1,000 shown cards, before is 0 to 999 and
    // after is 0 to 1019, so they differ only by the 20 at the end. The factory indexes the rows
    // directly, so shownBefore + 20 must not exceed 2,000.
    std::vector<std::size_t> before(shownBefore);
    std::iota(before.begin(), before.end(), 0);
    std::vector<std::size_t> after(shownBefore + pageRows);
    std::iota(after.begin(), after.end(), 0);
    // The first fill and its events are finished before the loop, so only the added page is
    // measured.
    grid.showRows(before, true);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        grid.showRows(after, false);
        // Delivers the layout and other events posted by the append, so their cost is counted here
        // and not in the untimed part.
        QCoreApplication::sendPostedEvents();
        state.PauseTiming();
        // Back to the first cards, with the events handled, so that each iteration appends to a
        // grid of the same length.
        grid.showRows(before, false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_AppendPageToGridOf20(benchmark::State &state)
{
    appendPage(state, 20);
}
BENCHMARK(BM_AppendPageToGridOf20)->Unit(benchmark::kMillisecond);

void BM_AppendPageToGridOf1000(benchmark::State &state)
{
    appendPage(state, 1000);
}
BENCHMARK(BM_AppendPageToGridOf1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each pair puts the measured benchmark before its baseline. Five repetitions are run and only
    // their aggregates reported, which dampens the noise of single runs.
    return runWithRatios(argc, argv,
                         {{{"BM_FilterAndSortByPrice", "BM_StdSortOfFinalPrices"}, 3.0},
                          {{"BM_AppendPageToGridOf1000", "BM_AppendPageToGridOf20"}, 1.5}},
                         {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"});
}
