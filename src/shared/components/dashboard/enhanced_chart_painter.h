#pragma once

#include "shared/network/color_manager.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <optional>

class QPainter;

// Paints the half-circle gauge: glow, track, progress arc and end marker,
// centred on the middle of the bottom edge.
class EnhancedChartPainter {
public:
    enum Layer { Glow = 1, Track = 2, Progress = 4, Marker = 8 };

    EnhancedChartPainter(double progress, double strokeWidth, QColor primaryColor = ColorManager::mainColor,
                         QColor secondaryColor = ColorManager::mainColorDark);

    // Returns the layers drawn.
    int paint(QPainter &painter, QSizeF size) const;
    bool shouldRepaint(const EnhancedChartPainter &old) const;

    // Where the end marker sits; none at a progress of 1 or more.
    std::optional<QPointF> markerCentre(QSizeF size) const;

    double progress() const { return _progress; }
    double strokeWidth() const { return _strokeWidth; }

private:
    double _progress;
    double _strokeWidth;
    QColor _primaryColor;
    QColor _secondaryColor;
};
