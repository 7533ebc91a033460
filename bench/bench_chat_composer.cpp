// The chat composer's two heavy steps, each against a baseline in the same run:
// - the emoji panel's search as the user types "thumbs up", letter by letter,
//   grid included, against a plain QString::contains scan of the same names;
// - a 50 MB image through the chat's upload to the stand-in backend in its own
//   process, against a plain QNetworkAccessManager POST of the same file to the
//   same route, with the client's resident growth during each.
#include "upload_bench_support.h"

#include "modules/chatV2/chat_uploads.h"
#include "platform/emoji_picker.h"
#include "platform/emoji_set.h"
#include "shared/local/cache_helper.h"
#include "shared/local/log_sink.h"

#include <QApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoroTask>

#include <cstdio>

namespace {

// 50 * 1,048,576 = 52,428,800 bytes.
constexpr qint64 fileSize = qint64(50) << 20;
const QString typed = QStringLiteral("thumbs up");

struct Setup {
    QTemporaryDir folder;
    QString path;
    QProcess backend;
    QString apiBase;
};

// Points at an object in main, because QProcess and the folder should be created after
// QApplication and destroyed before it.
Setup *setup = nullptr;

void BM_PlainNameScan(benchmark::State &state)
{
    // Names are converted to QString before the loop, so the baseline times the scan alone.
    QStringList names;
    for (const EmojiSet::Emoji &emoji : EmojiSet::emojis())
        names.append(QString::fromUtf8(emoji.name));
    for (auto _ : state) {
        // One iteration is nine searches, from "t" to the full "thumbs up", the same prefixes that
        // BM_PickerSearch types.
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            const QString query = typed.left(length);
            int found = 0;
            for (const QString &name : std::as_const(names))
                found += name.contains(query, Qt::CaseInsensitive) ? 1 : 0;
            benchmark::DoNotOptimize(found);
        }
    }
}

void BM_PickerSearch(benchmark::State &state)
{
    EmojiPicker picker;
    picker.resize(420, 300);
    for (auto _ : state) {
        for (qsizetype length = 1; length <= typed.size(); ++length)
            picker.searchField()->setText(typed.left(length));
        benchmark::DoNotOptimize(picker.shown().size());
        state.PauseTiming();
        // Clearing changes the text as well and so sets off the picker's own handling. It is done
        // with the clock stopped, and every iteration starts from an empty field.
        picker.searchField()->clear();
        state.ResumeTiming();
    }
}

void BM_PlainPost(benchmark::State &state)
{
    QNetworkAccessManager network;
    const QUrl url(setup->apiBase + QStringLiteral("upload-image"));
    double growth = 0;
    for (auto _ : state) {
        // The post finishes after this function has returned, so done is copied into the finished
        // handler, which calls it to end the sampling.
        growth += sampledGrowth([&](std::function<void()> done) {
            auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            // The file belongs to the multipart and the multipart, further down, to the reply.
            // Both are needed until the body has been sent, and the reply's deleteLater then frees
            // all three.
            auto *file = new QFile(setup->path, parts);
            file->open(QIODevice::ReadOnly);
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QByteArray("form-data; name=\"image\"; filename=\"big.png\""));
            // The body is read from the file as it is sent instead of being loaded whole, which
            // keeps the baseline's memory growth low.
            part.setBodyDevice(file);
            parts->append(part);
            QNetworkReply *reply = network.post(QNetworkRequest(url), parts);
            parts->setParent(reply);
            QObject::connect(reply, &QNetworkReply::finished, [reply, done, &state] {
                // Without an HTTP answer the attribute is empty and reads as 0, so a failed
                // connection is reported here too.
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                    state.SkipWithError("the plain POST was not accepted");
                reply->deleteLater();
                done();
            });
        });
    }
    reportGrowth(state, growth, fileSize);
}

void BM_ChatImageUpload(benchmark::State &state)
{
    double growth = 0;
    for (auto _ : state) {
        growth += sampledGrowth([&](std::function<void()> done) {
            // The lambda has no captures and takes what it needs as parameters. Parameters are
            // kept in the coroutine's frame, whereas captures would vanish with the temporary
            // lambda at the first suspension.
            [](std::function<void()> finished, benchmark::State &state) -> QCoro::Task<> {
                const QString token = QStringLiteral("bench-token");
                const std::optional<QString> stored =
                    co_await ChatUploads::upload(setup->apiBase, token, setup->path, ChatUploads::Kind::Image);
                if (!stored)
                    state.SkipWithError("the image was not accepted");
                // Called after a refused upload as well, since the sampling waits for it.
                finished();
            }(done, state);
        });
    }
    reportGrowth(state, growth, fileSize);
}

BENCHMARK(BM_PlainNameScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickerSearch)->Unit(benchmark::kMicrosecond);
// Real time is used because the work is mostly waiting for the network and another process, which
// CPU time would leave out.
BENCHMARK(BM_PlainPost)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChatImageUpload)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the resident growth against the file's size.
class ComposerReporter : public GrowthReporter {
public:
    void printGrowth(const std::string &name, double limit) const
    {
        const std::optional<double> growth = this->growth(name);
        if (!growth)
            return;
        // Growth is in KiB, so the file size is divided by 1024 to match: 51,200. A growth of
        // 10,240 KiB gives 0.200. The limit itself does not pass, so 12,800 KiB against 0.25 is a
        // miss.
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
    QTemporaryDir home;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
    // The offscreen platform is only the default; a value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.debug=false"));
    LogSink::setHandler({});
    CacheHelper::resetForTesting(home.path() + QStringLiteral("/prefs"));
    QCoro::waitFor(CacheHelper::init());
    Setup shared;
    setup = &shared;
    shared.path = shared.folder.path() + QStringLiteral("/big.png");
    {
        QFile file(shared.path);
        // The content is 50 blocks of the letter p; only the name says PNG. The enclosing block
        // closes the file, so everything is written out before an upload reads it.
        const QByteArray block(1 << 20, 'p');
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
    shared.apiBase = base + QStringLiteral("api/");

    initializeBenchmarks(argc, argv,
                         {"--benchmark_repetitions=3", "--benchmark_enable_random_interleaving=true",
                          "--benchmark_report_aggregates_only=true"});
    ComposerReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_PickerSearch", "BM_PlainNameScan", 1.5);
    // The reported names include the fixed iteration count and the real time suffix. Changing
    // Iterations(6) or UseRealTime above means changing these strings too, or the results are not
    // found.
    const std::string upload = "BM_ChatImageUpload/iterations:6/real_time";
    const std::string plain = "BM_PlainPost/iterations:6/real_time";
    reporter.printRatio(upload, plain, 1.3);
    reporter.printGrowth(upload, 0.25);
    // A limit of 0 prints the baseline's growth without a verdict.
    reporter.printGrowth(plain, 0);
    benchmark::Shutdown();
    // The backend is asked to quit and given up to five seconds, so it has normally ended before
    // its QProcess is destroyed.
    shared.backend.terminate();
    shared.backend.waitForFinished(5000);
    return 0;
}
