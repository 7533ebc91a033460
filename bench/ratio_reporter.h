#pragma once

#include "support/temporary_home.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Every benchmark runs under a temporary home, set before main starts: the
// stores it opens and the programs it starts never touch the user's folders.
inline const TemporaryHome benchmarkHome;

// Console reporter that also keeps each benchmark's figures, so a run can
// print ratios against a baseline measured in the same run. With repetitions,
// a benchmark's figures are the medians of its repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            const auto [kept, added] = _kept.try_emplace(run.run_name.str(), run, median);
            if (!added && (median || !kept->second.median))
                kept->second = {run, median};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "name / baseline = ratio (target <= limit)"; limit 0 prints no target.
    void printRatio(const std::string &name, const std::string &baseline, double limit = 0) const
    {
        if (const auto times = _pair(name, baseline))
            _print("ratio " + name + " / " + baseline, times->first / times->second, limit);
    }

    // For a benchmark that does the baseline's work and more: the added cost
    // as a ratio of the baseline, (t(name) - t(baseline)) / t(baseline).
    void printAddedCostRatio(const std::string &name, const std::string &baseline, double limit = 0) const
    {
        if (const auto times = _pair(name, baseline))
            _print("added cost (" + name + " - " + baseline + ") / " + baseline,
                   (times->first - times->second) / times->second, limit);
    }

protected:
    // The run whose figures stand for the benchmark; null when it did not run.
    const Run *kept(const std::string &name) const
    {
        const auto found = _kept.find(name);
        return found == _kept.end() ? nullptr : &found->second.run;
    }

private:
    struct Kept {
        Run run;
        bool median;
    };

    std::optional<std::pair<double, double>> _pair(const std::string &name, const std::string &baseline) const
    {
        const Run *a = kept(name);
        const Run *b = kept(baseline);
        if (!a || !b || b->GetAdjustedRealTime() <= 0)
            return std::nullopt;
        return std::pair(a->GetAdjustedRealTime(), b->GetAdjustedRealTime());
    }

    static void _print(const std::string &label, double ratio, double limit)
    {
        if (limit > 0)
            std::printf("%s = %.3f (target <= %.2f: %s)\n", label.c_str(), ratio, limit,
                        ratio <= limit ? "met" : "MISSED");
        else
            std::printf("%s = %.3f\n", label.c_str(), ratio);
    }

    std::map<std::string, Kept> _kept;
};

// Initialises the library with `defaultFlags` before the command line's own
// flags, which override them.
inline void initializeBenchmarks(int argc, char **argv, const std::vector<std::string> &defaultFlags)
{
    // The library may keep pointers into the arguments: they live on.
    static std::vector<std::string> flags;
    static std::vector<char *> arguments;
    flags = defaultFlags;
    arguments.assign(argv, argv + std::min(argc, 1));
    for (std::string &flag : flags)
        arguments.push_back(flag.data());
    arguments.insert(arguments.end(), argv + std::min(argc, 1), argv + argc);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
}

// Runs the registered benchmarks, then prints each ratio.
inline int runWithRatios(int argc, char **argv,
                         const std::vector<std::pair<std::pair<std::string, std::string>, double>> &ratios,
                         const std::vector<std::string> &defaultFlags = {})
{
    initializeBenchmarks(argc, argv, defaultFlags);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[pair, limit] : ratios)
        reporter.printRatio(pair.first, pair.second, limit);
    benchmark::Shutdown();
    return 0;
}
