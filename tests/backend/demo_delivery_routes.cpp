// The demo's delivery photos, served from storage under "deliveries/": a
// parcel at a door, a signed slip and a stacked pallet, drawn at start.
#include "demo_delivery_routes.h"

#include "demo_backend.h"

#include <QImage>
#include <QPainter>

namespace {

// A photo-like picture: a wall and floor in two tones with a box on them.
QByteArray deliveryPhoto(QColor wall, QColor floor, QColor box, int boxes)
{
    QImage image(480, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, 360);
    ground.setColorAt(0, wall.lighter(115));
    ground.setColorAt(0.62, wall);
    ground.setColorAt(0.63, floor);
    ground.setColorAt(1, floor.darker(120));
    painter.fillRect(image.rect(), ground);
    // A door behind the parcels.
    painter.setPen(Qt::NoPen);
    painter.setBrush(wall.darker(135));
    painter.drawRect(QRectF(300, 40, 120, 190));
    painter.setBrush(QColor(0xF5, 0xD0, 0x6B));
    painter.drawEllipse(QPointF(405, 140), 5, 5);
    for (int index = 0; index < boxes; ++index) {
        const QRectF front(90 + index * 60, 170 - index * 55, 150, 110);
        painter.setBrush(box.darker(110 + index * 8));
        painter.drawRect(front);
        painter.setBrush(box.lighter(112));
        painter.drawPolygon(QPolygonF{front.topLeft(), front.topLeft() + QPointF(30, -22),
                                      front.topRight() + QPointF(30, -22), front.topRight()});
        painter.setBrush(QColor(0xC8, 0xA4, 0x6E));
        painter.drawRect(QRectF(front.center().x() - 10, front.top(), 20, front.height()));
    }
    painter.end();
    return pngBytes(image);
}

} // namespace

void installDeliveryDemo(StandInBackend &server, QHash<QString, Json::Array> &models)
{
    Q_UNUSED(models);
    const QList<QPair<QString, QByteArray>> photos = {
        {QStringLiteral("deliveries/door-drop.png"),
         deliveryPhoto(QColor(0x9E, 0xA7, 0xB3), QColor(0x6D, 0x5F, 0x52), QColor(0xC9, 0x96, 0x5A), 1)},
        {QStringLiteral("deliveries/reception.png"),
         deliveryPhoto(QColor(0xD8, 0xCF, 0xC4), QColor(0x8A, 0x8F, 0x96), QColor(0xB9, 0x84, 0x4E), 2)},
        {QStringLiteral("deliveries/pallet.png"),
         deliveryPhoto(QColor(0x7E, 0x8C, 0x7A), QColor(0x55, 0x55, 0x55), QColor(0xD0, 0xA0, 0x60), 3)},
        {QStringLiteral("deliveries/loading-dock.png"),
         deliveryPhoto(QColor(0x5C, 0x6B, 0x80), QColor(0x3E, 0x3E, 0x44), QColor(0xB0, 0x7A, 0x44), 2)},
    };
    for (const auto &[path, bytes] : photos) {
        server.route("GET", QStringLiteral("/storage/") + path,
                     [data = bytes](const RecordedRequest &) { return ScriptedAnswer::text(200, data, "image/png"); });
    }
}
