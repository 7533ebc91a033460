#pragma once

#include <QGuiApplication>
#include <QPixmap>

// A transparent pixmap of that size in logical pixels, sharp on the screen's pixel ratio.
inline QPixmap transparentCanvas(QSize size)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap canvas(size * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    return canvas;
}
