#include "platform/material_icon.h"

#include <QGuiApplication>
#include <QPainter>

namespace MaterialIcon {

QPixmap pixmap(Glyph glyph, int size, const QColor &color)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap image(QSize(size, size) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    const char32_t code[] = {glyph};
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromUcs4(code, 1));
    return image;
}

QIcon icon(Glyph glyph, int size, const QColor &color)
{
    return QIcon(pixmap(glyph, size, color));
}

QLabel *label(Glyph glyph, int size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap(glyph, size, color));
    label->setFixedSize(size, size);
    return label;
}

} // namespace MaterialIcon
