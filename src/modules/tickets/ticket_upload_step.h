#pragma once

#include "Api/api_client.h"
#include "modules/tickets/ticket_attachments.h"

#include <QCoroTask>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTicketUpload)

// What one upload gave: the answer the ticket keeps, none when it was skipped.
struct TicketUploadResult {
    int serial = 0;
    std::optional<Json::Value> stored;
};

// Sends a new ticket's attachments one at a time, each once the previous
// answer has been read: images to "upload-image" as the part "image",
// videos to "upload-video" and documents to "upload-file" as the part
// "file", each streamed from disk with "Authorization" as the only header
// of its own. A missing file, a refusal, no answer and an answer that
// cannot be read are skipped with a console line; the rest go on.
class TicketUploadStep {
public:
    // apiAddress: the base address followed by "api/".
    static QCoro::Task<QList<TicketUploadResult>> run(QString apiAddress, QString token, QList<TicketUpload> uploads);
    static QCoro::Task<std::optional<Json::Value>> upload(QString apiAddress, QString token, TicketUpload upload);

    // What a 200 answer gives: the text under "imageUrl" for an image, the
    // answer itself for a video (a text) and a document (an object).
    static std::optional<Json::Value> readAnswer(AttachmentKind kind, const QByteArray &body);
};
