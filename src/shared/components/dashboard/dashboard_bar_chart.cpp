#include "shared/components/dashboard/dashboard_bar_chart.h"

#include "shared/components/dashboard/dashboard_text.h"

#include "shared/network/color_manager.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QValueAxis>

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

DashboardBarChart::DashboardBarChart(const QList<ChartSeries> &series, const QString &title, bool narrow,
                                     QWidget *parent)
    : QChartView(parent), _bars(new QBarSeries), _categories(new QBarCategoryAxis)
{
    const QList<ChartSeries> shown = series.isEmpty() ? _getDefaultData() : series;
    QStringList categories;
    for (const ChartSeries &one : shown)
        for (const ModelData &point : one.data)
            if (!categories.contains(point.year))
                categories << point.year;

    int highest = 0;
    for (const ChartSeries &one : shown) {
        auto *set = new QBarSet(one.id);
        for (const QString &category : categories) {
            const auto found = std::find_if(one.data.begin(), one.data.end(),
                                            [&](const ModelData &point) { return point.year == category; });
            const int height = found == one.data.end() ? 0 : found->total;
            *set << height;
            highest = std::max(highest, height);
        }
        set->setColor(one.color.isValid() ? one.color : ColorManager::mainColor);
        set->setBorderColor(one.color.isValid() ? one.color.darker(120) : ColorManager::mainColorDark);
        QPen outline = set->pen();
        outline.setWidthF(2);
        set->setPen(outline);
        _bars->append(set);
    }

    auto *chart = new QChart;
    chart->addSeries(_bars);
    chart->setTitle(title);
    chart->setTitleFont(sized(narrow ? 12 : 14));
    chart->setTitleBrush(ColorManager::mainColorDark);
    chart->setMargins(QMargins(0, narrow ? 10 : 18, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setAnimationOptions(QChart::NoAnimation);

    _categories->append(categories);
    _categories->setLabelsFont(sized(narrow ? 10 : 12));
    _categories->setLabelsColor(ColorManager::mainColor);
    _categories->setLinePenColor(withOpacity(ColorManager::mainColor, 0.2));
    _categories->setGridLineVisible(false);
    chart->addAxis(_categories, Qt::AlignBottom);
    _bars->attachAxis(_categories);

    auto *values = new QValueAxis;
    values->setRange(0, std::max(1, highest));
    values->setLabelFormat(QStringLiteral("%d"));
    values->setLabelsFont(sized(narrow ? 10 : 12));
    values->setLabelsColor(ColorManager::mainColor);
    values->setGridLineColor(withOpacity(ColorManager::mainColor, 0.1));
    values->setLineVisible(false);
    chart->addAxis(values, Qt::AlignLeft);
    _bars->attachAxis(values);

    // The view keeps the chart it was made with once another one is set.
    QChart *placeholder = this->chart();
    setChart(chart);
    delete placeholder;
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent;"));
}
