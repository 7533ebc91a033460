#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Console reporter that also keeps each benchmark's time per iteration, so a
// run can print ratios against a baseline measured in the same run. With
// repetitions, a benchmark's time is the median of its repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration && !_medians.contains(name)) {
                _times[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                _medians.insert(name);
                _times[name] = run.GetAdjustedRealTime();
            }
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

private:
    std::optional<std::pair<double, double>> _pair(const std::string &name, const std::string &baseline) const
    {
        const auto a = _times.find(name);
        const auto b = _times.find(baseline);
        if (a == _times.end() || b == _times.end() || b->second <= 0)
            return std::nullopt;
        return std::pair(a->second, b->second);
    }

    static void _print(const std::string &label, double ratio, double limit)
    {
        if (limit > 0)
            std::printf("%s = %.3f (target <= %.2f: %s)\n", label.c_str(), ratio, limit,
                        ratio <= limit ? "met" : "MISSED");
        else
            std::printf("%s = %.3f\n", label.c_str(), ratio);
    }

    std::map<std::string, double> _times;
    std::set<std::string> _medians; // benchmarks whose time is a median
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
