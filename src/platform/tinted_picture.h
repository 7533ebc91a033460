#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

// An asset picture (SVG or raster, from the resources under ":/") drawn at
// that size with its shape in the one colour; an invalid colour keeps the
// picture's own colours.
QPixmap tintedPicture(const QString &asset, QSize size, const QColor &color);
