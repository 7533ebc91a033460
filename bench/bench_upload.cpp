// A 64 MB file through the upload step to the stand-in backend running in its
// own process, against a plain QNetworkAccessManager POST of the same file to
// the same route, in the same run; and how much the client's resident memory
// grows during each. The fax document upload is measured the same way against
// a plain POST to its own route.
#include "upload_bench_support.h"

#include "Api/api_client.h"
#include "Api/crud_api.h"
#include "shared/local/cache_helper.h"
#include "shared/local/log_sink.h"

#include <QCoreApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <cstdio>

namespace {

// 67,108,864 bytes, a whole number of the 1 MB blocks main writes, so the file has exactly the
// size that the growth is divided by.
constexpr qint64 fileSize = qint64(64) << 20;

struct Setup {
    QTemporaryDir folder;
    QString path;
    QProcess backend;
    QUrl url;
    QUrl faxUrl;
};

// Set by main before the benchmarks run; it points at a local there and is valid only while main
// runs.
Setup *setup = nullptr;

void report(benchmark::State &state, double growthKiB)
{
    reportGrowth(state, growthKiB, fileSize);
}

// A plain streaming multipart POST of the file to the address.
void plainPost(benchmark::State &state, const QUrl &url)
{
    // One manager serves all iterations, so a connection the server keeps open can be used again
    // by the next request.
    QNetworkAccessManager network;
    double growth = 0;
    for (auto _ : state) {
        growth += sampledGrowth([&](std::function<void()> done) {
            auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            // The file belongs to the multipart, which is handed to the reply below, so deleting
            // the reply frees all three. Both must live until the request ends, because the body
            // is read from the file while it is being sent.
            auto *file = new QFile(setup->path, parts);
            file->open(QIODevice::ReadOnly);
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QByteArray("form-data; name=\"file\"; filename=\"big.bin\""));
            // Giving the part a device instead of a byte array is what lets the file be streamed
            // rather than loaded whole.
            part.setBodyDevice(file);
            parts->append(part);
            QNetworkReply *reply = network.post(QNetworkRequest(url), parts);
            parts->setParent(reply);
            QObject::connect(reply, &QNetworkReply::finished, [reply, done, &state] {
                // When no HTTP answer arrived the attribute is empty and converts to 0, so a
                // failed connection is reported here as well.
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                    state.SkipWithError("the plain POST was not accepted");
                // The reply is still emitting its signal here, so its deletion is left to the
                // event loop.
                reply->deleteLater();
                done();
            });
        });
    }
    report(state, growth);
}

void BM_PlainPost(benchmark::State &state)
{
    plainPost(state, setup->url);
}

void BM_PlainPostFax(benchmark::State &state)
{
    plainPost(state, setup->faxUrl);
}

void BM_UploadStep(benchmark::State &state)
{
    double growth = 0;
    for (auto _ : state) {
        growth += sampledGrowth([&](std::function<void()> done) {
            // A coroutine lambda without captures: the callback is copied into the coroutine's
            // frame and survives the suspension, whereas a capture would be gone with the
            // temporary lambda.
            [](std::function<void()> finished, benchmark::State &state) -> QCoro::Task<> {
                const ApiResponse response =
                    co_await ApiClient::uploadFile(setup->url, HttpHeaders(), setup->path, "file");
                // The error branch does not return, so finished() is reached for a refused upload
                // too and the measurement can end.
                if (response.status != 200)
                    state.SkipWithError("the upload was not accepted");
                finished();
            }(done, state);
        });
    }
    report(state, growth);
}

// The call takes no address; main stores the backend's under "link" beforehand. It yields a path
// rather than a status, so an empty path is what counts as failure.
void BM_UploadFaxFile(benchmark::State &state)
{
    double growth = 0;
    for (auto _ : state) {
        growth += sampledGrowth([&](std::function<void()> done) {
            [](std::function<void()> finished, benchmark::State &state) -> QCoro::Task<> {
                const QString token = QStringLiteral("bench-token");
                const QString path = co_await CrudApi::uploadFaxFile(setup->path, token);
                if (path.isEmpty())
                    state.SkipWithError("the fax document was not accepted");
                finished();
            }(done, state);
        });
    }
    report(state, growth);
}

// All four use the same count, which appears in their names as "iterations:8"; the strings main
// looks up must match it.
BENCHMARK(BM_PlainPost)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadStep)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainPostFax)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadFaxFile)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the resident memory growth against the file's size; limit 0 prints no target.
class UploadReporter : public GrowthReporter {
public:
    void printGrowth(const std::string &name, double limit) const
    {
        const std::optional<double> growth = this->growth(name);
        // A name without a recorded figure, such as a benchmark that was not run, prints nothing.
        if (!growth)
            return;
        // Both sides are in KiB: the file is 65,536, so a growth of 16,384 gives 0.250. The
        // comparison below is strict, so that figure would miss a limit of 0.25.
        const double ratio = *growth / double(fileSize / 1024);
        std::printf("resident growth %s / file size = %.3f (%.0f KiB", name.c_str(), ratio, *growth);
        if (limit > 0)
            std::printf("; target < %.2f: %s", limit, ratio < limit ? "met" : "MISSED");
        std::printf(")\n");
    }
};

} // namespace

int main(int argc, char **argv)
{
    // The settings the fax call reads stay in a temporary folder.
    QTemporaryDir home;
    // Set before the application object and the cache exist, so that no path is looked up in the
    // user's own folders first.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.debug=false"));
    LogSink::setHandler({});
    // The cache is pointed at the temporary folder before init, and init is waited for, because
    // saveData is called on it further down.
    CacheHelper::resetForTesting(home.path() + QStringLiteral("/prefs"));
    QCoro::waitFor(CacheHelper::init());
    Setup shared;
    setup = &shared;
    shared.path = shared.folder.path() + QStringLiteral("/big.bin");
    {
        // The block ends the file's life, which flushes and closes it, so the whole document is on
        // disk before an upload opens it.
        QFile file(shared.path);
        const QByteArray block(1 << 20, 'u');
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (qint64 written = 0; written < fileSize; written += block.size())
            file.write(block);
    }
    const QString base = startStandInBackend(shared.backend, QStringLiteral(BACKEND_PATH));
    if (base.isEmpty()) {
        std::fprintf(stderr, "the stand-in backend did not start\n");
        return 1;
    }
    // The base address ends with a slash, so the routes are appended without one.
    shared.url = QUrl(base + QStringLiteral("api/upload-file"));
    shared.faxUrl = QUrl(base + QStringLiteral("api/uploadFaxFile"));
    // The address is known only once the backend runs, so it is saved here rather than with the
    // cache's setup, and before the fax benchmark needs it.
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(base)));

    // The machine's speed drifts: three repetitions in a random order, and each figure is their median.
    initializeBenchmarks(argc, argv,
                         {"--benchmark_repetitions=3", "--benchmark_enable_random_interleaving=true",
                          "--benchmark_report_aggregates_only=true"});
    UploadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string step = "BM_UploadStep/iterations:8/real_time";
    const std::string plain = "BM_PlainPost/iterations:8/real_time";
    // The step may take up to 1.3 times as long as the plain POST sent to the same route.
    reporter.printRatio(step, plain, 1.3);
    reporter.printGrowth(step, 0.25);
    reporter.printGrowth(plain, 0);
    const std::string fax = "BM_UploadFaxFile/iterations:8/real_time";
    const std::string plainFax = "BM_PlainPostFax/iterations:8/real_time";
    reporter.printRatio(fax, plainFax, 1.3);
    // The fax upload's growth is held against the plain POST to its own route, not against the
    // file's size as for the upload step.
    reporter.printGrowthRatio(fax, plainFax, 1.3);
    benchmark::Shutdown();
    // The backend is stopped after the last measurement, with up to five seconds to exit before
    // its process object is destroyed.
    shared.backend.terminate();
    shared.backend.waitForFinished(5000);
    return 0;
}
