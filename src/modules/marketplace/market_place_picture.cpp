#include "modules/marketplace/market_place_picture.h"

#include "platform/network_image_loader.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor panelGrey = QColor(0xFFEEEEEEu);
const QColor iconGrey = QColor(0xFF9E9E9Eu);

} // namespace

MarketPlacePicture::MarketPlacePicture(const QString &address, BoxFit fit, double radius, Panel loading, Panel failed,
                                       QWidget *parent)
    : QWidget(parent), _address(address), _fit(fit), _radius(radius), _loading(std::move(loading)),
      _failed(std::move(failed))
{
    setObjectName(QStringLiteral("marketPlacePicture"));
    if (address.isEmpty()) {
        // No stateChanged is emitted here, since nobody can be connected yet during construction;
        // a caller has to read state() instead.
        _state = State::failed;
        return;
    }
    const ImageWait *wait = NetworkImageLoader::instance().load(_address, this);
    connect(wait, &ImageWait::loaded, this, [this](const QImage &image) {
        // Stored before _finish, so the state never says loaded ahead of the image.
        _image = image;
        _finish(State::loaded);
    });
    connect(wait, &ImageWait::failed, this, [this] { _finish(State::failed); });
    connect(wait, &ImageWait::progress, this, [this](qint64 received, qint64 total) {
        // 30 of 120 bytes gives 0.25; a total of 0 or less clears the share, and the clamp holds
        // it at 1 if more arrives than announced.
        _received =
            total > 0 ? std::optional<double>(std::clamp(double(received) / double(total), 0.0, 1.0)) : std::nullopt;
        update();
    });
}

void MarketPlacePicture::_finish(State state)
{
    _state = state;
    update();
    emit stateChanged();
}

QRectF MarketPlacePicture::placed(QSizeF picture, const QRectF &box, BoxFit fit)
{
    // Keeps the divisions below from dividing by zero.
    if (picture.isEmpty() || box.isEmpty())
        return box;
    QSizeF size = picture;
    // A 200x100 picture in a 100x100 box gives wide 0.5 and high 1: contain draws it 100x50, cover
    // 200x100 with 50 px beyond each side, which paintEvent clips.
    const double wide = box.width() / picture.width();
    const double high = box.height() / picture.height();
    switch (fit) {
    case BoxFit::fill: size = box.size(); break;
    case BoxFit::contain: size = picture * std::min(wide, high); break;
    case BoxFit::cover: size = picture * std::max(wide, high); break;
    case BoxFit::fitWidth: size = picture * wide; break;
    case BoxFit::fitHeight: size = picture * high; break;
    case BoxFit::none: break;
    case BoxFit::scaleDown: size = picture * std::min(1.0, std::min(wide, high)); break;
    }
    QRectF rect(QPointF(), size);
    rect.moveCenter(box.center());
    return rect;
}

void MarketPlacePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _radius, _radius);
    painter.setClipPath(clip);
    if (_state == State::loaded) {
        painter.drawImage(placed(QSizeF(_image.size()), QRectF(rect()), _fit), _image);
        return;
    }
    painter.fillRect(rect(), panelGrey);
    const Panel &panel = _state == State::loading ? _loading : _failed;
    if (panel.progress) {
        // A 20 px ring: the share received, or a fixed arc while the size is unknown.
        const QRectF ring(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18);
        painter.setPen(QPen(QColor(0xFFD6D6D6u), 2));
        painter.drawEllipse(ring);
        painter.setPen(QPen(QColor(0xFF6758EAu), 2, Qt::SolidLine, Qt::RoundCap));
        // QPainter counts sixteenths of a degree, counterclockwise from three o'clock: 90 * 16
        // starts the arc at the top, the minus sign runs it clockwise, and 0.25 spans 1440.
        const int span = int(std::lround(_received.value_or(0.25) * 360 * 16));
        painter.drawArc(ring, 90 * 16, -span);
    }
    const int iconSize = std::min(48, std::max(16, std::min(width(), height()) / 3));
    QRect iconBox(0, 0, iconSize, iconSize);
    // The text's line and its gap of 8 px lift the icon by half their height, so that both stand
    // centred as one block.
    const int textHeight = panel.text.isEmpty() ? 0 : fontMetrics().height() + 8;
    iconBox.moveCenter(QPoint(width() / 2, height() / 2 - textHeight / 2));
    if (panel.icon)
        painter.drawPixmap(iconBox, MaterialIcon::pixmap(*panel.icon, iconSize, iconGrey));
    if (!panel.text.isEmpty()) {
        painter.setPen(QColor(0xFF757575u));
        painter.drawText(QRect(0, iconBox.bottom() + 8, width(), fontMetrics().height()), Qt::AlignHCenter, panel.text);
    }
}
