// normalize of a 100-row page against parsing the same bytes.
#include "ratio_reporter.h"

#include "shared/utilities/cache_format.h"

#include <string>

namespace {

// The 100 descriptions of 700 characters make up most of the text, at least 70,000 bytes, so long
// strings weigh more here than the small numbers and flags.
std::string pageText()
{
    Json::Array rows;
    for (int i = 0; i < 100; ++i) {
        Json::Object row{
            {"id", i + 1000},
            {"subject", "Printer on the third floor is offline again, please send someone " + std::to_string(i)},
            {"status", i % 3 ? "open" : "completed"},
            {"priority", "high"},
            {"amount", 125.5 + i},
            {"customer", Json::Object{{"id", i}, {"name", "Harbor Dental Group"}, {"city", "Toronto"}}},
            {"tags", Json::Array{"onsite", "hardware", "urgent"}},
            {"description", std::string(700, 'x')},
            {"created_at", "2026-12-14 09:12:00"}};
        rows.push_back(std::move(row));
    }
    return Json::write(Json::Object{{"data", std::move(rows)}, {"last_page", 7}, {"total", 700}});
}

const std::string &page()
{
    // Built on the first call, which main makes for its size line, so no benchmark pays for
    // building the text.
    static const std::string text = pageText();
    return text;
}

void parsePage(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(page()));
    state.SetBytesProcessed(std::int64_t(state.iterations() * page().size()));
}
BENCHMARK(parsePage);

// The fetch path: a freshly parsed answer handed over to normalize.
void parseAndNormalizePage(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CacheFormat::normalize(*Json::parse(page())));
}
BENCHMARK(parseAndNormalizePage);

// A caller that keeps its value pays for the deep copy of the rows.
void normalizeKeptPage(benchmark::State &state)
{
    // Parsed once before the loop, so only normalize is timed. The value is const and is used
    // again by the next iteration, so its rows cannot be moved out.
    const Json::Value raw = *Json::parse(page());
    for (auto _ : state)
        benchmark::DoNotOptimize(CacheFormat::normalize(raw));
}
BENCHMARK(normalizeKeptPage);

} // namespace

int main(int argc, char **argv)
{
    std::printf("page size: %zu bytes\n", page().size());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both names contain the same parse, so the limit of 0.5 applies to what normalize adds to it.
    // normalizeKeptPage has no parse in its loop and is printed as a plain ratio without a limit.
    reporter.printAddedCostRatio("parseAndNormalizePage", "parsePage", 0.5);
    reporter.printRatio("normalizeKeptPage", "parsePage");
    benchmark::Shutdown();
    return 0;
}
