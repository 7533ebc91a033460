/*
 * Uploads attachments one after another and collects what the server answered for each. run()
 * awaits upload() per attachment; upload() picks the endpoint with targetOf, sends the file and
 * passes a 200 body to readAnswer, which checks its shape by kind. Every failure ends as an empty
 * optional, not an exception from here, so one bad file does not stop the loop.
 */
#include "modules/tickets/ticket_upload_step.h"

#include <QFileInfo>

Q_LOGGING_CATEGORY(lcTicketUpload, "orvane.tickets.upload")

namespace {

struct Target {
    const char *endpoint;
    QByteArray field;
    const char *noun; // in the console lines
};

// Document leaves the switch and shares the last return, so a value outside the enum is also sent
// as a plain file.
Target targetOf(AttachmentKind kind)
{
    switch (kind) {
    case AttachmentKind::Image: return {"upload-image", "image", "image"};
    case AttachmentKind::Video: return {"upload-video", "file", "video"};
    case AttachmentKind::Document: break;
    }
    return {"upload-file", "file", "file"};
}

} // namespace

QCoro::Task<QList<TicketUploadResult>> TicketUploadStep::run(QString apiAddress, QString token,
                                                             QList<TicketUpload> uploads)
{
    QList<TicketUploadResult> results;
    // The reference stays valid across the await because uploads was taken by value and lives in
    // the coroutine's frame.
    for (const TicketUpload &one : uploads) {
        std::optional<Json::Value> stored = co_await upload(apiAddress, token, one);
        // A failed upload is added too, with stored empty: three uploads give three results in the
        // same order, matched by serial.
        results.append(TicketUploadResult{one.serial, std::move(stored)});
    }
    co_return results;
}

QCoro::Task<std::optional<Json::Value>> TicketUploadStep::upload(QString apiAddress, QString token, TicketUpload upload)
{
    const Target target = targetOf(upload.kind);
    const QString noun = QString::fromLatin1(target.noun);
    if (!QFileInfo::exists(upload.path)) {
        qCWarning(lcTicketUpload).noquote() << QStringLiteral("File does not exist: ") + upload.path;
        co_return std::nullopt;
    }
    // The two-argument arg() replaces both places in one pass, so a "%1" inside a path is left as
    // it is.
    qCDebug(lcTicketUpload).noquote() << QStringLiteral("Uploading %1: %2").arg(noun, upload.path);
    // Plain concatenation, so apiAddress must end with its slash: "api/" and "upload-image" give
    // "api/upload-image".
    const QUrl url(apiAddress + QString::fromLatin1(target.endpoint));
    const HttpHeaders headers{ApiHeaders::authorization(token)};
    const ApiResponse response = co_await ApiClient::uploadFile(url, headers, upload.path, target.field);
    const QString failed = QStringLiteral("Failed to upload %1: %2. ").arg(noun, upload.path);
    if (!response.answered()) {
        qCWarning(lcTicketUpload).noquote() << failed + QStringLiteral("Error: ") + response.error;
        co_return std::nullopt;
    }
    // Only 200 counts as success; a 201 is logged and skipped as well.
    if (response.status != 200) {
        qCWarning(lcTicketUpload).noquote() << failed + QStringLiteral("Status code: %1. Response: %2")
                                                            .arg(QString::number(response.status), response.bodyText());
        co_return std::nullopt;
    }
    std::optional<Json::Value> stored = readAnswer(upload.kind, response.body);
    if (!stored)
        qCWarning(lcTicketUpload).noquote() << failed + QStringLiteral("Unreadable response: ") + response.bodyText();
    co_return stored;
}

// Gives nothing for a body that is not JSON or has the wrong shape, and leaves the logging to
// upload(). For an image, {"imageUrl": "a.png"} gives the text "a.png", while a number under that
// key gives nothing.
std::optional<Json::Value> TicketUploadStep::readAnswer(AttachmentKind kind, const QByteArray &body)
{
    std::optional<Json::Value> decoded = Json::parse(body);
    if (!decoded)
        return std::nullopt;
    switch (kind) {
    case AttachmentKind::Image: {
        const Json::Object *answer = decoded->if_object();
        const Json::Value *url = answer ? answer->if_contains("imageUrl") : nullptr;
        if (url && url->is_string())
            return *url;
        return std::nullopt;
    }
    case AttachmentKind::Video:
        if (decoded->is_string())
            return decoded;
        return std::nullopt;
    case AttachmentKind::Document: break;
    }
    if (decoded->is_object())
        return decoded;
    return std::nullopt;
}
