/*
 * Draws a round avatar from a picture fetched over the network or from a name's initials. The
 * constructor starts the load; progress updates _fraction, and success and failure both end in
 * _settle, which leaves a picture or a null image. paintEvent works from that state alone: the
 * picture first, then the loading ring, then the initials.
 */
#include "modules/manager/team_avatar.h"

#include "platform/network_image_loader.h"
#include "platform/progress_circle.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/initials.h"
#include "shared/utilities/json.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

const QColor lightGrey = QColor::fromRgba(0xFFEEEEEE);

// The two parts are joined as they stand, so the link has to bring its own closing slash. A link
// that is not a string counts as empty.
QString storageAddress()
{
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    return (link.is_string() ? Json::toQString(link.get_string()) : QString()) + QStringLiteral("storage/");
}

} // namespace

TeamAvatar::TeamAvatar(const std::optional<QString> &image, const std::optional<QString> &name, int diameter,
                       int initialsPoints, QWidget *parent)
    : QWidget(parent), _initials(Initials::of(name.value_or(QString()), QStringLiteral("?"))), _diameter(diameter),
      _initialsPoints(initialsPoints)
{
    setFixedSize(diameter, diameter);
    // Without a path nothing is loaded: _loading stays false and _spinner stays null.
    if (!image || image->isEmpty())
        return;
    _loading = true;
    _spinner = new ProgressCircle(diameter - 8, 2, ColorManager::mainColor, this);
    auto *centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(_spinner, 0, Qt::AlignCenter);
    const ImageWait *wait = NetworkImageLoader::instance().load(QUrl(storageAddress() + *image), this);
    connect(wait, &ImageWait::progress, this, [this](qint64 received, qint64 total) {
        _fraction = total > 0 ? std::optional<double>(double(received) / double(total)) : std::nullopt;
        // The spinner turns only while the total is unknown; after that paintEvent draws an arc in
        // its place.
        _spinner->setVisible(!_fraction);
        update();
    });
    connect(wait, &ImageWait::loaded, this, [this](const QImage &picture) { _settle(picture); });
    connect(wait, &ImageWait::failed, this, [this] { _settle(QImage()); });
}

void TeamAvatar::_settle(const QImage &picture)
{
    // _fraction may keep its last value, as paintEvent looks at it only while _loading is set.
    _loading = false;
    _picture = picture;
    _spinner->hide();
    update();
    emit pictureSettled();
}

void TeamAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF disc(0.5, 0.5, _diameter - 1, _diameter - 1);
    if (!_picture.isNull()) {
        QPainterPath circle;
        circle.addEllipse(disc);
        painter.setClipPath(circle);
        // Scaled to cover the disc, the middle kept.
        const QImage covered = _picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // A 200 by 100 picture in a 40 pixel avatar becomes 80 by 40 and is drawn from x = -20.
        painter.drawImage(QPointF((width() - covered.width()) / 2.0, (height() - covered.height()) / 2.0), covered);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(lightGrey);
    painter.drawEllipse(disc);
    if (_loading) {
        if (_fraction) {
            painter.setPen(QPen(ColorManager::mainColor, 2, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            // Qt counts sixteenths of a degree anticlockwise from three o'clock, so this starts at
            // the top and runs clockwise. A quarter loaded gives -1440, which is 90 degrees.
            painter.drawArc(disc.adjusted(4, 4, -4, -4), 90 * 16, -int(*_fraction * 360 * 16));
        }
        return;
    }
    QFont font = painter.font();
    font.setPointSize(_initialsPoints);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ColorManager::mainColorDark);
    painter.drawText(rect(), Qt::AlignCenter, _initials);
}
