/*
 * Draws one image at a scale and an offset, and turns wheel, pinch, mouse and key input into
 * changes of these two. Zooming and fitting set the scale first and then call _moveTo, which
 * bounds the offset by the scaled size and asks for a repaint. While the scale changes, a timer
 * keeps restarting and frames are scaled on the fly; once it runs out, a reduced picture is drawn
 * from a copy made for that scale.
 */
#include "widgets/image_viewer/zoomable_image_view.h"

#include "platform/material_icon.h"
#include "platform/network_image_loader.h"
#include "platform/progress_circle.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QRegion>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A wheel notch, a key press and a pinch step each zoom by about this much.
constexpr double zoomStep = 1.25;
constexpr int panStep = 48;
// How long the zoom must rest before the picture is scaled once for it.
constexpr int restMs = 150;

const QColor brokenGround = QColor::fromRgba(0xFF424242);

} // namespace

ZoomableImageView::ZoomableImageView(Options options, QWidget *parent)
    : QWidget(parent), _options(std::move(options)), _spinner(new ProgressCircle(36, 4, _options.spinner, this))
{
    setObjectName(QStringLiteral("zoomableImage"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the view before a paint, so paintEvent lays down the background itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    grabGesture(Qt::PinchGesture);
    _spinner->hide();
    _rest.setSingleShot(true);
    _rest.setInterval(restMs);
    // The repaint at the timeout is what makes the smooth copy, as no other event need follow the
    // last zoom step.
    connect(&_rest, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ZoomableImageView::load(const QUrl &address)
{
    // The former wait goes first, so that its late answer cannot replace the picture asked for
    // now.
    _dropWait();
    _wait = NetworkImageLoader::instance().load(address, this);
    connect(_wait, &ImageWait::loaded, this, [this](const QImage &image) { setImage(image); });
    connect(_wait, &ImageWait::failed, this, [this] { setImage(QImage()); });
    _setState(State::Loading);
}

void ZoomableImageView::_dropWait()
{
    // Also from inside its own signal: the wait goes once the signal is done.
    if (_wait) {
        _wait->disconnect(this);
        _wait->deleteLater();
    }
    _wait = nullptr;
}

void ZoomableImageView::setImage(const QImage &image)
{
    _dropWait();
    // A new picture of the same size gets the same fit scale, so a copy left from the old one
    // would pass for current.
    _scaled = QImage();
    _scaledFor = 0;
    if (image.isNull()) {
        _image = QImage();
        _setState(State::Broken);
        return;
    }
    // The formats the painter copies without converting.
    _image =
        image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Fits before the state changes, so that listeners to stateChanged find the new scale and
    // place.
    fit();
    _setState(State::Shown);
}

double ZoomableImageView::fitScale() const
{
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return 1;
    // The smaller ratio keeps both sides inside. An image of 1600 by 900 in a view of 800 by 600
    // has the ratios 0.5 and 0.67; at 0.5 it shows as 800 by 450.
    return std::min(double(width()) / _image.width(), double(height()) / _image.height());
}

double ZoomableImageView::coverScale() const
{
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return 1;
    // The larger ratio leaves no side open: the same image at 0.67 is about 1067 by 600.
    return std::max(double(width()) / _image.width(), double(height()) / _image.height());
}

QRectF ZoomableImageView::pictureRect() const
{
    return QRectF(_offset, QSizeF(_image.size()) * _scale);
}

void ZoomableImageView::zoomTo(double scale, QPointF anchor)
{
    if (_image.isNull())
        return;
    // The lower bound must not exceed the upper one. The default options ensure this, since the
    // fit scale is never above the cover scale; other options have to keep to it too.
    const double bounded = std::clamp(scale, minScale(), maxScale());
    // The image point under the anchor, found with the old scale and therefore before it changes.
    // With offset 0, scale 0.5 and anchor 400 it is 800; at scale 1 the new offset is 400 - 800 =
    // -400.
    const QPointF spot = (anchor - _offset) / _scale;
    _scale = bounded;
    // From here on a resize holds the scale within its bounds instead of fitting it again.
    _fitted = false;
    _moveTo(anchor - spot * _scale);
}

void ZoomableImageView::fit()
{
    _scale = fitScale();
    _fitted = true;
    // The old offset does not matter, as a fitted picture is centred along both sides.
    _moveTo(_offset);
}

void ZoomableImageView::_setState(State state)
{
    _spinner->setVisible(state == State::Loading);
    _updateCursor();
    update();
    // A picture that replaces a shown one needs the repaint above, but the signal goes out only
    // for a real change.
    if (state == _state)
        return;
    _state = state;
    emit stateChanged(state);
}

void ZoomableImageView::_moveTo(QPointF offset)
{
    _offset = _bounded(offset);
    // Each further zoom step restarts the wait, while a pan at a scale that already has its copy
    // does not.
    if (_scaledFor != _scale)
        _rest.start();
    _updateCursor();
    update();
}

QPointF ZoomableImageView::_bounded(QPointF offset) const
{
    const QSizeF shown = QSizeF(_image.size()) * _scale;
    // Treats one axis. A picture 450 high in a view of 600 sits at 75; one 1600 wide in a view of
    // 800 may lie anywhere from -800 to 0.
    const auto along = [](double at, double picture, double view) {
        if (picture <= view)
            return (view - picture) / 2;
        return std::clamp(at, view - picture, 0.0);
    };
    return {along(offset.x(), shown.width(), width()), along(offset.y(), shown.height(), height())};
}

void ZoomableImageView::_updateCursor()
{
    const QRectF shown = pictureRect();
    // The half pixel keeps rounding in the scale from making a fitted picture look movable.
    const bool movable = _state == State::Shown && (shown.width() > width() + 0.5 || shown.height() > height() + 0.5);
    if (!movable)
        unsetCursor();
    else
        setCursor(_dragFrom ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

bool ZoomableImageView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is the change since the last event, so 0.1 means a factor of
            // 1.1.
            zoomBy(1 + gesture->value(), gesture->position());
            return true;
        }
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            if (_fitted)
                zoomTo(std::max(coverScale(), 2 * fitScale()), gesture->position());
            else
                fit();
            return true;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            // The factor is relative to the previous step and so multiplies the current scale; the
            // centre comes in screen coordinates.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

void ZoomableImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    if (_image.isNull())
        return;
    // Both bounds follow the view's size, so even a scale chosen by the user has to be held within
    // them again.
    if (_fitted)
        _scale = fitScale();
    else
        _scale = std::clamp(_scale, minScale(), maxScale());
    _moveTo(_offset);
}

void ZoomableImageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    if (_state == State::Broken) {
        painter.fillRect(area, brokenGround);
        const QPixmap sign = MaterialIcon::pixmap(MaterialIcon::brokenImage, 64, Qt::white);
        const QSizeF size = sign.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), sign);
        return;
    }
    if (_state != State::Shown) {
        painter.fillRect(area, _options.background);
        return;
    }
    // The ground only where the picture leaves room.
    const QRect picture = pictureRect().toAlignedRect();
    for (const QRect &part : QRegion(area).subtracted(QRegion(picture)))
        painter.fillRect(part, _options.background);
    _paintPicture(painter, area & picture);
}

void ZoomableImageView::_paintPicture(QPainter &painter, const QRect &area)
{
    if (area.isEmpty())
        return;
    // A reduced picture is scaled once when the zoom rests and then copied
    // as it is; an enlarged one scales only the part in view.
    if (_scale < 1 && !_rest.isActive()) {
        if (_scaledFor != _scale || _scaled.isNull()) {
            // At least one pixel each way: a side of 1 at scale 0.25 would round to 0, and scaling
            // to an empty size gives a null image.
            const QSize size(std::max(1, int(std::lround(_image.width() * _scale))),
                             std::max(1, int(std::lround(_image.height() * _scale))));
            _scaled = _image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            _scaledFor = _scale;
        }
        // A whole-pixel origin lets the copy be drawn without blending. With the origin at 40,
        // view column 100 shows column 60 of the copy.
        const QPoint origin(int(std::lround(_offset.x())), int(std::lround(_offset.y())));
        painter.drawImage(area.topLeft(), _scaled, area.translated(-origin));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Undoes offset and scale to find the visible part of the image. With offset -400 and scale 2,
    // a strip 800 wide from view column 0 comes from image column 200 and is 400 wide.
    const QRectF source(QPointF(area.topLeft() - _offset) / _scale, QSizeF(area.size()) / _scale);
    painter.drawImage(QRectF(area), _image, source);
}

void ZoomableImageView::wheelEvent(QWheelEvent *event)
{
    // A wheel reports 120 per notch; when there is no vertical angle, 50 pixels of scrolling count
    // as a notch.
    const double notches =
        event->angleDelta().y() != 0 ? event->angleDelta().y() / 120.0 : event->pixelDelta().y() / 50.0;
    // Powers make steps add up: two notches give 1.5625, and a notch back undoes one forward
    // unless a bound stopped it.
    if (notches != 0)
        zoomBy(std::pow(zoomStep, notches), event->position());
    // Accepted even when the scale is at its bound, so that a parent does not scroll instead.
    event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _dragFrom = event->position();
    _dragOffset = _offset;
    _updateCursor();
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragFrom) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Measured from the press and not from the last move, so the distance lost at an edge does not
    // add up and the grabbed point returns under the pointer.
    _moveTo(_dragOffset + (event->position() - *_dragFrom));
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && _dragFrom) {
        // Cleared before the cursor is updated, which picks the closed or open hand by it.
        _dragFrom.reset();
        _updateCursor();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Zooms in to at least twice the fit scale, because for a picture of the view's own shape the
// cover scale equals the fit scale and nothing would change. A scale below the fit, possible when
// minOfFit is under 1, also counts as zoomed out.
void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // From the whole picture in to where it covers the view, and back.
    if (_fitted || _scale < fitScale())
        zoomTo(std::max(coverScale(), 2 * fitScale()), event->position());
    else
        fit();
}

void ZoomableImageView::keyPressEvent(QKeyEvent *event)
{
    // QRectF gives the exact middle, where the centre of a QRect is rounded to whole pixels.
    const QPointF centre = QRectF(rect()).center();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomBy(zoomStep, centre); break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: zoomBy(1 / zoomStep, centre); break;
    case Qt::Key_0: fit(); break;
    // The picture moves against the arrow: Left shifts it to the right and so uncovers what lies
    // on the left.
    case Qt::Key_Left: _panBy({panStep, 0}); break;
    case Qt::Key_Right: _panBy({-panStep, 0}); break;
    case Qt::Key_Up: _panBy({0, panStep}); break;
    case Qt::Key_Down: _panBy({0, -panStep}); break;
    // Returns before the accept below, so that the base class decides about keys not used here.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}
