#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

// Everything the charts module needs to draw a bar chart: plain Qt values,
// so the module shares no code with the application beyond this header.
struct BarChartSet {
    QString label;
    QColor color;
    QColor borderColor;
    QList<int> values; // one per category
};

struct BarChartData {
    QString title;
    QFont titleFont;
    QColor titleColor;
    int topMargin = 0;
    QStringList categories;
    QList<BarChartSet> sets;
    int highest = 1; // the value axis runs from 0 to here
    QFont labelsFont;
    QColor labelsColor;
    QColor categoryLineColor;
    QColor valueGridColor;
};
