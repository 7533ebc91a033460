/*
 * Converts the series into chart data at construction but puts off making the view until the
 * widget is first shown. The conversion collects the years, gives every series one value per year
 * and tracks the highest value for the scale. The first show event hands the result to the charts
 * module, or puts up a title label when the module returns no view.
 */
#include "shared/components/dashboard/dashboard_bar_chart.h"

#include "platform/charts_module.h"
#include "shared/components/dashboard/dashboard_text.h"
#include "shared/network/color_manager.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QFont sized(int pixelSize)
{
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

QList<ChartSeries> DashboardBarChart::_getDefaultData()
{
    return {
        ChartSeries{QStringLiteral("Tickets"), ColorManager::mainColor, {ModelData{QStringLiteral("Category"), 10}}}};
}

BarChartData DashboardBarChart::chartData(const QList<ChartSeries> &series, const QString &title, bool narrow)
{
    // Just an empty list brings in the default; series without points are kept and give no
    // categories.
    const QList<ChartSeries> shown = series.isEmpty() ? _getDefaultData() : series;
    BarChartData data;
    // Years are kept once, in order of first appearance and unsorted: 2023 and 2024 in one series,
    // then 2022 in the next, give 2023, 2024, 2022.
    for (const ChartSeries &one : shown)
        for (const ModelData &point : one.data)
            if (!data.categories.contains(point.year))
                data.categories << point.year;

    int highest = 0;
    for (const ChartSeries &one : shown) {
        BarChartSet set{one.id,
                        one.color.isValid() ? one.color : ColorManager::mainColor,
                        one.color.isValid() ? one.color.darker(120) : ColorManager::mainColorDark,
                        {}};
        // Walks the shared categories so that values line up across the sets. A year missing from
        // a series becomes 0, and of two points for one year the first counts.
        for (const QString &category : data.categories) {
            const auto found = std::find_if(one.data.begin(), one.data.end(),
                                            [&](const ModelData &point) { return point.year == category; });
            const int height = found == one.data.end() ? 0 : found->total;
            set.values << height;
            highest = std::max(highest, height);
        }
        data.sets << set;
    }
    // At least 1, so the scale keeps a height when every value is 0.
    data.highest = std::max(1, highest);
    data.title = title;
    data.titleFont = sized(narrow ? 12 : 14);
    data.titleColor = ColorManager::mainColorDark;
    data.topMargin = narrow ? 10 : 18;
    data.labelsFont = sized(narrow ? 10 : 12);
    data.labelsColor = ColorManager::mainColor;
    data.categoryLineColor = withOpacity(ColorManager::mainColor, 0.2);
    data.valueGridColor = withOpacity(ColorManager::mainColor, 0.1);
    return data;
}

DashboardBarChart::DashboardBarChart(const QList<ChartSeries> &series, const QString &title, bool narrow,
                                     QWidget *parent)
    : QWidget(parent), _data(chartData(series, title, narrow))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void DashboardBarChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events recur whenever the widget reappears; the flag keeps it to one build.
    if (!_built)
        _buildChart();
}

void DashboardBarChart::_buildChart()
{
    // Set before the outcome is known, so a missing module is not tried again and a second label
    // is not added.
    _built = true;
    _view = ChartsModule::makeBarChart(_data, this);
    if (_view) {
        layout()->addWidget(_view);
        // A child added to a parent that is already visible starts hidden.
        _view->show();
        return;
    }
    // The empty state: the chart's title over no bars.
    auto *empty = new QLabel(_data.title, this);
    empty->setObjectName(QStringLiteral("emptyChart"));
    // Shows markup characters in a title as they are.
    empty->setTextFormat(Qt::PlainText);
    empty->setFont(_data.titleFont);
    QPalette palette = empty->palette();
    palette.setColor(QPalette::WindowText, _data.titleColor);
    empty->setPalette(palette);
    empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    empty->setContentsMargins(0, _data.topMargin, 0, 0);
    layout()->addWidget(empty);
    empty->show();
}
