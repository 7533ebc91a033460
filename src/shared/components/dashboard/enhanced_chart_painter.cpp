#include "shared/components/dashboard/enhanced_chart_painter.h"

#include "shared/components/dashboard/dashboard_text.h"

#include <QConicalGradient>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <numbers>
#include <optional>

namespace {

// Three box blurs in a row come close to a normal blur of that sigma.
void blur(QImage &image, double sigma)
{
    const int radius = std::max(1, int(std::lround(sigma * 0.87)));
    const int w = image.width();
    const int h = image.height();
    QImage scratch(image.size(), image.format());
    auto pass = [&](const QImage &from, QImage &to, bool horizontal) {
        const int length = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        for (int line = 0; line < lines; ++line) {
            auto pixel = [&](const QImage &img, int i) -> QRgb {
                return horizontal ? reinterpret_cast<const QRgb *>(img.constScanLine(line))[i]
                                  : reinterpret_cast<const QRgb *>(img.constScanLine(i))[line];
            };
            int sum[4] = {0, 0, 0, 0};
            for (int i = -radius; i <= radius; ++i) {
                const QRgb p = pixel(from, std::clamp(i, 0, length - 1));
                sum[0] += qAlpha(p), sum[1] += qRed(p), sum[2] += qGreen(p), sum[3] += qBlue(p);
            }
            const int span = 2 * radius + 1;
            for (int i = 0; i < length; ++i) {
                const QRgb value = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
                if (horizontal)
                    reinterpret_cast<QRgb *>(to.scanLine(line))[i] = value;
                else
                    reinterpret_cast<QRgb *>(to.scanLine(i))[line] = value;
                const QRgb out = pixel(from, std::clamp(i - radius, 0, length - 1));
                const QRgb in = pixel(from, std::clamp(i + radius + 1, 0, length - 1));
                sum[0] += qAlpha(in) - qAlpha(out), sum[1] += qRed(in) - qRed(out);
                sum[2] += qGreen(in) - qGreen(out), sum[3] += qBlue(in) - qBlue(out);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(image, scratch, true);
        pass(scratch, image, false);
    }
}

// The shapes `draw` paints, blurred, on a layer over `area` (in the
// painter's pixels) and the blur's margin around it; with `shape`, the part
// of it within that margin around the shape's bounds. The blur leaves the
// pixels beyond the margin as they are, so that part holds the same pixels.
template <typename Draw>
QImage blurredLayer(QRect area, double sigma, Draw draw, QPoint *origin, std::optional<QRect> shape = {})
{
    const int margin = int(std::ceil(sigma * 3));
    QRect layerRect = area.adjusted(-margin, -margin, margin, margin);
    if (shape)
        layerRect &= shape->adjusted(-margin, -margin, margin, margin);
    QImage layer(layerRect.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-layerRect.topLeft());
        draw(p);
    }
    blur(layer, sigma);
    *origin = layerRect.topLeft();
    return layer;
}

QRect wholeArea(QSizeF size)
{
    return QRect(0, 0, int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// The blurred glow under the track depends on nothing but its size, stroke
// and colour, so the gauge's animation frames share it.
struct GlowLayer {
    QSizeF size;
    double stroke = 0;
    QRgb color = 0;
    QImage layer;
    QPoint origin;
};

const GlowLayer &cachedGlow(QSizeF size, double stroke, const QColor &color,
                            const std::function<void(QPainter &)> &draw)
{
    static std::deque<GlowLayer> recent;
    constexpr std::size_t kept = 8;
    const auto found = std::ranges::find_if(recent, [&](const GlowLayer &glow) {
        return glow.size == size && glow.stroke == stroke && glow.color == color.rgba();
    });
    if (found != recent.end())
        return *found;
    if (recent.size() == kept)
        recent.pop_back();
    GlowLayer glow{size, stroke, color.rgba(), {}, {}};
    glow.layer = blurredLayer(wholeArea(size), 8, draw, &glow.origin);
    recent.push_front(std::move(glow));
    return recent.front();
}

} // namespace

EnhancedChartPainter::EnhancedChartPainter(double progress, double strokeWidth, QColor primaryColor,
                                           QColor secondaryColor)
    : _progress(progress), _strokeWidth(strokeWidth), _primaryColor(primaryColor), _secondaryColor(secondaryColor)
{
}

bool EnhancedChartPainter::shouldRepaint(const EnhancedChartPainter &old) const
{
    return old._progress != _progress || old._strokeWidth != _strokeWidth;
}

std::optional<QPointF> EnhancedChartPainter::markerCentre(QSizeF size) const
{
    if (_progress >= 1)
        return std::nullopt;
    const double radius = size.width() / 2 - _strokeWidth / 2;
    const double angle = std::numbers::pi + _progress * std::numbers::pi;
    return QPointF(size.width() / 2 + radius * std::cos(angle), size.height() + radius * std::sin(angle));
}

int EnhancedChartPainter::paint(QPainter &painter, QSizeF size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() / 2, size.height());
    const double t = _strokeWidth;
    const double radius = size.width() / 2 - t / 2;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles counter-clockwise in 1/16 degree; the arcs run from the
    // left end clockwise over the top.
    auto arc = [&](QPainter &p, double sweep) {
        QPainterPath path;
        path.arcMoveTo(circle, 180);
        path.arcTo(circle, 180, -sweep * 180);
        p.drawPath(path);
    };
    int layers = Glow | Track;

    const GlowLayer &glow = cachedGlow(size, t, _primaryColor, [&](QPainter &p) {
        p.setPen(QPen(withOpacity(_primaryColor, 0.1), t + 4, Qt::SolidLine, Qt::FlatCap));
        arc(p, 1);
    });
    painter.drawImage(glow.origin, glow.layer);

    // A conical gradient from 0 degrees runs counter-clockwise; the top half
    // is its first half, from the right end (0) to the left end (0.5).
    QConicalGradient track(centre, 0);
    track.setColorAt(0.5, withOpacity(_secondaryColor, 0.1));
    track.setColorAt(0.25, withOpacity(_secondaryColor, 0.2));
    track.setColorAt(0, withOpacity(_secondaryColor, 0.1));
    track.setColorAt(1, withOpacity(_secondaryColor, 0.1));
    painter.setPen(QPen(QBrush(track), t, Qt::SolidLine, Qt::RoundCap));
    arc(painter, 1);

    if (_progress > 0) {
        const double p = std::min(_progress, 1.0);
        QConicalGradient fill(centre, 0);
        fill.setColorAt(0.5, _primaryColor);
        fill.setColorAt(0.5 - p / 4, withOpacity(_primaryColor, 0.9));
        fill.setColorAt(0.5 - p / 2, withOpacity(_primaryColor, 0.8));
        painter.setPen(QPen(QBrush(fill), t, Qt::SolidLine, Qt::RoundCap));
        arc(painter, p);
        layers |= Progress;

        if (const auto marker = markerCentre(size)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(_primaryColor);
            painter.drawEllipse(*marker, t / 2, t / 2);
            // The halo's layer covers only the halo, with a pixel for the
            // antialiased edge: the marker moves with every animation frame.
            const double haloRadius = t / 1.5;
            const QRect halo = QRectF(*marker - QPointF(haloRadius, haloRadius), QSizeF(2, 2) * haloRadius)
                                   .toAlignedRect()
                                   .adjusted(-1, -1, 1, 1);
            QPoint origin;
            const QImage layer = blurredLayer(
                wholeArea(size), 4,
                [&](QPainter &blurred) {
                    blurred.setPen(Qt::NoPen);
                    blurred.setBrush(withOpacity(_primaryColor, 0.3));
                    blurred.drawEllipse(*marker, haloRadius, haloRadius);
                },
                &origin, halo);
            painter.drawImage(origin, layer);
            layers |= Marker;
        }
    }
    painter.restore();
    return layers;
}
