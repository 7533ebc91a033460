#pragma once

#include "modules/home/home_controller.h"
#include "platform/charts/bar_chart_data.h"

#include <QWidget>

// The yearly bar chart of a dashboard card; the default series stands in
// while the list is empty. The chart itself comes from the charts module when
// the card is first shown; without the module the card shows its title alone.
class DashboardBarChart : public QWidget {
    Q_OBJECT
public:
    DashboardBarChart(const QList<ChartSeries> &series, const QString &title, bool narrow, QWidget *parent = nullptr);

    static QList<ChartSeries> _getDefaultData();
    // The bars, axes and texts the module draws for these series.
    static BarChartData chartData(const QList<ChartSeries> &series, const QString &title, bool narrow);

    const BarChartData &data() const { return _data; }
    // The module's chart view once shown; null before, or without the module.
    QWidget *view() const { return _view; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _buildChart();

    BarChartData _data;
    QWidget *_view = nullptr;
    bool _built = false;
};
