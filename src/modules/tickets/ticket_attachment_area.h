#pragma once

#include "modules/tickets/ticket_attachments.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>

class Navigator;
class QVBoxLayout;

// The attachment area of the new-ticket form: under its heading a framed
// box with the tile that opens the attachment sheet, then one row per image
// (the picture cropped to fill 110 × 200), per video (its name and "Delete
// Video") and per document (an icon, its name and a remove button).
class TicketAttachmentArea : public QWidget {
    Q_OBJECT
public:
    using RemoveHandler = std::function<void(AttachmentKind kind, qsizetype index)>;

    static constexpr QSize previewSize{110, 200};

    TicketAttachmentArea(std::function<void()> onOpenSheet, RemoveHandler onRemove, QWidget *parent = nullptr);

    // Draws the rows of the lists anew.
    void showAttachments(const TicketAttachments &attachments);

    // The picture file decoded at that size, cropped to fill it; null when it cannot be read.
    static QImage preview(const QString &path, QSize size);

private:
    QWidget *_imageRow(const QString &path, qsizetype index);
    QWidget *_videoRow(const QString &path, qsizetype index);
    QWidget *_documentRow(const QString &path, qsizetype index);

    RemoveHandler _onRemove;
    QVBoxLayout *_rows;
    // The previews of the listed images, by path.
    QHash<QString, QPixmap> _previews;
};

// What the tiles of the attachment sheet run.
struct TicketSheetActions {
    std::function<void()> pickImages;
    std::function<void()> pickVideos;
    std::function<void()> pickDocuments;
    std::function<void()> takePhoto;
    std::function<void()> takeVideo;
};

// Opens the attachment sheet, at most 200 high, with two rows of tiles; a
// tile starts its action and closes the sheet without waiting for it.
// Without staff only the image picker and the photo tiles show.
QWidget *openTicketAttachmentSheet(Navigator *navigator, bool staff, TicketSheetActions actions);
