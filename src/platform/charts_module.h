#pragma once

#include "platform/charts/bar_chart_data.h"

#include <QStringList>

class QWidget;

// Finds and loads the charts module (orvane_charts) on the first chart, so
// Qt Charts and Qt OpenGL stay out of the start. Without the module a chart
// shows its empty state, and one console line says why.
class ChartsModule {
public:
    // The chart view for the data, or null when the module is missing.
    static QWidget *makeBarChart(const BarChartData &data, QWidget *parent = nullptr);
    // Whether the module is loaded (loading it on the first call).
    static bool available();

    // Tests: look in these folders from the next load on, and forget the
    // module found (a loaded library stays mapped).
    static void setFoldersForTesting(const QStringList &folders);
    static void resetForTesting();
};
