#pragma once

#include <QColor>
#include <QString>

class QLabel;

// Small widgets the details page and the booking form draw with.
namespace MarketPlaceParts {

// The colour as a style sheet value, alpha included.
QString css(const QColor &color);
// A style size as whole pixels, at least 1.
int px(double size);
// The colour at that share of its own opacity.
QColor faded(QColor color, double opacity);
// A label of the name in "DMSans" at that size, colour and weight.
QLabel *text(const QString &shown, const QString &name, double size, const QColor &color, int weight = 400);

} // namespace MarketPlaceParts
