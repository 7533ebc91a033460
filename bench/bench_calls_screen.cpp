// The calls page over a PBX of 300 extensions, 30 ring groups with 5 waiting
// callers each and 30 parked calls, from the stand-in backend: the redraw
// after a poll that changes one extension's state, and the first build of the
// page until its first paint, each against a minimal widget that paints the
// same row texts with QPainter::drawText, in the same run.
#include "ratio_reporter.h"

#include "modules/calls/calls_screen.h"
#include "modules/calls/services/phone_service.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/log_sink.h"
#include "stand_in_backend.h"
#include "support/fake_sip_agent.h"
#include "support/fake_timer_source.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int extensionCount = 300;
constexpr int queueCount = 30;
constexpr int callersPerQueue = 5;
constexpr int parkedCount = 30;
const QSize window(1280, 800);
// pbxAnswer picks from this list with i % 6, so the list's length and that divisor must change
// together.
const char *states[] = {"available", "busy_on_call", "ringing", "offline", "idle", "in_use"};
// The leading /pbx comes from the api_base_url that main puts in the phone settings. A change to
// one needs the same change in the other, or the scripted answer is not found.
const QString pbxPath = QStringLiteral("/pbx/api/dev-orvane/organization-status");

// The PBX answer; the first extension's state is the given one.
QByteArray pbxAnswer(const char *firstState)
{
    Json::Array extensions;
    // Extensions are numbered 200 to 499. Only the first takes the given state; the others go
    // round the list, so i = 7 is extension 207 with states[1], busy_on_call.
    for (int i = 0; i < extensionCount; ++i)
        extensions.push_back(Json::Object{{"ext_num", Json::fromQString(QString::number(200 + i))},
                                          {"employee_name", Json::fromQString(QStringLiteral("Employee %1").arg(i))},
                                          {"status", i == 0 ? firstState : states[i % 6]}});
    Json::Array queues;
    for (int q = 0; q < queueCount; ++q) {
        Json::Array calls;
        // With fewer than ten callers per queue, q * 10 + c gives each caller a number of its own:
        // queue 2, caller 3 ends in 1023. The waits run 10, 17, 24, 31 and 38 seconds.
        for (int c = 0; c < callersPerQueue; ++c)
            calls.push_back(Json::Object{
                {"caller_id_name", Json::fromQString(QStringLiteral("Caller %1-%2").arg(q).arg(c))},
                {"caller_id_number", Json::fromQString(QStringLiteral("+1416555%1").arg(1000 + q * 10 + c))},
                {"wait_seconds", 10 + c * 7}});
        queues.push_back(Json::Object{{"ring_group_name", Json::fromQString(QStringLiteral("Group %1").arg(q))},
                                      {"ring_number", Json::fromQString(QString::number(600 + q))},
                                      {"calls", std::move(calls)}});
    }
    Json::Array parked;
    for (int p = 0; p < parkedCount; ++p)
        parked.push_back(
            Json::Object{{"parking_slot", Json::fromQString(QString::number(700 + p))},
                         {"caller_id_name", Json::fromQString(QStringLiteral("Parked caller %1").arg(p))},
                         {"caller_id_number", Json::fromQString(QStringLiteral("+1647555%1").arg(2000 + p))},
                         {"parked_by", Json::fromQString(QString::number(200 + p))},
                         {"parked_for", 30 + p * 11}});
    // Each section has the same wrapping, a list of organizations, here with a single one that
    // holds the entries under the section's own key.
    const auto organizations = [](const char *key, Json::Array entries) {
        return Json::Object{{"organizations", Json::Array{Json::Object{{key, std::move(entries)}}}}};
    };
    return Json::writeBytes(Json::Object{
        {"extensions_status", organizations("extensions", std::move(extensions))},
        {"fifo_calls", organizations("queues", std::move(queues))},
        {"parked_calls", organizations("parked_calls", std::move(parked))},
    });
}

// The texts of every row the panels show.
QStringList rowTexts(const PbxLiveStatusModel &status)
{
    // The strings come from the page's own row functions, so the baseline draws the same texts.
    // For the full answer that is 300 * 3 for the extensions, 30 * (3 + 5 * 2) for the queues and
    // 30 * 4 for the parked calls, 1410 in all.
    QStringList texts;
    for (const PbxExtensionStatus &extension : status.extensions) {
        const ExtensionRow row = CallsScreen::extensionRow(extension);
        texts << row.title << row.employee << row.state;
    }
    for (const PbxQueueStatus &queue : status.queues) {
        const QueueCard card = CallsScreen::queueCard(queue);
        texts << card.name << card.count << card.ring;
        for (const auto &[caller, wait] : card.calls)
            texts << caller << wait;
    }
    for (const PbxParkedCall &call : status.parkedCalls) {
        const ParkedRow row = CallsScreen::parkedRow(call);
        texts << row.slot << row.caller << row.parkedBy << row.duration;
    }
    return texts;
}

// Baseline: one line per text, drawn with drawText from the top of the window.
class PlainRows : public QWidget {
public:
    explicit PlainRows(QStringList texts) : _texts(std::move(texts)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        int y = 0;
        // The loop does not stop at the bottom edge. A window 800 high shows 40 lines of 20, yet
        // drawText is called for every text, so the baseline's cost grows with the number of rows
        // and not with the window.
        for (const QString &text : std::as_const(_texts)) {
            painter.drawText(QRect(16, y, width() - 32, 20), Qt::AlignLeft | Qt::AlignVCenter, text);
            y += 20;
        }
    }

private:
    QStringList _texts;
};

// What the benchmarks share. Members are destroyed in reverse order, so the phone service goes
// before the agent, the timers and the backend it works with; keep it declared after them.
struct Fixture {
    std::unique_ptr<StandInBackend> backend;
    FakeTimerSource timers;
    FakeSipAgent agent;
    std::unique_ptr<PhoneService> phone;
    // The two answers differ only in the first extension's state, available in 0 and busy_on_call
    // in 1.
    QByteArray answers[2];
    QStringList texts;
    // Restarted by every change the service announces, before the page hears of it.
    QElapsedTimer sinceChange;
};
// Benchmark functions receive only their state, so they reach the fixture through this pointer.
// main fills it once the application exists and empties it before the application goes.
std::unique_ptr<Fixture> current;

void flush()
{
    // Outside a running event loop processEvents does not carry out deleteLater, so those
    // deletions are sent by hand. Without this, removed widgets would pile up from one iteration
    // to the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The page in a window of the benchmark's size.
std::unique_ptr<QWidget> shownPage()
{
    auto page = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(page.get());
    column->setContentsMargins(0, 0, 0, 0);
    // The layout makes the screen a child of the page, so deleting the returned page deletes the
    // screen too.
    column->addWidget(new CallsScreen(*current->phone));
    // Sized before it is shown, so the first layout and paint already happen at the final size.
    page->resize(window);
    page->show();
    // Handles the pending show and paint events, so the page has been painted once when the caller
    // gets it.
    flush();
    return page;
}

void BM_PlainRowsRepaint(benchmark::State &state)
{
    PlainRows rows(current->texts);
    rows.resize(window);
    rows.show();
    // The first show and paint happen here, so the loop times repaints alone.
    flush();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // update() only schedules a paint; processEvents carries it out, so the clock is read
        // after both.
        rows.update();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_PlainRowsRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

// From the service's change to the repainted window; the request itself is not timed.
void BM_PollRedraw(benchmark::State &state)
{
    std::unique_ptr<QWidget> page = shownPage();
    int turn = 0;
    for (auto _ : state) {
        // The turn goes 1, 0, 1, 0, so two polls in a row within a run bring different states for
        // the first extension. The same answer twice would leave nothing to redraw.
        turn = 1 - turn;
        current->backend->script("GET", pbxPath, ScriptedAnswer::text(200, current->answers[turn], "application/json"));
        QCoro::waitFor(current->phone->refreshPbxStatus());
        // The repaint that the change scheduled happens here, so the clock must be read after it.
        QCoreApplication::processEvents();
        state.SetIterationTime(double(current->sinceChange.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_PollRedraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PlainRowsFirstBuild(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            PlainRows rows(current->texts);
            rows.resize(window);
            rows.show();
            QCoreApplication::processEvents();
            // Read inside the block, so destroying the widget at the closing brace stays out of
            // the time.
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        }
        flush();
    }
}
BENCHMARK(BM_PlainRowsFirstBuild)->UseManualTime()->Unit(benchmark::kMillisecond);

// Built, laid out and painted once; its removal is not timed.
void BM_FirstBuild(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // shownPage flushes before it returns, so layout and first paint fall within the measured
        // time.
        std::unique_ptr<QWidget> page = shownPage();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        page.reset();
        flush();
    }
}
BENCHMARK(BM_FirstBuild)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, since that is when Qt chooses its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    // Home and the XDG folders all point into the temporary folder, so settings and caches of the
    // user running the benchmark are neither read nor changed.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, folder.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.debug=false"));
    LogSink::setHandler({});
    AppLogger::setInstance(std::make_unique<AppLogger>(folder.path() + QStringLiteral("/logs")));
    // The two stores get their temporary folders first and are initialised after that, so init
    // opens the benchmark's data.
    CacheHelper::resetForTesting(folder.path() + QStringLiteral("/prefs"));
    QCoro::waitFor(HiveService::resetForTesting(folder.path() + QStringLiteral("/documents")));
    QCoro::waitFor(CacheHelper::init());
    QCoro::waitFor(HiveService::initHive());

    current = std::make_unique<Fixture>();
    Fixture &fixture = *current;
    fixture.backend = std::make_unique<StandInBackend>();
    StandInBackend &backend = *fixture.backend;
    // A port of 0 means the backend is not listening, and the run ends before anything is
    // measured.
    if (backend.start() == 0)
        return 1;
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(backend.baseUrl().toString())));
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("token"), "bench-token"));
    const Json::Object settings{
        {"enabled", 1},
        {"pbx_status_enabled", 1},
        {"username", "201"},
        {"password", "bench-secret"},
        {"extension", "201"},
        {"caller_id", "Dana Whitfield"},
        {"sip_server", "wss://pbx.bench/ws"},
        {"domain", "pbx.bench"},
        {"api_base_url", Json::fromQString(backend.baseUrl().toString() + QStringLiteral("pbx"))},
        {"pbx_api_token", "bench-pbx-token"},
    };
    // The settings and the first PBX answer are scripted before initialize, which is what requests
    // them.
    backend.script("GET", QStringLiteral("/api/getPhoneSettings"),
                   ScriptedAnswer::json(200, Json::Object{{"data", settings}}));
    fixture.answers[0] = pbxAnswer("available");
    fixture.answers[1] = pbxAnswer("busy_on_call");
    backend.script("GET", pbxPath, ScriptedAnswer::text(200, fixture.answers[0], "application/json"));

    fixture.agent.reportsOnStart = {SipRegistrationState::Registered};
    fixture.phone = std::make_unique<PhoneService>(PhoneApiService(), fixture.agent, fixture.timers);
    // Qt calls slots in the order they were connected. Connecting here, before any page exists,
    // makes the clock restart ahead of the page's own handling, so that work is part of the
    // measured time.
    QObject::connect(fixture.phone.get(), &PhoneService::changed, [&fixture] { fixture.sinceChange.start(); });
    QCoro::waitFor(fixture.phone->initialize());
    FakeSipAgent::deliver();
    // Taken after initialize has finished, because the rows come from the status the service holds
    // at this moment.
    fixture.texts = rowTexts(fixture.phone->pbxStatus());
    // Every page opened from now on finds an initialisation under way and asks for nothing.
    backend.script("GET", QStringLiteral("/api/getPhoneSettings"),
                   ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    // Not awaited on purpose: a QCoro task starts at once, and this one stays waiting on the
    // hanging answer for the rest of the run. Awaiting it would block main.
    fixture.phone->initialize();

    // Google Benchmark adds /manual_time to the names of benchmarks that use manual time, and the
    // names here must match the reported ones exactly. Each pair is the page first, its baseline
    // second, then the limit.
    const int result = runWithRatios(argc, argv,
                                     {{{"BM_PollRedraw/manual_time", "BM_PlainRowsRepaint/manual_time"}, 2.0},
                                      {{"BM_FirstBuild/manual_time", "BM_PlainRowsFirstBuild/manual_time"}, 5.0}});
    // Released while the QApplication still exists; left to static destruction, the service and
    // backend would outlive it.
    current.reset();
    QCoro::waitFor(HiveService::resetForTesting());
    AppLogger::setInstance(nullptr);
    return result;
}
