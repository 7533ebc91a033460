// The lead list's search as the user types, over a loaded page of 200 leads
// from the stand-in backend: one typed character until the list is painted
// again, as a table and as cards, against building and painting the same
// view from the matching rows once.
#include "ratio_reporter.h"

#include "modules/leads/lead_list_parts.h"
#include "modules/leads/leads_view_screen.h"
#include "shared/components/list_frame.h"
#include "shared/components/saved_filter_bar.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/log_sink.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "stand_in_backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QImage>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int leadCount = 200;
// A fixed clock, given both to the screen and to the baseline's cells, so that texts which depend
// on the current time come out the same in both and in every run.
const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
const QStringList firstNames = {"Grace", "Omar", "Lina", "Victor", "Priya", "Marc", "Elena", "Wade"};
const QStringList lastNames = {"Holm", "Haddad", "Sato", "Chen", "Natarajan", "Gagnon", "Rossi", "Turner"};
const QStringList statuses = {"new", "contacted", "qualified", "proposal", "lost"};

Json::Array makeLeads()
{
    Json::Array leads;
    for (int i = 0; i < leadCount; ++i) {
        const QString name = firstNames[i % 8] + QLatin1Char(' ') + lastNames[(i / 8) % 8];
        leads.push_back(Json::Object{
            {"id", 1000 + i},
            {"is_business", i % 3 ? 1 : 0},
            {"status", Json::fromQString(statuses[i % 5])},
            {"name", Json::fromQString(name)},
            {"email", Json::fromQString(name.toLower().replace(u' ', u'.') + QStringLiteral("@mail.example"))},
            {"phone", Json::fromQString(QStringLiteral("416555%1").arg(1000 + i))},
            {"created_at", "2026-11-02T14:10:00.000000Z"},
            {"updated_at", "2026-12-14T09:30:00.000000Z"},
        });
    }
    return leads;
}

// Members are destroyed in reverse order, so the screen goes before the backend it loads from.
// Keep the backend declared first.
struct Fixture {
    std::unique_ptr<StandInBackend> backend;
    std::unique_ptr<LeadsViewScreen> screen;
};
std::unique_ptr<Fixture> current;

// The list at that width with its page and statuses loaded and its search open.
LeadsViewScreen &shownList(int width)
{
    LeadsViewScreen &screen = *current->screen;
    screen.resize(width, 800);
    screen.show();
    QElapsedTimer waited;
    waited.start();
    // The page and the statuses arrive separately, so both are waited for. Events are handled in
    // slices of up to 20 ms, which also lets the backend in this process answer. After ten seconds
    // the wait ends with whatever has loaded.
    while ((screen.dataFetcher().loading() || screen.leadStatuses().empty()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The cast gives null if the search box is of another type. The button is clicked only while
    // the box is closed, since an earlier benchmark on the shared screen may have opened it.
    auto *box = qobject_cast<SearchFieldWithFilter *>(screen.filterBar()->searchBox());
    if (box && !box->isOpen())
        box->searchButton()->click();
    QCoreApplication::processEvents();
    return screen;
}

// Every pending paint and deletion done, then the list drawn into the frame.
void paint(QWidget &view, QImage &frame)
{
    // Without a running event loop, processEvents does not deliver deferred deletions, so they are
    // sent explicitly. Otherwise replaced widgets would pile up over the iterations and their
    // cleanup would go untimed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    view.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
}

// One character typed into the open search, until the list is painted again.
void typedCharacter(benchmark::State &state, int width)
{
    LeadsViewScreen &screen = shownList(width);
    auto *box = qobject_cast<SearchFieldWithFilter *>(screen.filterBar()->searchBox());
    if (!box) {
        state.SkipWithError("no search box");
        return;
    }
    // Taken after shownList has applied the width, so the image has the size of the list at that
    // width.
    QImage frame(screen.list()->size(), QImage::Format_ARGB32_Premultiplied);
    std::size_t matched = 0;
    for (auto _ : state) {
        // Timed from here to the end of the first paint: the key press, the work it causes and the
        // drawing of the list.
        QTest::keyClick(box->searchField(), Qt::Key_A);
        paint(*screen.list(), frame);
        // The match count is read while the letter is still in the field. Backspace then empties
        // the field, and the full list is painted untimed, so the next iteration starts from the
        // same state.
        state.PauseTiming();
        matched = screen.dataFetcher().visibleRows().size();
        QTest::keyClick(box->searchField(), Qt::Key_Backspace);
        paint(*screen.list(), frame);
        state.ResumeTiming();
    }
    state.counters["matched"] = double(matched);
}

// Searches all loaded rows rather than the visible ones, so the result does not depend on what is
// typed in the shared screen. The text must stay the letter that typedCharacter types, or the two
// sides would show different rows.
Json::Array matching()
{
    return SearchFieldWithFilter::search(current->screen->dataFetcher().rows(), QStringLiteral("name"),
                                         QStringLiteral("a"));
}

// Baseline: the table of the matching rows, built and painted once.
void BM_TableOnce(benchmark::State &state)
{
    LeadsViewScreen &screen = shownList(1280);
    // The search runs once, before the loop, so the baseline pays for building and painting but
    // not for filtering.
    const Json::Array rows = matching();
    QImage frame(screen.list()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QList<QVariantList> cells;
        // Building the cells is timed as part of making the view. The table is then a local of the
        // iteration, so its destruction counts as well.
        for (const Json::Value &row : rows)
            cells.append(LeadListParts::tableCells(row.get_object(), screen.statusOf(row.get_object()), now));
        GenericTableWidget table(LeadListParts::columns(), std::nullopt, std::move(cells),
                                 LeadListParts::tableOptions());
        table.resize(frame.size());
        table.show();
        paint(table, frame);
    }
}
BENCHMARK(BM_TableOnce)->Unit(benchmark::kMillisecond);

void BM_TableTyped(benchmark::State &state)
{
    // Only the width tells this run from the card one. It must equal the width in BM_TableOnce,
    // whose image takes its size from the same list.
    typedCharacter(state, 1280);
}
BENCHMARK(BM_TableTyped)->Unit(benchmark::kMillisecond);

// Baseline: the cards of the matching rows in the list's grid, built and painted once.
void BM_CardsOnce(benchmark::State &state)
{
    LeadsViewScreen &screen = shownList(900);
    const Json::Array rows = matching();
    // Computed from the same 900 that shownList gets, so the baseline grid follows the list's own
    // column rule.
    const int columns = ListFrame::cardColumns(900);
    QImage frame(screen.list()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The scroll area ends up owning everything below it: setWidget hands it the grid, and the
        // grid's layout makes each card a child of the grid. Leaving the iteration therefore
        // deletes all the cards, inside the timing.
        QScrollArea area;
        area.setWidgetResizable(true);
        auto *grid = new QWidget;
        auto *layout = new QGridLayout(grid);
        layout->setSpacing(LeadListParts::cardGap);
        for (int i = 0; i < int(rows.size()); ++i) {
            const Json::Object &lead = rows[std::size_t(i)].get_object();
            auto *card = new LeadListParts::LeadCard(lead, i, screen.statusOf(lead), {});
            card->setFixedHeight(LeadListParts::cardHeight);
            // Fills the grid row by row. With three columns, for example, card 7 goes to row 7 / 3
            // = 2, column 7 % 3 = 1.
            layout->addWidget(card, i / columns, i % columns);
        }
        // Set after the layout has been added to the grid, because Qt does not show a scroll
        // area's widget properly when its layout comes later.
        area.setWidget(grid);
        area.resize(frame.size());
        area.show();
        paint(area, frame);
    }
}
BENCHMARK(BM_CardsOnce)->Unit(benchmark::kMillisecond);

void BM_CardsTyped(benchmark::State &state)
{
    typedCharacter(state, 900);
}
BENCHMARK(BM_CardsTyped)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every file the run writes (box, settings, log) stays in a temporary folder.
    QTemporaryDir folder;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, folder.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.*.debug=false"));
    LogSink::setHandler({});
    AppLogger::setInstance(std::make_unique<AppLogger>(folder.path() + QStringLiteral("/logs")));
    // Both stores are pointed at the temporary folder before they are initialized. Each waitFor
    // runs its coroutine to the end, so the steps cannot overlap.
    CacheHelper::resetForTesting(folder.path() + QStringLiteral("/prefs"));
    QCoro::waitFor(HiveService::resetForTesting(folder.path() + QStringLiteral("/documents")));
    QCoro::waitFor(CacheHelper::init());
    QCoro::waitFor(HiveService::initHive());

    current = std::make_unique<Fixture>();
    // The backend, its scripted answers and the stored link and token all come before the screen
    // is created, so that its first requests already find them.
    current->backend = std::make_unique<StandInBackend>();
    StandInBackend &backend = *current->backend;
    if (backend.start() == 0)
        return 1;
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(backend.baseUrl().toString())));
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("token"), "bench-token"));
    // No saved filters, no active filter and no changes: the list stays at its full page while the
    // benchmarks run.
    backend.script("POST", QStringLiteral("/api/getFilter"), ScriptedAnswer::jsonText(200, R"({"data":[]})"));
    backend.script("POST", QStringLiteral("/api/getActiveFilterV2"), ScriptedAnswer::jsonText(200, R"({"data":null})"));
    backend.script("POST", QStringLiteral("/api/checkUpdatesSince"),
                   ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[]})"));
    // The keys are the five values in statuses, so each lead's status has a label. The two raw
    // strings are adjacent literals that join into one JSON object.
    backend.script("GET", QStringLiteral("/api/getLeadsStatus"),
                   ScriptedAnswer::jsonText(200, R"({"new":"New","contacted":"Contacted","qualified":"Qualified",)"
                                                 R"("proposal":"Proposal sent","lost":"Lost"})"));
    // One page of 200 with current_page equal to last_page, so the whole list is there after a
    // single load.
    backend.script(
        "POST", QStringLiteral("/api/fetchData"),
        ScriptedAnswer::json(
            200, Json::Object{{"data", makeLeads()}, {"current_page", 1}, {"last_page", 1}, {"total", leadCount}}));
    current->screen = std::make_unique<LeadsViewScreen>(nullptr, [] { return now; });

    const int result =
        runWithRatios(argc, argv, {{{"BM_TableTyped", "BM_TableOnce"}, 1.5}, {{"BM_CardsTyped", "BM_CardsOnce"}, 1.5}});
    // The screen is a widget and must be destroyed while the QApplication still exists. It also
    // goes before the stores are reset in the next line.
    current.reset();
    QCoro::waitFor(HiveService::resetForTesting());
    AppLogger::setInstance(nullptr);
    return result;
}
