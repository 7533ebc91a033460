// A 20 MB document sent as Base64 in JSON, fetched and written by the
// document download, against a GET of the same 20 MB raw plus one write of
// it, from the stand-in backend in this process, in the same run.
#include "ratio_reporter.h"

#include "Api/api_client.h"
#include "shared/local/cache_helper.h"
#include "shared/local/log_sink.h"
#include "shared/utilities/document_download.h"
#include "stand_in_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoroTask>

namespace {

// 20 shifted left by 20 bits is 20 × 1,048,576 = 20,971,520 bytes. Both benchmarks compare what
// arrived with this size, and main builds the document from it.
constexpr qsizetype documentSize = qsizetype(20) << 20;

// Borrowed from a local string in main, which sets it before the benchmarks run and outlives them.
// It must not be read before that.
QString *folderPath = nullptr;

// The raw GET and a plain write of its body.
void BM_RawGetAndWrite(benchmark::State &state)
{
    const QUrl url = ApiClient::endpoint(QStringLiteral("raw"));
    const QString target = *folderPath + QStringLiteral("/raw.pdf");
    for (auto _ : state) {
        // waitFor spins an event loop until the coroutine ends, so the backend in this process can
        // answer while the request is pending.
        const ApiResponse response = QCoro::waitFor(ApiClient::get(url, HttpHeaders{}));
        QFile out(target);
        // The size is tested first, so a body of the wrong length never opens the file. Truncate
        // makes each iteration write the whole document again over the last one.
        if (response.body.size() != documentSize || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(response.body) != response.body.size())
            state.SkipWithError("the raw document did not arrive or could not be written");
    }
    state.SetBytesProcessed(state.iterations() * documentSize);
}

void BM_DocumentDownload(benchmark::State &state)
{
    for (auto _ : state) {
        const DocumentDownload::Outcome outcome = QCoro::waitFor(
            DocumentDownload::fetch(QStringLiteral("downloadQuote"), QStringLiteral("17"),
                                    QStringLiteral("bench-token"), DocumentDownload::Answer::Encoded, std::nullopt));
        // The size is read back from disk through the returned path, so an outcome that reports
        // success without a complete file still counts as an error.
        if (!outcome.ok() || QFile(outcome.path).size() != documentSize)
            state.SkipWithError("the document was not written");
    }
    // Counts the decoded document, as the baseline does, so the two throughputs compare directly.
    // The Base64 text on the wire is longer: 27,962,028 characters for 20,971,520 bytes.
    state.SetBytesProcessed(state.iterations() * documentSize);
}

// These settings become part of the reported name, "/iterations:10/repeats:3/real_time". The names
// in main spell that suffix out, so a change here must be repeated there. Real time is used
// because waiting for the backend costs wall time that CPU time would miss.
BENCHMARK(BM_RawGetAndWrite)->Iterations(10)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocumentDownload)->Iterations(10)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the folder is removed only after the backend and the
    // other locals that use it are gone.
    QTemporaryDir folder;
    // Set before the application object and the stores exist, so that paths derived from the home
    // folder land in the temporary one.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, folder.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.debug=false"));
    LogSink::setHandler({});
    CacheHelper::resetForTesting(folder.path() + QStringLiteral("/prefs"));
    QCoro::waitFor(CacheHelper::init());
    QString documents = folder.path() + QStringLiteral("/tmp");
    QDir().mkpath(documents);
    folderPath = &documents;
    DocumentDownload::setFoldersForTesting(DocumentDownload::Folders{documents, std::nullopt});
    if (!DocumentDownload::folder())
        return 1;

    // Bytes that do not compress, as a PDF's streams mostly are.
    QByteArray document(documentSize, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run. fillRange writes whole 32-bit words, and
    // 20,971,520 / 4 = 5,242,880 words leave no remainder, so no byte of the uninitialized array
    // stays unset. A size not divisible by four would leave a tail.
    QRandomGenerator generator(2024);
    generator.fillRange(reinterpret_cast<quint32 *>(document.data()), document.size() / 4);
    const QByteArray encoded = document.toBase64();
    // Base64 uses only letters, digits, '+', '/' and '=', none of which needs escaping in a JSON
    // string, so the text can be joined in directly.
    QByteArray json = "{\"file\":\"" + encoded + "\",\"file_name\":\"quote_17.pdf\"}";

    StandInBackend backend;
    if (backend.start() == 0)
        return 1;
    backend.script("GET", QStringLiteral("/api/raw"), ScriptedAnswer::text(200, document, "application/pdf"));
    backend.script("GET", QStringLiteral("/api/downloadQuote"), ScriptedAnswer::text(200, json, "application/json"));
    // Stored once the backend runs, since the address is taken from it, and before the first
    // benchmark sends a request.
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(backend.baseUrl().toString())));

    // In each pair the measured benchmark comes first and its baseline second.
    return runWithRatios(argc, argv,
                         {{{"BM_DocumentDownload/iterations:10/repeats:3/real_time",
                            "BM_RawGetAndWrite/iterations:10/repeats:3/real_time"},
                           2.0}});
}
