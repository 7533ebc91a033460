/*
 * Draws the chosen images, videos and documents of a ticket as removable rows, opens the sheet
 * that offers ways to add more, and captures photos or videos with the camera. The lists live
 * outside this code: a remove button only reports a kind and an index, and the rows change when
 * showAttachments is called with new lists. Each such call empties the box and builds the rows
 * again; only the decoded previews are kept in between, by path. The frame, row and clearing
 * functions do not need the class, so a form can also use them directly.
 */
#include "modules/tickets/ticket_attachment_area.h"

#include "core/translations/app_translations.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/tinted_picture.h"
#include "shared/components/attachment_sheet.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QFont dmSans(int size, int weight = QFont::Normal)
{
    // Sized in pixels rather than points, so the text does not change with the screen's logical
    // DPI.
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

QString translated(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

QToolButton *iconButton(const QString &name, MaterialIcon::Glyph glyph, const QColor &color)
{
    // Made without a parent; the widget whose layout it is added to becomes its owner.
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(MaterialIcon::icon(glyph, 24, color));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel *nameLabel(const QString &path)
{
    // Plain text, so that a file name that looks like markup is shown as it is written.
    auto *name = new QLabel(TicketAttachments::displayName(path));
    name->setObjectName(QStringLiteral("attachmentName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(dmSans(14, QFont::Medium));
    name->setWordWrap(true);
    return name;
}

// An asset picture above its label, as a sheet's tile.
QToolButton *sheetTile(const QString &name, const char *asset, const char *labelKey)
{
    return AttachmentSheet::tile(name, QString::fromLatin1(asset), translated(labelKey));
}

} // namespace

// Sets a layout on owner, which must not have one yet. The returned layout is nested below the
// upload tile and holds only the attachment rows, so emptying it leaves the heading and the tile
// in place.
QVBoxLayout *buildTicketAttachmentFrame(QWidget *owner, std::function<void()> onOpenSheet)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new PlainLabel(translated("Models.Ticket.files"), owner);
    heading->setObjectName(QStringLiteral("attachmentsHeading"));
    heading->setFont(dmSans(16, QFont::Medium));
    column->addWidget(heading);

    auto *box = new QFrame(owner);
    box->setObjectName(QStringLiteral("attachmentBox"));
    // The selector includes the object name because QLabel is a QFrame too: a bare QFrame rule
    // would also draw the border around the labels inside the box.
    box->setStyleSheet(QStringLiteral("QFrame#attachmentBox { border: 1px solid #BDBDBD; border-radius: 8px; }"));
    auto *inside = new QVBoxLayout(box);
    inside->setContentsMargins(12, 8, 12, 12);
    inside->setSpacing(8);
    auto *tile = new QToolButton(box);
    tile->setObjectName(QStringLiteral("uploadTile"));
    tile->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tile->setIcon(QIcon(tintedPicture(QStringLiteral("assets/icons/duotone-icons/files/upload.svg"), QSize(28, 28),
                                      ColorManager::mainColor)));
    tile->setIconSize(QSize(28, 28));
    tile->setText(translated("Resources.Actions.upload_file"));
    tile->setFont(dmSans(16));
    tile->setAutoRaise(true);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The handler is called without a test, so it must not be empty. With owner as the context,
    // the connection ends when owner is destroyed.
    QObject::connect(tile, &QToolButton::clicked, owner, [onOpenSheet = std::move(onOpenSheet)] { onOpenSheet(); });
    inside->addWidget(tile);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    inside->addLayout(rows);
    column->addWidget(box);
    return rows;
}

QWidget *ticketPictureRow(QWidget *picture, const QString &rowName, const QString &removeName,
                          std::function<void()> onRemove)
{
    // The row has no parent until the caller adds it to a layout. The picture becomes its child,
    // so it is deleted along with the row.
    auto *row = new QWidget;
    row->setObjectName(rowName);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(picture);
    QToolButton *remove = iconButton(removeName, MaterialIcon::removeCircle, ColorManager::red);
    QObject::connect(remove, &QToolButton::clicked, row, std::move(onRemove));
    line->addWidget(remove, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the button stays beside the picture. In a document row the name
    // label stretches instead and pushes the button to the far edge.
    line->addStretch();
    return row;
}

QWidget *ticketDocumentRow(const QString &path, const QString &rowName, const QString &removeName,
                           std::function<void()> onRemove)
{
    auto *row = new QWidget;
    row->setObjectName(rowName);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(MaterialIcon::label(MaterialIcon::insertDriveFile, 24, ColorManager::mainColor));
    line->addWidget(nameLabel(path), 1);
    QToolButton *remove = iconButton(removeName, MaterialIcon::removeCircle, ColorManager::red);
    QObject::connect(remove, &QToolButton::clicked, row, std::move(onRemove));
    line->addWidget(remove);
    return row;
}

void clearTicketAttachmentRows(QVBoxLayout *rows)
{
    // A row taken away may hold the button whose press redraws: it goes once that press is handled.
    while (QLayoutItem *item = rows->takeAt(0)) {
        // Taking an item out of a layout leaves its widget on the form. Hiding and unparenting
        // remove the row from sight at once, while deleteLater keeps the object alive until
        // control is back in the event loop.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt hands the item over to the caller. Deleting it does not delete the widget it
        // pointed to.
        delete item;
    }
}

// The frame can be built on this in the initialiser list because the QWidget base is already
// complete.
TicketAttachmentArea::TicketAttachmentArea(std::function<void()> onOpenSheet, RemoveHandler onRemove, QWidget *parent)
    : QWidget(parent), _onRemove(std::move(onRemove)), _rows(buildTicketAttachmentFrame(this, std::move(onOpenSheet)))
{
}

void TicketAttachmentArea::showAttachments(const TicketAttachments &attachments)
{
    clearTicketAttachmentRows(_rows);
    const QStringList images = attachments.paths(AttachmentKind::Image);
    // Drops the previews of images no longer listed. With A and B cached and B and C now listed, A
    // is erased, B is reused and C is decoded in _imageRow. erase gives the following iterator, so
    // the loop steps forward itself only when an entry stays.
    for (auto it = _previews.begin(); it != _previews.end();)
        it = images.contains(it.key()) ? std::next(it) : _previews.erase(it);
    // The index counts within one kind: after three images the first video is again 0, which is
    // why the remove handler gets the kind as well.
    for (qsizetype i = 0; i < images.size(); ++i)
        _rows->addWidget(_imageRow(images.at(i), i));
    const QStringList videos = attachments.paths(AttachmentKind::Video);
    for (qsizetype i = 0; i < videos.size(); ++i)
        _rows->addWidget(_videoRow(videos.at(i), i));
    const QStringList documents = attachments.paths(AttachmentKind::Document);
    for (qsizetype i = 0; i < documents.size(); ++i)
        _rows->addWidget(_documentRow(documents.at(i), i));
}

QWidget *TicketAttachmentArea::_imageRow(const QString &path, qsizetype index)
{
    // A picture that cannot be decoded is cached too, as a null pixmap, so a broken file is not
    // read again at each redraw.
    auto picture = _previews.find(path);
    if (picture == _previews.end())
        picture = _previews.insert(path, QPixmap::fromImage(preview(path, previewSize)));
    auto *shown = new QLabel;
    shown->setObjectName(QStringLiteral("imagePreview"));
    shown->setFixedSize(previewSize);
    shown->setAlignment(Qt::AlignCenter);
    if (picture->isNull())
        shown->setPixmap(MaterialIcon::pixmap(MaterialIcon::brokenImage, 40, ColorManager::gray));
    else
        shown->setPixmap(*picture);
    // The index is fixed when the row is made, so the lists must be shown again after a removal:
    // once image 0 of three is gone, the old row 2 would still report 2 for the image now at 1.
    return ticketPictureRow(shown, QStringLiteral("imageRow"), QStringLiteral("removeImage"),
                            [this, index] { _onRemove(AttachmentKind::Image, index); });
}

QWidget *TicketAttachmentArea::_videoRow(const QString &path, qsizetype index)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("videoRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(nameLabel(path), 1);
    auto *remove = new QPushButton(QStringLiteral("Delete Video"), row);
    remove->setObjectName(QStringLiteral("deleteVideo"));
    remove->setFlat(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 8px; }")
            .arg(ColorManager::mainColor.name()));
    connect(remove, &QPushButton::clicked, this, [this, index] { _onRemove(AttachmentKind::Video, index); });
    line->addWidget(remove);
    return row;
}

QWidget *TicketAttachmentArea::_documentRow(const QString &path, qsizetype index)
{
    return ticketDocumentRow(path, QStringLiteral("documentRow"), QStringLiteral("removeDocument"),
                             [this, index] { _onRemove(AttachmentKind::Document, index); });
}

QImage TicketAttachmentArea::preview(const QString &path, QSize size)
{
    QImageReader reader(path);
    // Where the format allows it, the size comes from the header without decoding the picture. The
    // reader can then produce the small preview directly, with no full-size image to scale
    // afterwards.
    const QSize original = reader.size();
    if (original.isEmpty()) {
        // A format that cannot tell its size before decoding.
        const QImage whole = reader.read();
        if (whole.isNull())
            return {};
        // Expanding covers the wanted size on both sides and overflows on at most one; the copy
        // then cuts that excess evenly. A 400 × 400 picture for 110 × 200 becomes 200 × 200, cut
        // from x = 45.
        const QImage scaled = whole.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return scaled.copy(
            QRect(QPoint((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2), size));
    }
    // The larger ratio is the one that fills both sides. For 1000 × 800 into 110 × 200 the ratios
    // are 0.11 and 0.25, so the picture is scaled to 250 × 200 and clipped from x = (250 - 110) /
    // 2 = 70.
    const double scale = std::max(double(size.width()) / original.width(), double(size.height()) / original.height());
    // Rounded up, since a side rounded down could end one pixel short of the clip.
    const QSize scaled(int(std::ceil(original.width() * scale)), int(std::ceil(original.height() * scale)));
    reader.setScaledSize(scaled);
    // The clip is in the coordinates of the scaled picture, not of the original. Both settings
    // must be made before read().
    reader.setScaledClipRect(
        QRect(QPoint((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2), size));
    // A failed read gives a null image, which _imageRow turns into the broken-image sign.
    return reader.read();
}

QWidget *openTicketAttachmentSheet(Navigator *navigator, bool staff, TicketSheetActions actions)
{
    // Staff get two tiles in the first row and three in the second; others get one in each, the
    // image picker and the photo.
    QList<AttachmentSheet::Choice> first{
        {sheetTile(QStringLiteral("pickImages"), "assets/icons/duotone-icons/home/picture.svg",
                   "Resources.Sections.upload_image"),
         actions.pickImages}};
    QList<AttachmentSheet::Choice> second;
    if (staff) {
        first.append({sheetTile(QStringLiteral("pickVideos"), "assets/icons/duotone-icons/media/movie-lane-2.svg",
                                "Models.Ticket.videos"),
                      actions.pickVideos});
        second.append({sheetTile(QStringLiteral("pickDocuments"), "assets/icons/duotone-icons/files/upload.svg",
                                 "Resources.Actions.upload_file"),
                       actions.pickDocuments});
    }
    // Added between the two staff-only tiles of this row, which is why staff is tested a second
    // time below.
    second.append({sheetTile(QStringLiteral("takePhoto"), "assets/icons/duotone-icons/devices/camera.svg",
                             "Models.Ticket.images"),
                   actions.takePhoto});
    if (staff)
        second.append({sheetTile(QStringLiteral("takeVideo"), "assets/icons/duotone-icons/devices/video-camera.svg",
                                 "Models.Ticket.videos"),
                       actions.takeVideo});
    return AttachmentSheet::open(navigator, {first, second});
}

// The category is passed as the function that Q_LOGGING_CATEGORY defines, because the logging
// macros call their argument to get the category.
QCoro::Task<std::optional<QString>> captureTicketAttachment(CameraCapture::Mode mode, QPointer<QObject> context,
                                                            const QLoggingCategory &(*category)())
{
    const bool photo = mode == CameraCapture::Mode::Photo;
    const Result<std::optional<QString>> captured = co_await CameraCapture::instance().capture(mode, context);
    // The context may have gone while the camera was open. Testing it before the result keeps both
    // the path and the messages from a form that no longer exists.
    if (!context)
        co_return std::nullopt;
    if (!captured.ok()) {
        qCWarning(category).noquote() << (photo ? QStringLiteral("Error taking photo: ")
                                                : QStringLiteral("Error recording video: ")) +
                                             captured.error();
        co_return std::nullopt;
    }
    // The caller gets nothing both here and after a failure; the log tells them apart, with a
    // debug line for no capture and a warning for an error.
    if (!captured.value())
        qCDebug(category).noquote() << (photo ? QStringLiteral("No photo taken.")
                                              : QStringLiteral("No video recorded."));
    co_return captured.value();
}
