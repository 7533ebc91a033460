// The box database against the raw file operations underneath it:
// - opening a 20 MB box of cached pages / reading the same file in one call;
// - put of one 100 KB page / one raw append of the same number of bytes,
//   with the encoding of that page alone, the part of a put above the append;
// - compaction of a 20 MB box with half its frames obsolete / copying the file.
#include "ratio_reporter.h"

#include "shared/local/box_database.h"
#include "shared/local/box_frame.h"
#include "shared/utilities/cache_format.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

constexpr int pagesIn20MB = 200;

Json::Value pageJson(int number)
{
    Json::Array rows;
    for (int i = 0; i < 100; ++i) {
        rows.push_back(Json::Object{
            {"id", number * 100 + i},
            {"subject", "Printer on the third floor is offline again, please send someone " + std::to_string(i)},
            {"status", i % 3 ? "open" : "completed"},
            {"priority", "high"},
            {"amount", 125.5 + i},
            {"customer", Json::Object{{"id", i}, {"name", "Harbor Dental Group"}, {"city", "Toronto"}}},
            {"tags", Json::Array{"onsite", "hardware", "urgent"}},
            {"description", std::string(700, 'x')},
            {"created_at", "2026-12-14 09:12:00"}});
    }
    return CacheFormat::normalize(Json::Object{{"data", std::move(rows)}, {"last_page", 7}, {"total", 700}}).value();
}

const BoxValue &page()
{
    static const BoxValue value = BoxValue::fromJson(pageJson(1));
    return value;
}

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Runs the task to its end. A write that completes at once returns without
// touching the event loop, as it does for a caller that co_awaits it.
template <typename T> T wait(QCoro::Task<T> &&task)
{
    std::optional<T> out;
    const QCoro::Task<void> running = [](QCoro::Task<T> t, std::optional<T> *o) -> QCoro::Task<void> {
        o->emplace(co_await t);
    }(std::move(task), &out);
    while (!out)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::move(*out);
}

// A data file of frames written straight through the encoder: pages under
// keys 0..live-1, then `obsolete` more frames that replace the first ones.
QString writeBoxFile(const QString &name, int live, int obsolete)
{
    BoxFrame::Encoder encoder;
    for (int i = 0; i < live + obsolete; ++i) {
        const BoxValue value = BoxValue::fromJson(pageJson(i));
        encoder.add(BoxKey(QStringLiteral("TicketF0P%1").arg(i % live)), &value);
    }
    const QString path = scratch().filePath(name + QStringLiteral(".hive"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(encoder.take());
    return path;
}

QByteArray readInOneCall(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QByteArray bytes(QFileInfo(path).size(), Qt::Uninitialized);
    const ssize_t n = ::read(fd, bytes.data(), std::size_t(bytes.size()));
    ::close(fd);
    bytes.resize(n < 0 ? 0 : n);
    return bytes;
}

void readFile20MB(benchmark::State &state)
{
    static const QString path = writeBoxFile(QStringLiteral("open"), pagesIn20MB, 0);
    // Warm: the first touch of fresh memory is paid once per process, not per read.
    benchmark::DoNotOptimize(readInOneCall(path));
    for (auto _ : state)
        benchmark::DoNotOptimize(readInOneCall(path));
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(readFile20MB)->Unit(benchmark::kMillisecond);

void openBox20MB(benchmark::State &state)
{
    static const QString path = writeBoxFile(QStringLiteral("open"), pagesIn20MB, 0);
    BoxDatabase database(scratch().path());
    QCoro::waitFor(wait(database.openBox(QStringLiteral("open"))).value().close());
    for (auto _ : state) {
        Result<Box> box = wait(database.openBox(QStringLiteral("open")));
        if (!box || box.value().size() != pagesIn20MB) {
            state.SkipWithError("opening failed");
            break;
        }
        QCoro::waitFor(box.value().close());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(openBox20MB)->Unit(benchmark::kMillisecond);

// Pages are fetched again and overwrite their keys. Both sides start again
// from a short file every so many writes, before the box would compact.
constexpr int pageKeys = 5;
constexpr int writesPerFile = 60;

QString pageKey(int number)
{
    return QStringLiteral("TicketF0P%1").arg(number % pageKeys);
}

qint64 pageFrameSize()
{
    BoxFrame::Encoder encoder;
    encoder.add(BoxKey(pageKey(0)), &page());
    return encoder.size();
}

void rawAppend100KB(benchmark::State &state)
{
    const QByteArray bytes(pageFrameSize(), 'p');
    const QByteArray path = QFile::encodeName(scratch().filePath(QStringLiteral("raw.bin")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    int written = 0;
    for (auto _ : state) {
        if (::write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size())
            state.SkipWithError("write failed");
        if (++written % writesPerFile == 0) {
            state.PauseTiming();
            (void)::ftruncate(fd, 0);
            state.ResumeTiming();
        }
    }
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(rawAppend100KB)->Unit(benchmark::kMicrosecond);

// Encoding into a fresh buffer, as a put does.
void encodePage100KB(benchmark::State &state)
{
    const qint64 size = pageFrameSize();
    for (auto _ : state) {
        BoxFrame::Encoder encoder(QByteArray(size + 64, Qt::Uninitialized));
        benchmark::DoNotOptimize(encoder.add(BoxKey(pageKey(1)), &page()));
    }
}
BENCHMARK(encodePage100KB)->Unit(benchmark::kMicrosecond);

void putPage100KB(benchmark::State &state)
{
    BoxDatabase database(scratch().path());
    Box box = wait(database.openBox(QStringLiteral("put"))).value();
    const auto refill = [&] {
        (void)wait(box.clear());
        for (int i = 0; i < pageKeys; ++i)
            (void)wait(box.put(pageKey(i), page()));
    };
    refill();
    int written = 0;
    for (auto _ : state) {
        if (!wait(box.put(pageKey(written), page())) || box.obsoleteFrames() == 0)
            state.SkipWithError("put failed");
        if (++written % writesPerFile == 0) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(state.iterations() * pageFrameSize());
    QCoro::waitFor(box.close());
}
BENCHMARK(putPage100KB)->Unit(benchmark::kMicrosecond);

void copyFile20MB(benchmark::State &state)
{
    static const QString path = writeBoxFile(QStringLiteral("half"), pagesIn20MB / 2, pagesIn20MB / 2);
    const QByteArray target = QFile::encodeName(scratch().filePath(QStringLiteral("copy.bin")));
    QByteArray buffer(64000, Qt::Uninitialized);
    benchmark::DoNotOptimize(readInOneCall(path));
    for (auto _ : state) {
        const int from = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        const int to = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ssize_t n;
        while ((n = ::read(from, buffer.data(), std::size_t(buffer.size()))) > 0)
            (void)::write(to, buffer.constData(), std::size_t(n));
        ::fsync(to);
        ::close(to);
        ::close(from);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(copyFile20MB)->Unit(benchmark::kMillisecond);

void compact20MB(benchmark::State &state)
{
    static const QString source = writeBoxFile(QStringLiteral("half"), pagesIn20MB / 2, pagesIn20MB / 2);
    const QString path = scratch().filePath(QStringLiteral("compact.hive"));
    BoxDatabase database(scratch().path());
    benchmark::DoNotOptimize(readInOneCall(source));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        QFile::copy(source, path);
        Box box = wait(database.openBox(QStringLiteral("compact"))).value();
        state.ResumeTiming();
        // The deletion makes the 101st obsolete frame; the write waits for the compaction.
        if (!wait(box.deleteAll({QStringLiteral("TicketF0P0")})) || box.obsoleteFrames() != 0)
            state.SkipWithError("compaction did not run");
        state.PauseTiming();
        QCoro::waitFor(box.close());
        state.ResumeTiming();
    }
}
BENCHMARK(compact20MB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("page frame: %lld bytes\n", static_cast<long long>(pageFrameSize()));
    // The machine's speed drifts between benchmarks: repetitions run in a
    // random order and each time is their median.
    return runWithRatios(argc, argv,
                         {{{"openBox20MB", "readFile20MB"}, 3.0},
                          {{"putPage100KB", "rawAppend100KB"}, 2.0},
                          {{"encodePage100KB", "rawAppend100KB"}, 0},
                          {{"compact20MB", "copyFile20MB"}, 0}},
                         {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                          "--benchmark_report_aggregates_only=true"});
}
