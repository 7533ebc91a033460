// A 100 MB document through the new-ticket form's upload sequence to the
// stand-in backend in its own process, against the same request bytes
// written to the same server over a plain loopback socket, in the same run;
// and the client's resident memory growth of the 100 MB upload against that
// of a 10 MB one, which stays flat when the file is streamed.
#include "upload_bench_support.h"

#include "modules/tickets/ticket_upload_step.h"
#include "shared/local/log_sink.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <QCoroTask>

#include <cstdio>
#include <memory>

namespace {

// Shifting by 20 gives binary megabytes: 100 << 20 is 104,857,600 bytes. Both sizes are whole
// multiples of the 1 MB block in writeFile, so each file comes out at exactly this length, which
// the hand-written Content-Length below relies on.
constexpr qint64 largeSize = qint64(100) << 20;
constexpr qint64 smallSize = qint64(10) << 20;

// Members are destroyed in reverse order, so the backend's process object goes before the folder
// and the files in it.
struct Setup {
    QTemporaryDir folder;
    QString large;
    QString small;
    QProcess backend;
    QString apiAddress;
    quint16 port = 0;
};

// A registered benchmark receives only its state, so the paths and the port reach it through this
// pointer. It points at a local of main, set before any benchmark runs.
Setup *setup = nullptr;

// Writes whole blocks until the size is reached, so a size that is not a multiple of 1 MB is
// rounded up: 1.5 MB would give a 2 MB file.
bool writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    const QByteArray block(1 << 20, 'd');
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (qint64 written = 0; written < size; written += block.size()) {
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

void formSequence(benchmark::State &state, const QString &path, qint64 size)
{
    double growth = 0;
    for (auto _ : state) {
        // The work passed in only starts the upload and returns at the coroutine's first
        // suspension; calling done is what marks its end.
        growth += sampledGrowth([&](std::function<void()> done) {
            // The lambda captures nothing and takes its values as parameters, because parameters
            // are kept in the coroutine's frame while captures would die with the temporary lambda
            // at the first suspension. The state stays a reference, as it outlives the upload.
            [](std::function<void()> finished, benchmark::State &state, QString path) -> QCoro::Task<> {
                QList<TicketUpload> uploads{TicketUpload{AttachmentKind::Document, 1, path}};
                const QList<TicketUploadResult> results = co_await TicketUploadStep::run(
                    setup->apiAddress, QStringLiteral("bench-token"), std::move(uploads));
                // The size is tested first, so front() is never called on an empty list. A refused
                // upload still goes on to finished(), without which its end would never be
                // signalled.
                if (results.size() != 1 || !results.front().stored)
                    state.SkipWithError("the document was not accepted");
                finished();
            }(done, state, path);
        });
    }
    reportGrowth(state, growth, size);
}

void BM_FormUpload100MB(benchmark::State &state)
{
    formSequence(state, setup->large, largeSize);
}

// The memory baseline for the 100 MB run: a client that held the whole file would grow about ten
// times as much there as here.
void BM_FormUpload10MB(benchmark::State &state)
{
    formSequence(state, setup->small, smallSize);
}

// The same multipart request written by hand to a socket, the file in 1 MB
// pieces as the socket takes them, then the answer read to its end.
void BM_PlainSocket100MB(benchmark::State &state)
{
    const QByteArray boundary = "plain-socket-boundary";
    // The part's opening goes out with the request headers and the closing boundary follows the
    // file. The file holds nothing but the letter d, so the boundary cannot occur inside it.
    const QByteArray head = "--" + boundary +
                            "\r\nContent-Type: application/octet-stream\r\n"
                            "Content-Disposition: form-data; name=\"file\"; filename=\"large.pdf\"\r\n\r\n";
    const QByteArray tail = "\r\n--" + boundary + "--\r\n";
    // Content-Length counts the body alone: the part's head, the file and the 29-byte tail, not
    // the request line or headers. A wrong sum would leave the server waiting or cut the body
    // short.
    const QByteArray request = "POST /api/upload-file HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Authorization: Bearer bench-token\r\n"
                               "Content-Type: multipart/form-data; boundary=" +
                               boundary +
                               "\r\nContent-Length: " + QByteArray::number(head.size() + largeSize + tail.size()) +
                               "\r\n\r\n" + head;
    double growth = 0;
    for (auto _ : state) {
        growth += sampledGrowth([&](std::function<void()> done) {
            // Shared pointers, because this function returns right after connectToHost while the
            // handlers below go on using all three.
            auto socket = std::make_shared<QTcpSocket>();
            auto file = std::make_shared<QFile>(setup->large);
            auto answer = std::make_shared<QByteArray>();
            file->open(QIODevice::ReadOnly);
            // Adds one piece per call unless more than 4 MB is still queued, so the queue peaks
            // near 5 MB rather than growing towards the file's size. The closed file marks that
            // everything was handed over, so later bytesWritten signals do not send the tail
            // twice.
            const auto feed = [socket, file, tail] {
                if (socket->bytesToWrite() > (4 << 20) || !file->isOpen())
                    return;
                const QByteArray piece = file->read(1 << 20);
                socket->write(piece);
                if (file->atEnd()) {
                    socket->write(tail);
                    file->close();
                }
            };
            QObject::connect(socket.get(), &QTcpSocket::connected, [socket, request, feed] {
                socket->write(request);
                feed();
            });
            QObject::connect(socket.get(), &QTcpSocket::bytesWritten, feed);
            // The answer can arrive in several parts, so each signal appends what came and looks
            // again from the start.
            QObject::connect(socket.get(), &QTcpSocket::readyRead, [socket, answer, done, &state] {
                answer->append(socket->readAll());
                const qsizetype end = answer->indexOf("\r\n\r\n");
                const qsizetype length = answer->indexOf("Content-Length: ");
                if (end < 0 || length < 0)
                    return;
                // 16 is the length of "Content-Length: ". With the header at 40 and its line
                // ending at 58, the number starts at 56 and has 58 - 40 - 16 = 2 digits.
                const qint64 size =
                    answer->mid(length + 16, answer->indexOf("\r\n", length) - length - 16).toLongLong();
                // The 4 is the blank line's own length: with end at 120 and a body of 27 bytes,
                // the answer is complete at 151.
                if (answer->size() < end + 4 + size)
                    return;
                if (!answer->startsWith("HTTP/1.1 200"))
                    state.SkipWithError("the plain request was not accepted");
                // The handlers own the socket they are connected to, a cycle that would keep
                // socket, file and answer alive after the iteration. Dropping the connections
                // breaks it, and doing so before abort keeps the handlers from reacting to the
                // close.
                socket->disconnect();
                socket->abort();
                done();
            });
            socket->connectToHost(QStringLiteral("127.0.0.1"), setup->port);
        });
    }
    reportGrowth(state, growth, largeSize);
}

// The fixed iteration count becomes part of the reported name, so main's lookup strings must
// change with it. Real time is used because much of the work is waiting for another process, which
// CPU time would not show.
BENCHMARK(BM_PlainSocket100MB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormUpload100MB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormUpload10MB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.debug=false"));
    LogSink::setHandler({});
    Setup shared;
    setup = &shared;
    shared.large = shared.folder.filePath(QStringLiteral("large.pdf"));
    shared.small = shared.folder.filePath(QStringLiteral("small.pdf"));
    if (!writeFile(shared.large, largeSize) || !writeFile(shared.small, smallSize))
        return 1;
    const QString base = startStandInBackend(shared.backend, QStringLiteral(BACKEND_PATH));
    if (base.isEmpty()) {
        std::fprintf(stderr, "the stand-in backend did not start\n");
        return 1;
    }
    shared.apiAddress = base + QStringLiteral("api/");
    shared.port = quint16(QUrl(base).port());

    // One upload first, so that neither size pays for the buffers every upload reuses.
    QCoro::waitFor(TicketUploadStep::upload(shared.apiAddress, QStringLiteral("bench-token"),
                                            TicketUpload{AttachmentKind::Document, 1, shared.small}));

    // The machine's speed drifts: three repetitions in a random order, and each figure is their median.
    initializeBenchmarks(argc, argv,
                         {"--benchmark_repetitions=3", "--benchmark_enable_random_interleaving=true",
                          "--benchmark_report_aggregates_only=true"});
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string large = "BM_FormUpload100MB/iterations:3/real_time";
    reporter.printRatio(large, "BM_PlainSocket100MB/iterations:3/real_time", 2.0);
    reporter.printGrowthRatio(large, "BM_FormUpload10MB/iterations:3/real_time", 1.5);
    benchmark::Shutdown();
    // Asks the backend to exit and gives it up to five seconds, since destroying a QProcess that
    // is still running kills it.
    shared.backend.terminate();
    shared.backend.waitForFinished(5000);
    return 0;
}
