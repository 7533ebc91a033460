#include "demo_backend.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

// A round-friendly portrait placeholder: a soft two-tone gradient with a head and shoulders.
QByteArray portrait(QColor top, QColor bottom)
{
    QImage image(96, 96, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, 96);
    background.setColorAt(0, top);
    background.setColorAt(1, bottom);
    painter.fillRect(image.rect(), background);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawEllipse(QPointF(48, 38), 17, 17);
    painter.drawEllipse(QRectF(18, 62, 60, 60));
    painter.end();
    return pngBytes(image);
}

} // namespace

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void DemoBackend::_installStorageRoutes()
{
    // The demo employees' pictures under the file storage.
    const QList<QPair<QString, QPair<QColor, QColor>>> pictures = {
        {QStringLiteral("avatars/dana.png"), {QColor(0x67, 0x58, 0xEA), QColor(0x1B, 0x16, 0x42)}},
        {QStringLiteral("avatars/sam.png"), {QColor(0x26, 0xA6, 0x9A), QColor(0x00, 0x4D, 0x40)}},
    };
    for (const auto &[path, colours] : pictures) {
        const QByteArray png = portrait(colours.first, colours.second);
        _server.route("GET", QStringLiteral("/storage/") + path,
                      [png](const RecordedRequest &) { return ScriptedAnswer::text(200, png, "image/png"); });
    }
}
