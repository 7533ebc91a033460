#pragma once

#include "modules/tickets/ticket_attachments.h"
#include "platform/camera_capture.h"
#include "platform/navigator.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The ticket forms' attachment section, laid into owner: the heading
// "Models.Ticket.files" over a framed box whose first row is the tile that
// runs onOpenSheet. Gives the layout the box's rows go into.
QVBoxLayout *buildTicketAttachmentFrame(QWidget *owner, std::function<void()> onOpenSheet);
// Takes every row out of the box.
void clearTicketAttachmentRows(QVBoxLayout *rows);
// A row of the box: the picture, then a red remove button.
QWidget *ticketPictureRow(QWidget *picture, const QString &rowName, const QString &removeName,
                          std::function<void()> onRemove);
// A row of the box: a document icon, the path's display name and a red remove button.
QWidget *ticketDocumentRow(const QString &path, const QString &rowName, const QString &removeName,
                           std::function<void()> onRemove);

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

// The sheet over the form's navigator, each tile running the form's action
// of that name while the form lives.
template <typename Form> void openTicketAttachmentSheetOf(Form *form, bool staff)
{
    Navigator *navigator = Navigator::of(form);
    if (!navigator)
        return;
    const QPointer<Form> self(form);
    const auto run = [self](QCoro::Task<> (Form::*action)()) {
        return [self, action] {
            if (self)
                (self->*action)();
        };
    };
    openTicketAttachmentSheet(navigator, staff,
                              TicketSheetActions{run(&Form::_pickImages), run(&Form::_pickVideos),
                                                 run(&Form::_pickDocuments), run(&Form::_takePhoto),
                                                 run(&Form::_takeVideo)});
}

// Asks the camera for a photo or a video: the captured file's path, or
// nothing when none was taken or the capture failed, either said on the
// console of the category. Nothing is said once the context is gone.
QCoro::Task<std::optional<QString>> captureTicketAttachment(CameraCapture::Mode mode, QPointer<QObject> context,
                                                            const QLoggingCategory &(*category)());
