/*
 * Draws a resource picture onto a transparent canvas, then recolours it if the colour is valid.
 */
#include "platform/tinted_picture.h"

#include "platform/pixmap_canvas.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

QPixmap tintedPicture(const QString &asset, QSize size, const QColor &color)
{
    const QString path = QStringLiteral(":/") + asset;
    const QRectF area(QPointF(0, 0), QSizeF(size));
    QPixmap image = transparentCanvas(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (asset.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer renderer(path);
        renderer.render(&painter, area);
    } else {
        painter.drawImage(area, QImage(path));
    }
    if (color.isValid()) {
        // SourceIn replaces the colour but keeps the alpha already drawn: a half-covered edge
        // pixel becomes the new colour at half strength, and empty pixels stay empty.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(area, color);
    }
    painter.end();
    return image;
}
