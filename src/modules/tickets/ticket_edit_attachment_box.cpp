/*
 * Shows the attachments of a ticket being edited: stored and newly picked images, then stored and
 * newly picked documents, each in a row with a way to remove it. show() rebuilds all rows from the
 * four lists it is given and reports a removal through the handler as a list and an index; it
 * never changes the lists itself. Stored images load over the network in a TicketThumbnail, while
 * previews of new images are kept between calls.
 */
#include "modules/tickets/ticket_edit_attachment_box.h"

#include "modules/tickets/ticket_attachment_area.h"
#include "platform/material_icon.h"
#include "platform/network_image_loader.h"
#include "shared/network/color_manager.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QPixmap brokenSign()
{
    return MaterialIcon::pixmap(MaterialIcon::brokenImage, 40, ColorManager::gray);
}

} // namespace

TicketThumbnail::TicketThumbnail(QUrl address, QWidget *parent) : QWidget(parent), _address(std::move(address))
{
    setObjectName(QStringLiteral("keptImage"));
    setFixedSize(side, side);
    // Loading starts with construction. Both connections use this widget as context, so they end
    // with it when show() throws the row away before the image has arrived.
    const ImageWait *wait = NetworkImageLoader::instance().load(_address, this);
    connect(wait, &ImageWait::loaded, this, [this](const QImage &image) {
        // Scaled until it covers the square, then cut from the middle. For a side of 100, a 400 by
        // 200 image becomes 200 by 100 and loses 50 pixels left and right.
        const QImage filled = image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        _shown = QPixmap::fromImage(
            filled.copy(QRect(QPoint((filled.width() - width()) / 2, (filled.height() - height()) / 2), size())));
        // An image that arrives but is null stays null through scaling and copying, and ends as
        // broken like a failed load.
        _state = _shown.isNull() ? State::Broken : State::Shown;
        update();
    });
    connect(wait, &ImageWait::failed, this, [this] {
        _state = State::Broken;
        update();
    });
}

void TicketThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (_state == State::Loading) {
        painter.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
        return;
    }
    const QPixmap shown = _state == State::Shown ? _shown : brokenSign();
    // The device-independent size keeps the picture centred on high-density screens, where the
    // pixmap has more pixels than it covers. A 40 wide sign in a widget of 100 starts at 30.
    const QSizeF size = shown.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), shown);
}

TicketEditAttachmentBox::TicketEditAttachmentBox(QString storageBase, std::function<void()> onOpenSheet,
                                                 RemoveHandler onRemove, QWidget *parent)
    : QWidget(parent), _storageBase(std::move(storageBase)), _onRemove(std::move(onRemove)),
      _rows(buildTicketAttachmentFrame(this, std::move(onOpenSheet)))
{
    setObjectName(QStringLiteral("attachments"));
}

QUrl TicketEditAttachmentBox::storedImageAddress(const QString &storageBase, const QString &path)
{
    // Tolerant parsing accepts characters such as spaces, which a stored path may contain
    // unencoded.
    return QUrl(storageBase + path, QUrl::TolerantMode);
}

void TicketEditAttachmentBox::show(const QStringList &keptImages, const QStringList &newImages,
                                   const QStringList &keptFiles, const QStringList &newDocuments)
{
    clearTicketAttachmentRows(_rows);
    // The index is the position in the list passed to this call. Once a list changes, show() must
    // run again: after entry 0 is removed, the old row 1 would name what used to be entry 2.
    const auto remover = [this](List list, qsizetype index) { return [this, list, index] { _onRemove(list, index); }; };
    for (qsizetype i = 0; i < keptImages.size(); ++i) {
        auto *picture = new TicketThumbnail(storedImageAddress(_storageBase, keptImages.at(i)));
        _rows->addWidget(ticketPictureRow(picture, QStringLiteral("keptImageRow"), QStringLiteral("removeKeptImage"),
                                          remover(List::KeptImages, i)));
    }
    // Previews of paths no longer listed are dropped first, so the cache does not outgrow the
    // list, and a file that is removed and picked again is read anew.
    for (auto it = _previews.begin(); it != _previews.end();)
        it = newImages.contains(it.key()) ? std::next(it) : _previews.erase(it);
    for (qsizetype i = 0; i < newImages.size(); ++i) {
        const QString &path = newImages.at(i);
        // A file is read once for as long as it stays listed, not on each rebuild. A preview that
        // failed is kept too, as a null pixmap, and shows the broken sign without another attempt.
        auto preview = _previews.find(path);
        if (preview == _previews.end())
            preview = _previews.insert(path, QPixmap::fromImage(TicketAttachmentArea::preview(path, previewSize)));
        auto *shown = new QLabel;
        shown->setObjectName(QStringLiteral("newImage"));
        shown->setFixedSize(previewSize);
        shown->setAlignment(Qt::AlignCenter);
        shown->setPixmap(preview->isNull() ? brokenSign() : *preview);
        _rows->addWidget(ticketPictureRow(shown, QStringLiteral("newImageRow"), QStringLiteral("removeNewImage"),
                                          remover(List::NewImages, i)));
    }
    for (qsizetype i = 0; i < keptFiles.size(); ++i)
        _rows->addWidget(ticketDocumentRow(keptFiles.at(i), QStringLiteral("keptFileRow"),
                                           QStringLiteral("removeKeptFile"), remover(List::KeptFiles, i)));
    for (qsizetype i = 0; i < newDocuments.size(); ++i)
        _rows->addWidget(ticketDocumentRow(newDocuments.at(i), QStringLiteral("newDocumentRow"),
                                           QStringLiteral("removeNewDocument"), remover(List::NewDocuments, i)));
}
