/*
 * Looks up the chart maker once and keeps the outcome in one shared State. Both makeBarChart() and
 * available() go through barChart(), so whichever comes first triggers the load. The test
 * functions replace the whole State, which makes the next call search again.
 */
#include "platform/charts_module.h"

#include "platform/module_folders.h"

#include <QLoggingCategory>

#include <optional>

Q_LOGGING_CATEGORY(lcCharts, "orvane.charts")

namespace {

using BarChartEntry = QWidget *(*)(const BarChartData *data, QWidget *parent);

struct State {
    std::optional<QStringList> folders;
    bool tried = false;
    BarChartEntry barChart = nullptr;
};

State &state()
{
    static State one;
    return one;
}

BarChartEntry barChart()
{
    State &current = state();
    if (!current.tried) {
        // Marks a miss as well, so later calls return null without a second search or warning.
        current.tried = true;
        current.barChart = reinterpret_cast<BarChartEntry>(runtimeModuleEntry(
            current.folders.value_or(runtimeModuleFolders()), QStringLiteral("orvane_charts"), "orvane_bar_chart"));
        if (!current.barChart)
            qCWarning(lcCharts) << "Charts show empty";
    }
    return current.barChart;
}

} // namespace

QWidget *ChartsModule::makeBarChart(const BarChartData &data, QWidget *parent)
{
    const BarChartEntry entry = barChart();
    return entry ? entry(&data, parent) : nullptr;
}

bool ChartsModule::available()
{
    return barChart() != nullptr;
}

void ChartsModule::setFoldersForTesting(const QStringList &folders)
{
    // An empty list still counts as set and is searched instead of the runtime folders.
    state() = State{folders};
}

void ChartsModule::resetForTesting()
{
    state() = State{};
}
