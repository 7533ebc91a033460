// Where a widget draws and in what colours, as rendered.
#pragma once

#include <QHash>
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

// The colours a widget is drawn in, as rendered inside `in` (a widget it is
// inside, so that the grounds of its parents show through).
struct DrawnColours {
    QHash<QRgb, int> counts;
    QRgb ground = 0; // the colour of most pixels

    // Pixels whose red, green and blue lie within `tolerance` of the colour in sum.
    int near(QColor colour, int tolerance = 60) const
    {
        int found = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (std::abs(qRed(it.key()) - colour.red()) + std::abs(qGreen(it.key()) - colour.green()) +
                    std::abs(qBlue(it.key()) - colour.blue()) <=
                tolerance)
                found += it.value();
        }
        return found;
    }
};

inline DrawnColours drawnColours(const QWidget *widget, QWidget *in)
{
    const QImage image = in->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    const QRect box(widget->mapTo(in, QPoint(0, 0)) * ratio, widget->size() * ratio);
    DrawnColours drawn;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            ++drawn.counts[image.pixel(x, y)];
    }
    for (auto it = drawn.counts.cbegin(); it != drawn.counts.cend(); ++it) {
        if (it.value() > drawn.counts.value(drawn.ground))
            drawn.ground = it.key();
    }
    return drawn;
}

// How a picture is inked in one colour: its opaque pixels (alpha 128 and
// more), and those of them whose red, green and blue stray from the colour by
// more than the tolerance in sum.
struct Inked {
    int drawn = 0;
    int astray = 0;
};

inline Inked inkedIn(const QImage &picture, QColor colour, int tolerance)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    Inked inked;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 128)
                continue;
            ++inked.drawn;
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) >
                tolerance)
                ++inked.astray;
        }
    }
    return inked;
}
