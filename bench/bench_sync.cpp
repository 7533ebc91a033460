// One synchronisation run over 10, 100, 500 and 1000 registered filter-keyed
// pages against the stand-in backend. The reported time is the run's cost per
// page, so linear growth shows as equal times.
#include "ratio_reporter.h"

#include "Api/sync_stream_manager.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/log_sink.h"
#include "stand_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int rowsPerPage = 20;

Json::Array rows(int page)
{
    Json::Array list;
    for (int i = 0; i < rowsPerPage; ++i) {
        const int id = page * rowsPerPage + i;
        list.push_back(Json::Object{{"id", id},
                                    {"subject", "Printer on the third floor is offline again " + std::to_string(id)},
                                    {"status", i % 3 ? "open" : "completed"},
                                    {"customer", Json::Object{{"id", i}, {"name", "Harbor Dental Group"}}}});
    }
    return list;
}

QString pageKey(int page)
{
    return QStringLiteral("TicketF1P%1").arg(page);
}

StandInBackend *server = nullptr;

// An emptied box with the registry and cached pages of n pages. The server
// reports a change of "Ticket" (and with `deletion` a deleted record) and
// answers each page with fresh rows.
void prepare(int pages, bool deletion)
{
    QCoro::waitFor(HiveService::deleteAllData());
    Json::Array registry;
    for (int page = 1; page <= pages; ++page) {
        registry.push_back(Json::Object{{"dataKey", Json::fromQString(pageKey(page))}, {"lastUpdated", nullptr}});
        QCoro::waitFor(
            HiveService::writeData(pageKey(page), Json::Object{{"data", Json::Object{{"data", rows(page)}}}}));
    }
    QCoro::waitFor(HiveService::writeData(QStringLiteral("listModules"), std::move(registry)));

    Json::Array events{Json::Object{{"model", "Ticket"}, {"model_id", 22}, {"action_type", 10}}};
    if (deletion)
        events.push_back(Json::Object{{"model", "Ticket"}, {"model_id", 21}, {"action_type", 20}});
    server->script("POST", QStringLiteral("/api/checkUpdatesSince"),
                   ScriptedAnswer::json(200, Json::Object{{"has_changes", true},
                                                          {"events", std::move(events)},
                                                          {"last_sync_time", "2024-05-01T10:00:00Z"}}));
    server->route("POST", QStringLiteral("/api/getDataForChangedModels"), [pages](const RecordedRequest &request) {
        const std::optional<Json::Value> body = request.json();
        const Json::Array *models = body && body->is_object() ? Json::array(body->get_object(), "models") : nullptr;
        const QString key = models && !models->empty() && models->front().is_object()
                                ? Json::text(models->front().get_object(), "dataKey")
                                : QString();
        const int page = key.mid(key.indexOf(QLatin1Char('P')) + 1).toInt();
        return ScriptedAnswer::json(
            200,
            Json::Array{Json::Object{
                {"dataKey", Json::fromQString(key)},
                {"data", Json::Object{{"data", rows(page)}, {"last_page", pages}, {"total", pages * rowsPerPage}}}}});
    });
}

// Reports the run's time divided by the number of pages.
void measureRuns(benchmark::State &state, bool deletion)
{
    const int pages = int(state.range(0));
    prepare(pages, deletion);
    for (auto _ : state) {
        SyncStreamManager manager;
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(manager.triggerManualSync());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9 / pages);
        server->clearRequests();
    }
    state.counters["pages"] = pages;
}

// A change of the model: every page is fetched and rewritten.
void syncRun(benchmark::State &state)
{
    measureRuns(state, false);
}

// A change and a deletion: every page is also cleaned of the deleted row first.
void syncRunWithDeletion(benchmark::State &state)
{
    measureRuns(state, true);
}

// Fixed iteration counts: the reported time is per page, so automatic ones
// would repeat the large runs for minutes.
void perPage(benchmark::internal::Benchmark *benchmark)
{
    benchmark->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(syncRun)->Apply(perPage)->Arg(10)->Iterations(300);
BENCHMARK(syncRun)->Apply(perPage)->Arg(100)->Iterations(40);
BENCHMARK(syncRun)->Apply(perPage)->Arg(500)->Iterations(10);
BENCHMARK(syncRun)->Apply(perPage)->Arg(1000)->Iterations(5);
BENCHMARK(syncRunWithDeletion)->Apply(perPage)->Arg(10)->Iterations(300);
BENCHMARK(syncRunWithDeletion)->Apply(perPage)->Arg(100)->Iterations(40);
BENCHMARK(syncRunWithDeletion)->Apply(perPage)->Arg(500)->Iterations(10);
BENCHMARK(syncRunWithDeletion)->Apply(perPage)->Arg(1000)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Every file the run writes (box, settings, log) stays in a temporary folder.
    QTemporaryDir folder;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, folder.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.debug=false"));
    LogSink::setHandler({});
    CacheHelper::resetForTesting(folder.path() + QStringLiteral("/prefs"));
    QCoro::waitFor(HiveService::resetForTesting(folder.path() + QStringLiteral("/documents")));
    QCoro::waitFor(CacheHelper::init());
    StandInBackend backend;
    if (backend.start() == 0)
        return 1;
    server = &backend;
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(backend.baseUrl().toString())));
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("token"), "bench-token"));

    const int result = runWithRatios(
        argc, argv,
        {{{"syncRun/500/iterations:10/manual_time", "syncRun/10/iterations:300/manual_time"}, 1.5},
         {{"syncRun/100/iterations:40/manual_time", "syncRun/10/iterations:300/manual_time"}, 0},
         {{"syncRun/1000/iterations:5/manual_time", "syncRun/500/iterations:10/manual_time"}, 0},
         {{"syncRunWithDeletion/500/iterations:10/manual_time", "syncRunWithDeletion/10/iterations:300/manual_time"},
          1.5},
         {{"syncRunWithDeletion/1000/iterations:5/manual_time", "syncRunWithDeletion/500/iterations:10/manual_time"},
          0}});
    server = nullptr;
    return result;
}
