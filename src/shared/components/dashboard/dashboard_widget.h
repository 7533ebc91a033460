#pragma once

#include "modules/home/home_controller.h"
#include "shared/components/dashboard/dashboard_size.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

class PercentageChart;
class DashboardBarChart;
class QFrame;
class QLabel;
class QVBoxLayout;

using ScreenBuilder = std::function<QWidget *()>;

// A staff dashboard card: the summary card with the module's counts and its
// details button, and under it the chart panel with the gauge and the bars.
class DashboardWidget : public QWidget {
    Q_OBJECT
public:
    DashboardWidget(int newCount, QPixmap icon, int secondCount, QList<ChartSeries> series, QString title,
                    ScreenBuilder screenBuilder, QWidget *parent = nullptr);

    // Lays the card out for the window's width and the panel for the width
    // at hand (by default both are the window's); neither is wider than the
    // width at hand.
    void setWidths(int windowWidth, int availableWidth);

    // New counts and series from a redraw: the gauge animates from its value.
    void setData(int newCount, int secondCount, QList<ChartSeries> series);

    // The gauge's value: new ÷ second count (÷ 1 when that is 0).
    static double gaugeValue(int newCount, int secondCount);

    PercentageChart *gauge() const { return _gauge; }
    DashboardBarChart *barChart() const { return _barChart; }
    QFrame *summaryCard() const { return _card; }
    QFrame *chartPanel() const { return _panel; }
    DashboardSize cardSize() const { return _cardSize; }
    DashboardSize panelSize() const { return _panelSize; }

    void openDetails();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QFrame *_buildCard();
    void _buildPanel();
    void _sizeBarChart(DashboardBarChart *chart) const;

    int _newCount;
    QPixmap _icon;
    int _secondCount;
    QList<ChartSeries> _series;
    QString _title;
    ScreenBuilder _screenBuilder;
    QVBoxLayout *_layout;
    QFrame *_card;
    QLabel *_newValue = nullptr;
    QLabel *_secondValue = nullptr;
    QWidget *_panelHolder = nullptr;
    QFrame *_panel = nullptr;
    PercentageChart *_gauge = nullptr;
    DashboardBarChart *_barChart = nullptr;
    DashboardSize _cardSize;
    DashboardSize _panelSize;
    bool _widthsGiven = false;
};
