#pragma once

// The three size classes of the dashboard cards, by the width at hand.
enum class DashboardSizeClass { Narrow, Medium, Wide };

struct DashboardSize {
    DashboardSizeClass sizeClass;
    double width;       // card and chart panel width
    double panelHeight; // chart panel height
    double gaugeSize;   // size handed to the gauge
    int padding;        // inner spacing and side margin of the chart panel

    static DashboardSize forWidth(double available);
    bool narrow() const { return sizeClass == DashboardSizeClass::Narrow; }
};
