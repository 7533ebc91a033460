// What the upload benchmarks share: the resident set sampled during one
// upload, a reporter of growth ratios, and the stand-in backend in its own process.
#pragma once

#include "ratio_reporter.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>

// The resident set now, from /proc; 0 when it cannot be read.
inline double residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// Runs one upload to its end while sampling the resident set; the growth over the start, in KiB.
inline double sampledGrowth(const std::function<void(std::function<void()> done)> &start)
{
    const double before = residentKiB();
    double peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentKiB()); });
    sampler.start(5);
    QEventLoop loop;
    start([&] { loop.quit(); });
    loop.exec();
    peak = std::max(peak, residentKiB());
    return peak - before;
}

inline void reportGrowth(benchmark::State &state, double growthKiB, qint64 bytes)
{
    state.counters["rss_growth_kib"] = benchmark::Counter(growthKiB, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Prints ratios of the resident growth that reportGrowth recorded.
class GrowthReporter : public RatioReporter {
public:
    // The resident memory growth of one benchmark against the baseline's.
    void printGrowthRatio(const std::string &name, const std::string &baseline, double limit) const
    {
        const std::optional<double> growth = this->growth(name);
        const std::optional<double> base = this->growth(baseline);
        if (!growth || !base)
            return;
        // A baseline that grows by less than one page counts as one page.
        const double ratio = *growth / std::max(*base, 4.0);
        std::printf("resident growth %s / %s = %.3f (%.0f KiB / %.0f KiB; target <= %.2f: %s)\n", name.c_str(),
                    baseline.c_str(), ratio, *growth, *base, limit, ratio <= limit ? "met" : "MISSED");
    }

protected:
    std::optional<double> growth(const std::string &name) const
    {
        const Run *run = kept(name);
        if (!run)
            return std::nullopt;
        const auto found = run->counters.find("rss_growth_kib");
        return found == run->counters.end() ? std::nullopt : std::optional<double>(found->second.value);
    }
};

// Starts the stand-in backend at the path, its chat and SIP servers included,
// on free ports, so it runs beside a demo; its base address
// ("http://127.0.0.1:<port>/"), or empty when it did not start.
inline QString startStandInBackend(QProcess &backend, const QString &path)
{
    backend.start(path, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--chat-port"),
                         QStringLiteral("0"), QStringLiteral("--sip-port"), QStringLiteral("0")});
    QByteArray output;
    while (!output.contains("listening on ") || !output.contains('\n')) {
        if (!backend.waitForReadyRead(10000))
            return {};
        output += backend.readAllStandardOutput();
    }
    const qsizetype at = output.indexOf("listening on ") + 13;
    return QString::fromUtf8(output.mid(at, output.indexOf('\n', at) - at).trimmed());
}
