/*
 * Loads the pictures of the home screen and paints them on carousel pages and on a single-picture
 * panel. HomePicture settles local paths in its constructor and fetches others over the network,
 * then emits changed() when the reply ends. Both widgets own a HomePicture, repaint on that signal
 * and hand it a rectangle under a rounded clip. It paints the picture there, or a gradient with an
 * icon while there is no pixmap to show.
 */
#include "modules/home/carousel_image_page.h"

#include "platform/material_icon.h"
#include "shared/network/color_manager.h"
#include "shared/network/network_access.h"
#include "widgets/text/plain_label.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A path that names no file of the storage folder: a built-in name, or one
// that climbs out of the folder.
bool isLocal(const QString &path)
{
    // Such a path is never joined to the storage address: "assets/a.png", "/a.png" and
    // "x/../a.png" all stay out of the network branch.
    return path.startsWith(QLatin1String("assets/")) || QDir::isAbsolutePath(path) ||
           path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace

QString HomePicture::bundledPicture(const QString &path)
{
    // cleanPath must leave the path unchanged, so "assets/../a.png" or "assets//a.png" yields an
    // empty result instead of a resource.
    if (!path.startsWith(QLatin1String("assets/")) || QDir::cleanPath(path) != path || path.contains(QLatin1Char('\\')))
        return {};
    const QString resource = QStringLiteral(":/") + path;
    return QFile::exists(resource) ? resource : QString();
}

HomePicture::HomePicture(const QString &path, const QString &storageUrl, QObject *parent) : QObject(parent)
{
    if (isLocal(path)) {
        const QString resource = bundledPicture(path);
        // Settled without changed(): an owner can connect only after construction, so it finds
        // this state on its first paint.
        _state = !resource.isEmpty() && _pixmap.load(resource) ? State::Loaded : State::Placeholder;
        return;
    }
    const QUrl url(storageUrl + path);
    const QString scheme = url.scheme();
    // Checked on the joined address: with an empty storage address "a.png" has no scheme and ends
    // as Broken.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        _state = State::Broken;
        return;
    }
    _reply = networkAccess().get(QNetworkRequest(url));
    // The picture owns the reply, so destroying the picture early also ends the download.
    _reply->setParent(this);
    connect(_reply, &QNetworkReply::finished, this, [this] {
        QNetworkReply *reply = _reply;
        const bool ok = reply->error() == QNetworkReply::NoError && _pixmap.loadFromData(reply->readAll());
        _state = ok ? State::Loaded : State::Broken;
        reply->deleteLater();
        emit changed();
    });
}

void HomePicture::paint(QPainter &painter, const QRectF &area) const
{
    painter.save();
    if (_state == State::Loaded) {
        const QSizeF source = _pixmap.size() / _pixmap.devicePixelRatio();
        // The larger ratio covers the area and the excess is cropped evenly. A 200x100 picture in
        // a 100x100 area gives k = max(0.5, 1) = 1, so the crop is 100x100 starting at x = 50.
        const double k = std::max(area.width() / source.width(), area.height() / source.height());
        const QSizeF crop(area.width() / k, area.height() / k);
        const QRectF from(QPointF((source.width() - crop.width()) / 2, (source.height() - crop.height()) / 2), crop);
        // The source rectangle is in the pixmap's own pixels, so the logical crop is scaled back
        // by the device pixel ratio.
        painter.drawPixmap(
            area, _pixmap,
            QRectF(from.topLeft() * _pixmap.devicePixelRatio(), from.size() * _pixmap.devicePixelRatio()));
    } else {
        QLinearGradient fill(area.topLeft(), area.bottomRight());
        fill.setColorAt(0, ColorManager::secondColor);
        fill.setColorAt(1, ColorManager::mainColorWhite);
        painter.fillRect(area, fill);
        const auto glyph = _state == State::Broken ? MaterialIcon::brokenImage : MaterialIcon::image;
        // A quarter of the shorter side, but at least 16: a 200x100 area gives 25, a 40x40 one
        // gives 16 rather than 10.
        const int size = std::max(16, int(std::min(area.width(), area.height()) / 4));
        const QPixmap icon = MaterialIcon::pixmap(glyph, size, ColorManager::mainColor);
        painter.drawPixmap(area.center() - QPointF(size / 2.0, size / 2.0), icon);
    }
    painter.restore();
}

CarouselImagePage::CarouselImagePage(const QString &path, const QString &storageUrl, int position, int count,
                                     QWidget *parent)
    : QWidget(parent), _picture(new HomePicture(path, storageUrl, this)), _position(position), _count(count)
{
    connect(_picture, &HomePicture::changed, this, qOverload<>(&QWidget::update));
}

void CarouselImagePage::setFront(bool front)
{
    _front = front;
    update();
}

QString CarouselImagePage::badgeText() const
{
    return QStringLiteral("%1/%2").arg(_position + 1).arg(_count);
}

void CarouselImagePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    if (!_front) {
        // A side page shrinks about its centre: 400x200 becomes 360x180, inset by 20 and 10.
        const QSizeF smaller = area.size() * 0.9;
        area = QRectF(area.center() - QPointF(smaller.width() / 2, smaller.height() / 2), smaller);
    }
    QPainterPath shape;
    shape.addRoundedRect(area, 20, 20);
    if (_front) {
        for (int i = 4; i >= 1; --i) {
            painter.setPen(Qt::NoPen);
            QColor shadow = ColorManager::mainColor;
            shadow.setAlpha(14);
            painter.setBrush(shadow);
            painter.drawRoundedRect(area.adjusted(-i, -i + 3, i, i + 3), 20 + i, 20 + i);
        }
        QLinearGradient fill(area.topLeft(), area.bottomRight());
        fill.setColorAt(0, ColorManager::mainColor);
        fill.setColorAt(1, ColorManager::mainColorDark);
        painter.fillPath(shape, fill);
    } else {
        painter.fillPath(shape, QColor(0xE5, 0xE7, 0xEB));
    }
    painter.setClipPath(shape);
    // The inset leaves a 4-pixel frame of the gradient showing around the front picture.
    const QRectF picture = _front ? area.adjusted(4, 4, -4, -4) : area;
    _picture->paint(painter, picture);
    if (_front) {
        QLinearGradient dark(picture.topLeft(), picture.bottomLeft());
        // The upper half stays clear, since a gradient extends its first colour back to the start;
        // darkening begins at mid-height.
        dark.setColorAt(0.5, Qt::transparent);
        dark.setColorAt(1, QColor(0, 0, 0, 140));
        painter.fillRect(picture, dark);
        painter.setClipping(false);
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setBold(true);
        painter.setFont(font);
        const QString text = badgeText();
        // Leaves 8 pixels on either side of the text; the badge grows leftwards from a fixed right
        // edge.
        const double w = QFontMetricsF(font).horizontalAdvance(text) + 16;
        const QRectF badge(area.right() - 12 - w, area.top() + 12, w, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 110));
        painter.drawRoundedRect(badge, 11, 11);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, text);
    }
}

SingleImageView::SingleImageView(const QString &path, const QString &storageUrl, QWidget *parent)
    : QWidget(parent), _picture(new HomePicture(path, storageUrl, this))
{
    connect(_picture, &HomePicture::changed, this, qOverload<>(&QWidget::update));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    // The stretch pushes the label to the bottom, into the strip that paintEvent leaves free.
    layout->addStretch(1);
    auto *label = new PlainLabel(QStringLiteral("Featured Service"));
    label->setObjectName(QStringLiteral("featured"));
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(18);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColorManager::mainColorDark);
    label->setPalette(palette);
    layout->addWidget(label);
}

void SingleImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = QRectF(rect()).adjusted(8, 8, -8, -8);
    QPainterPath shape;
    shape.addRoundedRect(card, 20, 20);
    painter.fillPath(shape, Qt::white);
    painter.setClipPath(shape);
    // The faint copy fills the card; the picture sits over it above the label.
    painter.setOpacity(0.15);
    _picture->paint(painter, card);
    painter.setOpacity(1);
    // At a height of 300 the card spans 8 to 292 and this picture ends at 244, while the label
    // ends at 288.
    const QRectF front = card.adjusted(24, 16, -24, -48);
    QPainterPath inner;
    inner.addRoundedRect(front, 14, 14);
    painter.setClipPath(inner);
    _picture->paint(painter, front);
}
