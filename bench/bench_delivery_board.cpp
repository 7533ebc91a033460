// The delivery control board over a page of 100 master deliveries from the
// stand-in backend: the first filtering pass with its cards built and
// painted, against building and painting 100 plain widgets with the same
// texts in the same grid; and a loader report that changes no row, which
// keeps every card, against that first pass.
#include "ratio_reporter.h"

#include "modules/deliveries/delivery_control_view_screen.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/log_sink.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "stand_in_backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int rowCount = 100;
constexpr int width = 1280;
constexpr int height = 900;
const char *const noType = "none of the rows";

Json::Array makeDeliveries()
{
    const char *names[] = {"Harbor Dental Group", "Northwind Clinic", "Rapid Courier Toronto", "Office Supply Depot",
                           "Lakeshore Print & Sign"};
    const char *states[] = {"Ready", "Scheduled", "In Transit", "Delivered", "New"};
    const char *types[] = {"Express", "Standard", "Scheduled"};
    Json::Array rows;
    for (int i = 0; i < rowCount; ++i) {
        Json::Object row{
            {"id", 7000 + i},
            {"receiver_name", names[i % 5]},
            {"receiver_phone", Json::fromQString(QStringLiteral("416555%1").arg(1000 + i))},
            {"receiver_address", Json::fromQString(QStringLiteral("%1 King St W, Toronto ON").arg(10 + i))},
            {"state_delivery", states[i % 5]},
            {"type_delivery", types[i % 3]},
            {"delivery_code", Json::fromQString(QStringLiteral("DLV-%1").arg(7000 + i))},
            {"delivered_date",
             Json::fromQString(QStringLiteral("2026-12-%1T14:30:00.000000Z").arg(1 + i % 28, 2, 10, QLatin1Char('0')))},
            {"is_recurring", i % 4 == 0 ? 1 : 0},
            {"recurring_state", i % 8 == 0 ? 10 : 0},
        };
        if (i % 4 == 0)
            row["repeat_info"] = Json::Object{{"frequency", "WEEKLY"}, {"interval", 1}, {"by_day", "MO,TH"}};
        rows.push_back(std::move(row));
    }
    return rows;
}

const Json::Array &deliveries()
{
    static const Json::Array rows = makeDeliveries();
    return rows;
}

std::unique_ptr<StandInBackend> backend;

// Every pending event and deletion done, then the widget drawn into the frame.
void paint(QWidget &view, QImage &frame)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    view.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
}

void settle(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A board with the page loaded; with hidden set, its type filter has let no
// row through yet, so it holds no card.
std::unique_ptr<DeliveryControlViewScreen> loadedBoard(bool hidden)
{
    auto board = std::make_unique<DeliveryControlViewScreen>();
    if (hidden)
        board->setTypeFilter(QString::fromLatin1(noType));
    board->resize(width, height);
    board->show();
    QElapsedTimer waited;
    waited.start();
    while (board->dataFetcher().loading() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The start-up check reports too.
    settle(30);
    return board;
}

// The texts a card shows, each in a plain label.
QWidget *plainCard(const Json::Object &row)
{
    auto *card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(card);
    const auto text = [&row](std::string_view key) {
        const Json::Value *value = row.if_contains(key);
        return value ? QString::fromStdString(Json::mapText(*value)) : QString();
    };
    const std::optional<DateTimeValue> date = DateText::parse(text("delivered_date"));
    const QStringList texts = {text("type_delivery").toUpper(),
                               text("state_delivery"),
                               text("receiver_name"),
                               text("receiver_phone"),
                               text("receiver_address"),
                               date ? DateText::format(date->dateTime, u"MMM dd, yyyy", DateZone::Local) : QString(),
                               text("receiver_name").section(QLatin1Char(' '), 0, 0),
                               text("delivery_code"),
                               QStringLiteral("Delivered"),
                               QStringLiteral("Cancel")};
    for (const QString &shown : texts)
        column->addWidget(new QLabel(shown, card));
    return card;
}

// Baseline: 100 plain widgets with the same texts in a grid of the board's
// columns and cell height, in a list area of the board's size.
void BM_PlainWidgets(benchmark::State &state)
{
    std::unique_ptr<DeliveryControlViewScreen> board = loadedBoard(false);
    const QSize area = board->listArea()->size();
    board.reset();
    const int columns = DeliveryControlViewScreen::columnsFor(area.width());
    QImage frame(area, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QScrollArea list;
        list.setFrameShape(QFrame::NoFrame);
        list.setWidgetResizable(true);
        auto *grid = new QWidget;
        auto *layout = new QGridLayout(grid);
        layout->setSpacing(16);
        int index = 0;
        for (const Json::Value &row : deliveries()) {
            QWidget *card = plainCard(row.get_object());
            card->setFixedHeight(450);
            layout->addWidget(card, index / columns, index % columns);
            ++index;
        }
        list.setWidget(grid);
        list.resize(area);
        list.show();
        paint(list, frame);
    }
}
BENCHMARK(BM_PlainWidgets)->Unit(benchmark::kMillisecond);

// The first pass that lets the rows through: 100 cards built, laid out and painted.
void BM_BoardFirstPass(benchmark::State &state)
{
    std::size_t cards = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DeliveryControlViewScreen> board = loadedBoard(true);
        QImage frame(board->listArea()->size(), QImage::Format_ARGB32_Premultiplied);
        state.ResumeTiming();
        board->setTypeFilter(QStringLiteral("all"));
        board->_applyFilters();
        paint(*board->listArea(), frame);
        state.PauseTiming();
        cards = std::size_t(board->shownCards().size());
        board.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["cards"] = double(cards);
}
BENCHMARK(BM_BoardFirstPass)->Unit(benchmark::kMillisecond);

// A loader report that changes no row: every card is kept, the list painted again.
void BM_BoardUnchangedReport(benchmark::State &state)
{
    std::unique_ptr<DeliveryControlViewScreen> board = loadedBoard(false);
    QImage frame(board->listArea()->size(), QImage::Format_ARGB32_Premultiplied);
    const Json::Object &first = deliveries().front().get_object();
    const int passes = board->passes();
    for (auto _ : state) {
        board->dataFetcher().setRowField(first.at("id"), "receiver_name", first.at("receiver_name"));
        paint(*board->listArea(), frame);
    }
    state.counters["cards"] = double(board->shownCards().size());
    state.counters["passes"] = double(board->passes() - passes) / double(state.iterations());
}
BENCHMARK(BM_BoardUnchangedReport)->Unit(benchmark::kMillisecond);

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
    CacheHelper::resetForTesting(folder.path() + QStringLiteral("/prefs"));
    QCoro::waitFor(HiveService::resetForTesting(folder.path() + QStringLiteral("/documents")));
    QCoro::waitFor(CacheHelper::init());
    QCoro::waitFor(HiveService::initHive());

    backend = std::make_unique<StandInBackend>();
    if (backend->start() == 0)
        return 1;
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(backend->baseUrl().toString())));
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("token"), "bench-token"));
    backend->script("POST", QStringLiteral("/api/getFilter"), ScriptedAnswer::jsonText(200, R"({"data":[]})"));
    backend->script("POST", QStringLiteral("/api/getActiveFilterV2"),
                    ScriptedAnswer::jsonText(200, R"({"data":null})"));
    backend->script("POST", QStringLiteral("/api/checkUpdatesSince"),
                    ScriptedAnswer::jsonText(200, R"({"has_changes":false,"events":[]})"));
    backend->script(
        "POST", QStringLiteral("/api/fetchData"),
        ScriptedAnswer::json(
            200, Json::Object{{"data", deliveries()}, {"current_page", 1}, {"last_page", 1}, {"total", rowCount}}));

    // The figures are the medians of five repetitions.
    initializeBenchmarks(argc, argv, {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"});
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_BoardFirstPass", "BM_PlainWidgets", 3.0);
    reporter.printRatio("BM_BoardUnchangedReport", "BM_BoardFirstPass", 0.2);
    benchmark::Shutdown();
    backend.reset();
    QCoro::waitFor(HiveService::resetForTesting());
    AppLogger::setInstance(nullptr);
    return 0;
}
