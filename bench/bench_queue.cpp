// QueueSystem::add with 10 and with 10,000 items stored: the duplicate test
// must not grow with the outbox. An add completes once its item is on disk,
// so the baseline is one write and fdatasync of an item's size on the same disk.
#include "ratio_reporter.h"

#include "shared/local/box_database.h"
#include "shared/local/log_sink.h"
#include "shared/local/manager_queue.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <QCoroTask>

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A typical edit form body: only "status" and "note" differ from the loaded record.
QueueRequest editRequest(qint64 serial)
{
    Json::Object body{{"subject", "Printer on the third floor is offline"},
                      {"status", "open"},
                      {"priority", "high"},
                      {"note", "Call back before noon, ref " + std::to_string(serial)},
                      {"tags", Json::Array{"onsite", "hardware"}}};
    Json::Object loaded = body;
    loaded["status"] = "new";
    loaded["note"] = "";
    loaded["id"] = serial;
    return QueueRequest{"Ticket", std::move(body), false, serial, std::move(loaded)};
}

QCoro::Task<> fill(qint64 count)
{
    for (qint64 serial = 0; serial < count; ++serial)
        co_await QueueSystem::add(editRequest(serial));
}

// Deletes, through the outbox so that it stays in step, every item not in known.
void removeAdded(const Box &box, const QSet<QString> &known)
{
    for (const BoxKey &key : box.keys()) {
        if (!known.contains(key.text()))
            QCoro::waitFor(QueueSystem::deleteItem(key.text()));
    }
}

// The items added are removed after every batch (untimed): the stored count
// stays between the argument and the argument plus the batch.
constexpr int batch = 64;

void add(benchmark::State &state)
{
    QTemporaryDir folder;
    BoxDatabase::shared().setFolder(folder.path());
    QCoro::waitFor(QueueSystem::resetForTesting());
    const qint64 stored = state.range(0);
    QCoro::waitFor(QueueSystem::clearDone()); // the outbox opens its box

    // The box handle the outbox holds, to find the keys of the new items.
    Result<Box> box = Error{};
    QCoro::waitFor([&]() -> QCoro::Task<> { box = co_await BoxDatabase::shared().openBox("queue_system"); }());
    if (!box) {
        state.SkipWithError(qPrintable(box.error()));
        return;
    }
    // The untimed setup does not wait for the disk.
    box.value().setDurable(false);
    QCoro::waitFor(fill(stored));
    box.value().setDurable(true);
    QSet<QString> known;
    for (const BoxKey &key : box.value().keys())
        known.insert(key.text());

    qint64 serial = stored;
    int sinceRemoval = 0;
    for (auto _ : state) {
        const Status added = QCoro::waitFor(QueueSystem::add(editRequest(serial++)));
        if (!added) {
            state.SkipWithError(qPrintable(added.error()));
            break;
        }
        if (++sinceRemoval == batch) {
            state.PauseTiming();
            box.value().setDurable(false);
            removeAdded(box.value(), known);
            box.value().setDurable(true);
            sinceRemoval = 0;
            state.ResumeTiming();
        }
    }
    QCoro::waitFor(QueueSystem::clearAll());
}
BENCHMARK(add)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One appended item-sized frame and fdatasync, as a durable add costs at the least.
void writeAndSync(benchmark::State &state)
{
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath("frames"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const std::string frame(420, 'x');
    off_t at = 0;
    for (auto _ : state) {
        if (::pwrite(fd, frame.data(), frame.size(), at) != ssize_t(frame.size()) || ::fdatasync(fd) != 0) {
            state.SkipWithError("write failed");
            break;
        }
        at += off_t(frame.size());
    }
    ::close(fd);
}
BENCHMARK(writeAndSync)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LogSink::setHandler([](const QString &, const QString &) {});
    return runWithRatios(argc, argv, {{{"add/10000", "add/10"}, 2.0}, {{"add/10", "writeAndSync"}, 0}});
}
