/*
 * Paints a round picture, or initials on a disc, and scales it smoothly while it is pressed. The
 * constructor decides between the two and starts the download, whose success and failure both end
 * in _settle, which repaints and emits the signal. Mouse events only set a target scale; the
 * animation moves the current scale towards it and the painting applies it, so the widget's own
 * size stays the same.
 */
#include "widgets/avatars/animated_avatar.h"

#include "platform/network_image_loader.h"
#include "shared/local/cache_helper.h"
#include "shared/utilities/initials.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int defaultRoom = 6; // around the circle, for the shadow and the grown size
constexpr int fittedRoom = 2;
const QColor pink = QColor::fromRgba(0xFFE91E63);

} // namespace

AnimatedAvatar::AnimatedAvatar(std::optional<QString> name, std::optional<QString> image, QWidget *parent)
    : QWidget(parent), _initials(buildAvatarByName(name)), _room(defaultRoom)
{
    // An empty path is treated like none, so that _image alone tells whether initials are drawn.
    if (image && !image->isEmpty())
        _image = std::move(image);
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    // Without a stored text link the base is just "storage/".
    _storageBase = (link.is_string() ? Json::toQString(link.get_string()) : QString()) + QStringLiteral("storage/");
    setFixedSize(sizeHint());
    _animation.setDuration(150);
    _animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _scale = value.toDouble();
        update();
    });
    if (_image) {
        const ImageWait *wait = NetworkImageLoader::instance().load(QUrl(_storageBase + *_image), this);
        connect(wait, &ImageWait::loaded, this, [this](const QImage &image) { _settle(image); });
        // A failure is passed on as a null image, which _settle records as failed.
        connect(wait, &ImageWait::failed, this, [this] { _settle(QImage()); });
    }
}

QString AnimatedAvatar::buildAvatarByName(const std::optional<QString> &name)
{
    return Initials::of(name.value_or(QString()), QStringLiteral("-"));
}

void AnimatedAvatar::fitTo(int side)
{
    _room = fittedRoom;
    // A side of 40 gives a disc of 36, and sizeHint adds the 2 on each side again. The lower limit
    // of 1 keeps a disc for sides of 4 or less, where the widget comes out 5 wide.
    _diameter = std::max(1, side - 2 * fittedRoom);
    setFixedSize(sizeHint());
    update();
}

QSize AnimatedAvatar::sizeHint() const
{
    return {_diameter + 2 * _room, _diameter + 2 * _room};
}

void AnimatedAvatar::_settle(const QImage &picture)
{
    _picture = picture;
    _failed = _picture.isNull();
    update();
    emit pictureSettled();
}

void AnimatedAvatar::_scaleTo(double scale)
{
    // Release and leave may both ask for 1.0; the second must not restart the running animation.
    if (_target == scale)
        return;
    _target = scale;
    _animation.stop();
    // Starts from the scale reached so far, so that a release halfway through the growth does not
    // jump.
    _animation.setStartValue(_scale);
    _animation.setEndValue(scale);
    _animation.start();
}

void AnimatedAvatar::mousePressEvent(QMouseEvent *event)
{
    // The event is not passed to QWidget, which would ignore it and let it go on to the parent.
    if (event->button() == Qt::LeftButton)
        _scaleTo(1.1);
}

void AnimatedAvatar::mouseReleaseEvent(QMouseEvent *)
{
    _scaleTo(1.0);
}

void AnimatedAvatar::leaveEvent(QEvent *)
{
    _scaleTo(1.0);
}

void AnimatedAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin in the middle, the scaling grows the disc evenly on all sides.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(_scale, _scale);
    const double diameter = _diameter;
    const QRectF circle(-diameter / 2.0, -diameter / 2.0, diameter, diameter);

    // The shadow: black at 26 %, 2 down, softened over a few rings.
    painter.setPen(Qt::NoPen);
    // Painted from the widest ring inwards with alphas 6, 13, 19 and 26, which add up where the
    // rings overlap, so the edge is faintest.
    for (int ring = 3; ring >= 0; --ring) {
        painter.setBrush(QColor(0, 0, 0, int(66 / 4.0 * (4 - ring) / 2.5)));
        painter.drawEllipse(circle.translated(0, 2).adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0));
    }

    if (!_image) {
        painter.setBrush(pink);
        painter.drawEllipse(circle);
        QFont font = this->font();
        // The letters keep their proportion to the disc: 18 pixels at the default 45, 14 at a
        // diameter of 36.
        font.setPixelSize(std::max(1, 18 * _diameter / defaultDiameter));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, _initials);
        return;
    }
    // While loading and after a failure just the shadow is seen.
    if (_picture.isNull())
        return;
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    // The picture covers the disc and keeps its shape: 200 by 100 becomes 90 by 45 for a diameter
    // of 45, and the clip cuts off what sticks out at the sides.
    const QImage cover =
        _picture.scaled(QSize(_diameter, _diameter), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QPointF(-cover.width() / 2.0, -cover.height() / 2.0), cover);
}
