/*
 * Shows the attachments named in a ticket's JSON as one framed column of network pictures, video
 * tiles and document entries. The panel reads "images", "video" and "files" once, in its
 * constructor, and makes a widget for each element of the expected type. Taps end in the panel's
 * handlers: pictures and documents emit tapped, while video tiles are watched through the event
 * filter. A picture starts loading when it is made, shows a spinner until _settle is called, and
 * then paints either the image or a broken sign.
 */
#include "modules/tickets/ticket_attachment_views.h"

#include "modules/tickets/ticket_display.h"
#include "modules/tickets/video_player_screen.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "platform/network_image_loader.h"
#include "platform/progress_circle.h"
#include "shared/network/color_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int pictureHeight = 220;
const QColor secondaryText = QColor::fromRgba(0xFF616161);

// The texts of a list member; other elements are skipped.
QStringList texts(const Json::Object &ticket, std::string_view key)
{
    QStringList out;
    if (const Json::Array *list = Json::array(ticket, key)) {
        for (const Json::Value &element : *list) {
            if (element.is_string())
                out.append(Json::toQString(element.get_string()));
        }
    }
    return out;
}

bool isTap(const QMouseEvent *event, const QWidget *widget)
{
    // Qt delivers the release to the widget that took the press even when the pointer has left it.
    // The position test therefore lets a user cancel a tap by dragging away before letting go.
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

} // namespace

TicketPicture::TicketPicture(QString address, QWidget *parent)
    : QWidget(parent), _address(std::move(address)), _spinner(new ProgressCircle(32, 3, ColorManager::mainColor, this))
{
    setObjectName(QStringLiteral("ticketPicture"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(pictureHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const ImageWait *wait = NetworkImageLoader::instance().load(QUrl(_address), this);
    connect(wait, &ImageWait::loaded, this, [this](const QImage &image) { _settle(image); });
    // A failure is passed on as a null image, so both outcomes go through _settle.
    connect(wait, &ImageWait::failed, this, [this] { _settle(QImage()); });
}

void TicketPicture::_settle(const QImage &image)
{
    _image = image;
    // Decided by the image alone, so a load that reports success with a null image also shows as
    // broken.
    _state = image.isNull() ? State::Broken : State::Shown;
    _spinner->hide();
    _shown = QPixmap();
    update();
}

void TicketPicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The spinner is in no layout, so it has to be centred by hand at each new size.
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    // The fitted copy no longer suits the new size. It is made again from the full image at the
    // next paint, so repeated resizing does not blur it step by step.
    _shown = QPixmap();
}

void TicketPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (_state == State::Broken) {
        const QPixmap sign = MaterialIcon::pixmap(MaterialIcon::brokenImage, 48, ColorManager::gray);
        // Measured in layout units, like width() and height(). The raw pixel size would put the
        // sign off centre on a dense screen.
        const QSizeF size = sign.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), sign);
        return;
    }
    // Still loading: nothing is painted and the spinner stands alone.
    if (_state != State::Shown)
        return;
    // Scaled once and kept until the image or the size changes, because smooth scaling at each
    // paint would be slow.
    if (_shown.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // Worked out in device pixels to stay sharp. A 300 × 220 widget at ratio 2 gives a box of
        // 600 × 440; a 1200 × 800 image is fitted to 600 × 400 and drawn 300 × 200 units large. An
        // image of 100 × 50 bounds the box to its own size and keeps its pixels.
        const QSize box = (QSizeF(size()) * ratio).toSize();
        // Not enlarged past its own size.
        const QSize fitted = _image.size().scaled(box.boundedTo(_image.size()), Qt::KeepAspectRatio);
        _shown = QPixmap::fromImage(_image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Tells the painter how dense the pixmap is; without it the picture would be drawn twice
        // as large at ratio 2.
        _shown.setDevicePixelRatio(ratio);
    }
    const QSizeF shown = _shown.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), _shown);
}

void TicketPicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (isTap(event, this))
        emit tapped();
    QWidget::mouseReleaseEvent(event);
}

// _file is set before the body runs, which matters because name(), sizeLine() and typeLine() read
// it to fill the labels.
TicketDocumentEntry::TicketDocumentEntry(Json::Object file, QWidget *parent) : QWidget(parent), _file(std::move(file))
{
    setObjectName(QStringLiteral("ticketDocument"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(MaterialIcon::label(MaterialIcon::attachFile, 24, ColorManager::mainColor, this), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    const auto line = [this, column](const QString &text, const char *name, bool bold, const QColor &colour) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        // The texts come from the ticket's data, so they are shown as written and not read as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        QFont font = label->font();
        font.setBold(bold);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        alignToLeadingEdge(label);
        column->addWidget(label);
    };
    line(name(), "documentName", true, ColorManager::black);
    line(sizeLine(), "documentSize", false, secondaryText);
    line(typeLine(), "documentType", false, secondaryText);
    row->addLayout(column, 1);
}

QString TicketDocumentEntry::name() const
{
    return TicketDisplay::fileName(TicketDisplay::text(_file, "file"));
}

QString TicketDocumentEntry::sizeLine() const
{
    return QStringLiteral("Size: ") + TicketDisplay::kilobytes(_file);
}

QString TicketDocumentEntry::typeLine() const
{
    return QStringLiteral("Type: ") + TicketDisplay::text(_file, "mime_type");
}

void TicketDocumentEntry::mouseReleaseEvent(QMouseEvent *event)
{
    if (isTap(event, this))
        emit tapped();
    QWidget::mouseReleaseEvent(event);
}

TicketAttachmentsPanel::TicketAttachmentsPanel(const Json::Object &ticket, const QString &storageBase,
                                               Handlers handlers, QWidget *parent)
    : QFrame(parent), _handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("attachments"));
    setStyleSheet(
        QStringLiteral("#attachments { border: 1px solid %1; border-radius: 12px; }").arg(ColorManager::gray.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    for (const QString &path : texts(ticket, "images")) {
        auto *picture = new TicketPicture(TicketDisplay::mediaAddress(storageBase, path), this);
        // Handlers are optional, and a tap without one does nothing. The captured picture is also
        // the sender, so the pointer cannot outlive the connection.
        connect(picture, &TicketPicture::tapped, this, [this, picture] {
            if (_handlers.openImage)
                _handlers.openImage(picture->address());
        });
        _pictures.append(picture);
        column->addWidget(picture);
    }
    for (const QString &path : texts(ticket, "video")) {
        auto *tile = new ChewieVideoWidget(this);
        // The address travels with the tile as a dynamic property, so eventFilter can read it back
        // from the tile that was tapped without searching _videos.
        tile->setProperty("address", TicketDisplay::mediaAddress(storageBase, path));
        tile->setCursor(Qt::PointingHandCursor);
        tile->installEventFilter(this);
        _videos.append(tile);
        column->addWidget(tile, 0, Qt::AlignHCenter);
    }
    if (const Json::Array *files = Json::array(ticket, "files")) {
        for (const Json::Value &element : *files) {
            // Elements that are not objects get no entry, so a position in _documents can differ
            // from the position in "files".
            if (!element.is_object())
                continue;
            auto *entry = new TicketDocumentEntry(element.get_object(), this);
            connect(entry, &TicketDocumentEntry::tapped, this, [this, entry] {
                if (_handlers.openDocument)
                    _handlers.openDocument(entry->file());
            });
            _documents.append(entry);
            column->addWidget(entry);
        }
    }
}

bool TicketAttachmentsPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *tile = qobject_cast<ChewieVideoWidget *>(watched);
    // The event type is tested before the cast, which is valid only for mouse events. Watched
    // objects that are not video tiles give a null tile and go on to the base class.
    if (tile && event->type() == QEvent::MouseButtonRelease && isTap(static_cast<QMouseEvent *>(event), tile) &&
        _handlers.openVideo) {
        _handlers.openVideo(tile->property("address").toString());
        // Stops the release here, so the tile does not handle it as well. With no openVideo
        // handler the event goes on to the tile as usual.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
