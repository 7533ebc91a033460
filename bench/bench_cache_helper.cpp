// CacheHelper::getData (value copy, log line queued) against a plain hash
// lookup of the same in-memory copy.
#include "ratio_reporter.h"

#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QHash>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace {

// Queued lines are dropped, never written, after this many reads (about a
// screen build's worth: the event loop drains the queue every turn).
constexpr int batch = 256;

struct Entry {
    const char *key;
    Json::Value value;
};

// The values cover strings, a number, a boolean and an array, because the cost of copying a value
// depends on its kind.
const std::vector<Entry> &entries()
{
    static const std::vector<Entry> list{
        {"link", "https://orvane.example.com/"},
        {"token", "3|yQfO8c1sUq4mGJ0ZkYh2wRr7XbV5nT9aLp6eDi"},
        {"lang", "en"},
        {"id", 1234},
        {"rememberMe", true},
        {"roles", Json::Array{"administration"}},
    };
    return list;
}

// Filled by main before the benchmarks run and only read by them.
QHash<QString, Json::Value> &plainCopy()
{
    static QHash<QString, Json::Value> copy;
    return copy;
}

// Replacing the logger discards the old one together with its queue. The new one gets the same
// folder.
void dropQueuedLines(const QString &logFolder)
{
    AppLogger::setInstance(std::make_unique<AppLogger>(logFolder));
}

void readStore(benchmark::State &state, const QString &key, const QString &logFolder)
{
    int count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CacheHelper::getData(key));
        // After 256 reads the logger is replaced with the clock stopped, so the queue stays short
        // and neither the drop nor the new logger counts as reading time.
        if (++count == batch) {
            state.PauseTiming();
            dropQueuedLines(logFolder);
            count = 0;
            state.ResumeTiming();
        }
    }
}

void readPlain(benchmark::State &state, const QString &key)
{
    const QHash<QString, Json::Value> &copy = plainCopy();
    // value() returns a copy, as getData does, so both sides pay for copying the value and the
    // ratio shows the rest.
    for (auto _ : state)
        benchmark::DoNotOptimize(copy.value(key));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir folder;
    const QString logFolder = folder.path() + QStringLiteral("/logs");
    dropQueuedLines(logFolder);
    // The store is pointed at the temporary folder before init, so the run works on its own data.
    CacheHelper::resetForTesting(folder.path() + QStringLiteral("/store"));
    QCoro::waitFor(CacheHelper::init());

    std::vector<std::pair<std::pair<std::string, std::string>, double>> ratios;
    for (const Entry &entry : entries()) {
        const QString key = QString::fromLatin1(entry.key);
        QCoro::waitFor(CacheHelper::saveData(key, entry.value));
        // The hash takes what getData returns, not entry.value, so both sides hand out the same
        // value.
        plainCopy().insert(key, CacheHelper::getData(key));
        const std::string store = std::string("getData/") + entry.key;
        const std::string plain = std::string("hashLookup/") + entry.key;
        // The key is captured by value: this loop's variables are gone when runWithRatios runs the
        // benchmarks.
        benchmark::RegisterBenchmark(plain.c_str(), [key](benchmark::State &state) { readPlain(state, key); });
        benchmark::RegisterBenchmark(store.c_str(),
                                     [key, logFolder](benchmark::State &state) { readStore(state, key, logFolder); });
        ratios.push_back({{store, plain}, 20.0});
    }
    // Saving and reading during the setup may have queued lines, so the first benchmark starts
    // with a new logger.
    dropQueuedLines(logFolder);
    return runWithRatios(argc, argv, ratios);
}
