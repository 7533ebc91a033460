/*
 * Paints a HomePicture clipped to a circle, or a person icon on grey, and emits tapped() on a left
 * click.
 */
#include "modules/home/home_avatar.h"

#include "modules/home/carousel_image_page.h"
#include "platform/material_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

HomeAvatar::HomeAvatar(const QString &image, const QString &storageUrl, int size, QWidget *parent) : QWidget(parent)
{
    setFixedSize(size, size);
    // Without an image _picture stays null, which showsPlaceholder() checks first.
    if (!image.isEmpty()) {
        _picture = new HomePicture(image, storageUrl, this);
        connect(_picture, &HomePicture::changed, this, qOverload<>(&QWidget::update));
    }
}

bool HomeAvatar::showsPlaceholder() const
{
    // Also true while a download is still running; the repaint on changed() swaps the picture in.
    return !_picture || _picture->state() != HomePicture::State::Loaded;
}

void HomeAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    if (!showsPlaceholder()) {
        // HomePicture::paint fills the whole square, so the clip is what makes it round.
        painter.setClipPath(circle);
        _picture->paint(painter, QRectF(rect()));
        return;
    }
    painter.fillPath(circle, QColor(0xE0, 0xE0, 0xE0));
    const int icon = width() / 2;
    painter.drawPixmap(QPointF((width() - icon) / 2.0, (height() - icon) / 2.0),
                       MaterialIcon::pixmap(MaterialIcon::person, icon, QColor(0x75, 0x75, 0x75)));
}

void HomeAvatar::mouseReleaseEvent(QMouseEvent *event)
{
    // A release dragged outside the avatar does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}
