#pragma once

#include "modules/home/home_controller.h"

#include <QChartView>

class QBarSeries;
class QBarCategoryAxis;

// The yearly bar chart of a dashboard card; the default series stands in
// while the list is empty.
class DashboardBarChart : public QChartView {
    Q_OBJECT
public:
    DashboardBarChart(const QList<ChartSeries> &series, const QString &title, bool narrow, QWidget *parent = nullptr);

    static QList<ChartSeries> _getDefaultData();

    QBarSeries *barSeries() const { return _bars; }
    QBarCategoryAxis *categoryAxis() const { return _categories; }

private:
    QBarSeries *_bars;
    QBarCategoryAxis *_categories;
};
