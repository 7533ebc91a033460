/*
 * Downloads a picture and shows it cropped to a circle, with a drawn icon as the fallback.
 * showPicture puts the placeholder up first and then starts _load, which replaces it only after a
 * successful download and decode. A counter raised by each showPicture call lets a download that
 * finishes late see that it is outdated.
 */
#include "modules/profile/profile_photo.h"

#include "Api/api_client.h"
#include "platform/material_icon.h"
#include "platform/pixmap_canvas.h"
#include "shared/network/color_manager.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

Q_LOGGING_CATEGORY(lcProfilePhoto, "orvane.profile")

ProfilePhoto::ProfilePhoto(int diameter, QWidget *parent) : QLabel(parent), _diameter(diameter)
{
    setObjectName(QStringLiteral("photo"));
    setFixedSize(diameter, diameter);
    _showPlaceholder();
}

void ProfilePhoto::showPicture(const QString &address)
{
    // Raised even for an empty address, so that a download still running cannot put its picture
    // over the placeholder.
    ++_generation;
    _showPlaceholder();
    if (!address.isEmpty())
        _load(address);
}

QCoro::Task<> ProfilePhoto::_load(QString address)
{
    const QPointer<ProfilePhoto> self(this);
    const quint64 generation = _generation;
    const QUrl url(address);
    const HttpHeaders headers;
    const ApiResponse response = co_await ApiClient::get(url, headers);
    // After the wait the label may be gone, or a newer showPicture may have taken over; self must
    // be tested first, as _generation belongs to the label.
    if (!self || generation != _generation)
        co_return;
    QImage picture;
    if (!response.isSuccess() || !picture.loadFromData(response.body)) {
        qCDebug(lcProfilePhoto).noquote() << "Error loading the profile picture, status" << response.status;
        co_return;
    }
    QPixmap round = transparentCanvas(QSize(_diameter, _diameter));
    const qreal ratio = round.devicePixelRatio();
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, _diameter, _diameter);
    painter.setClipPath(circle);
    // Scales in device pixels until the shorter side fills the circle, then cuts out the middle.
    // For diameter 120 and ratio 2, a 400 x 300 picture becomes 320 x 240, and the copy takes 240
    // x 240 from x = (320 - 240) / 2 = 40, y = 0.
    const QImage scaled = picture.scaled(QSize(_diameter, _diameter) * ratio, Qt::KeepAspectRatioByExpanding,
                                         Qt::SmoothTransformation);
    painter.drawImage(QRectF(0, 0, _diameter, _diameter),
                      scaled.copy((scaled.width() - int(_diameter * ratio)) / 2,
                                  (scaled.height() - int(_diameter * ratio)) / 2, int(_diameter * ratio),
                                  int(_diameter * ratio)));
    // Painting must end before the pixmap is handed to the label.
    painter.end();
    setPixmap(round);
    _placeholder = false;
}

void ProfilePhoto::_showPlaceholder()
{
    QPixmap round = transparentCanvas(QSize(_diameter, _diameter));
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorManager::secondColor);
    painter.drawEllipse(0, 0, _diameter, _diameter);
    // The icon takes three fifths of the circle: for 120 it is 72 wide and starts at (120 - 72) /
    // 2 = 24.
    const int icon = _diameter * 3 / 5;
    painter.drawPixmap((_diameter - icon) / 2, (_diameter - icon) / 2,
                       MaterialIcon::pixmap(MaterialIcon::person, icon, ColorManager::mainColor));
    painter.end();
    setPixmap(round);
    _placeholder = true;
}
