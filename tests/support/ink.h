// Where a widget draws: the columns of its rendering that differ from its background.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <cstdlib>

// The left and right edge of what the widget draws over its top-left pixel,
// in the coordinates of `in` (a widget the drawn one is inside); empty when it
// draws nothing.
inline QRect inkColumns(QWidget *widget, const QWidget *in)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.pixel(0, 0);
    const auto differs = [background](QRgb pixel) {
        return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
                   std::abs(qBlue(pixel) - qBlue(background)) + std::abs(qAlpha(pixel) - qAlpha(background)) >
               120;
    };
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (differs(image.pixel(x, y))) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    }
    if (left < 0)
        return {};
    const qreal ratio = image.devicePixelRatio();
    const QPoint origin = widget->mapTo(in, QPoint(0, 0));
    return QRect(origin.x() + int(left / ratio), origin.y(), int((right - left) / ratio) + 1, widget->height());
}
