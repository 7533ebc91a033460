// Cold start of the application to its first painted sign-in screen, and its
// peak resident memory there, each against a minimal Qt Widgets program that
// paints one window and against the least a sign-in program needs, measured
// in the same run. Every iteration starts a fresh process offscreen with an
// empty home folder; the start with a stored token finds a signed-in staff
// user's store there and paints the home screen with its dashboard cards.
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Launch {
    double seconds = 0;
    double peakKiB = 0;
    double cpuMs = 0;
};

// The peak resident set so far, from /proc; 0 when it cannot be read.
double peakResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// The settings store of a staff user who may see tickets and tasks.
const QByteArray signedInStore = R"({"orvane.lang":"en","orvane.token":"bench-token","orvane.name":"Bench User",)"
                                 R"("orvane.permissions":"[8010,28010]","orvane.roles_name":"[\"Staff\"]"})";

// The processor time of the process's threads so far, in ms, from /proc
// (threads already ended are not counted); 0 when it cannot be read. On a
// busy machine it drifts less than the time on the clock.
double cpuMilliseconds(qint64 pid)
{
    double nanoseconds = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            nanoseconds += schedstat.readAll().split(' ').value(0).toDouble();
    }
    return nanoseconds / 1e6;
}

// Starts the program and waits for the line it prints on its first paint;
// `store`, when given, is the application's settings store at the start.
std::optional<Launch> launch(const QString &program, const QStringList &arguments, const QByteArray &ready,
                             const QByteArray &store = {})
{
    QTemporaryDir home;
    if (!store.isEmpty()) {
        const QString folder = home.path() + QStringLiteral("/.local/share/Orvane/Orvane");
        QFile file(folder + QStringLiteral("/settings.json"));
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(store) != store.size())
            return std::nullopt;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);

    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    QByteArray output;
    while (!output.contains(ready)) {
        if (!process.waitForReadyRead(30000))
            return std::nullopt;
        output += process.readAll();
    }
    Launch result{double(clock.nsecsElapsed()) / 1e9, peakResidentKiB(process.processId()),
                  cpuMilliseconds(process.processId())};
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return result;
}

void runLaunches(benchmark::State &state, const QString &program, const QStringList &arguments, const QByteArray &ready,
                 const QByteArray &store = {})
{
    double peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        const std::optional<Launch> run = launch(program, arguments, ready, store);
        if (!run) {
            state.SkipWithError("the program did not paint its first screen");
            return;
        }
        state.SetIterationTime(run->seconds);
        peak += run->peakKiB;
        cpu += run->cpuMs;
    }
    state.counters["peak_rss_kib"] = peak / double(state.iterations());
    state.counters["cpu_ms"] = cpu / double(state.iterations());
}

void BM_MinimalWidgetsProgram(benchmark::State &state)
{
    runLaunches(state, QStringLiteral(MINIMAL_APP_PATH), {}, "started");
}

// For reference: the same program drawing one line of text.
void BM_MinimalProgramDrawingText(benchmark::State &state)
{
    runLaunches(state, QStringLiteral(MINIMAL_APP_PATH), {QStringLiteral("--text")}, "started");
}

// For reference: what the stack needs before any sign-in screen can show.
void BM_LeastSignInProgram(benchmark::State &state)
{
    runLaunches(state, QStringLiteral(LEAST_SIGN_IN_APP_PATH), {}, "started");
}

void BM_ColdStartToSignIn(benchmark::State &state)
{
    runLaunches(state, QStringLiteral(ORVANE_APP_PATH), {}, "Orvane started");
}

// A start with a stored token, to the painted home screen: what the sign-in
// start no longer loads shows here.
void BM_StoredTokenToHome(benchmark::State &state)
{
    runLaunches(state, QStringLiteral(ORVANE_APP_PATH), {}, "Orvane started", signedInStore);
}

BENCHMARK(BM_MinimalWidgetsProgram)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinimalProgramDrawingText)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeastSignInProgram)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartToSignIn)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredTokenToHome)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Prints peak memory and processor time ratios besides the time ratios.
class StartupReporter : public RatioReporter {
public:
    // Prints the peak memory ratio; limit 0 prints no target.
    void printMemoryRatio(const std::string &name, const std::string &baseline, double limit = 0) const
    {
        _printCounterRatio("peak memory", "peak_rss_kib", "KiB", name, baseline, limit);
    }

    // Prints the ratio of the processor time to the first paint.
    void printCpuRatio(const std::string &name, const std::string &baseline) const
    {
        _printCounterRatio("processor time", "cpu_ms", "ms", name, baseline, 0);
    }

private:
    void _printCounterRatio(const char *what, const char *counter, const char *unit, const std::string &name,
                            const std::string &baseline, double limit) const
    {
        const std::optional<double> a = _counter(name, counter);
        const std::optional<double> b = _counter(baseline, counter);
        if (!a || !b || *b <= 0)
            return;
        const double ratio = *a / *b;
        std::printf("%s ratio %s / %s = %.3f (%.0f %s / %.0f %s", what, name.c_str(), baseline.c_str(), ratio, *a, unit,
                    *b, unit);
        if (limit > 0)
            std::printf("; target <= %.2f: %s", limit, ratio <= limit ? "met" : "MISSED");
        std::printf(")\n");
    }

    std::optional<double> _counter(const std::string &name, const char *counter) const
    {
        const Run *run = kept(name);
        if (!run)
            return std::nullopt;
        const auto found = run->counters.find(counter);
        return found == run->counters.end() ? std::nullopt : std::optional(found->second.value);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The machine's speed drifts: three repetitions of each program, in a
    // random order, and each figure is their median.
    initializeBenchmarks(argc, argv,
                         {"--benchmark_repetitions=3", "--benchmark_enable_random_interleaving=true",
                          "--benchmark_report_aggregates_only=true"});
    StartupReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string started = "BM_ColdStartToSignIn/iterations:10/manual_time";
    const std::string baseline = "BM_MinimalWidgetsProgram/iterations:10/manual_time";
    const std::string text = "BM_MinimalProgramDrawingText/iterations:10/manual_time";
    reporter.printRatio(started, baseline, 1.5);
    reporter.printMemoryRatio(started, baseline, 1.5);
    reporter.printRatio(text, baseline);
    reporter.printMemoryRatio(text, baseline);
    const std::string least = "BM_LeastSignInProgram/iterations:10/manual_time";
    reporter.printRatio(least, baseline);
    reporter.printMemoryRatio(least, baseline);
    reporter.printRatio(started, least, 1.25);
    reporter.printMemoryRatio(started, least, 1.12);
    reporter.printCpuRatio(started, least);
    reporter.printCpuRatio(started, baseline);
    const std::string home = "BM_StoredTokenToHome/iterations:10/manual_time";
    reporter.printRatio(home, least);
    reporter.printMemoryRatio(home, least);
    reporter.printCpuRatio(home, least);
    benchmark::Shutdown();
    return 0;
}
