/*
 * Sends the chosen files to the server and collects the paths it stored them under. uploadAll()
 * calls upload() for one file after another, and upload() leaves reading the answer to
 * storedPath(). Failures are logged and come back as an empty optional, so a caller learns which
 * file failed but not why.
 */
#include "modules/chatV2/chat_uploads.h"

#include "modules/chatV2/chat_logging.h"

#include <QFileInfo>

namespace ChatUploads {

// A document's answer may be bare JSON text or an object, an image's only an object. For a
// document, both "a.pdf" and {"fileUrl": "a.pdf"} give a.pdf; a body that does not parse or a path
// that is not text gives nothing.
std::optional<QString> storedPath(Kind kind, const QByteArray &body)
{
    const std::optional<Json::Value> answer = Json::parse(body);
    if (!answer)
        return std::nullopt;
    const Json::Object *object = answer->if_object();
    if (kind == Kind::Document && answer->is_string())
        return Json::toQString(answer->get_string());
    const Json::Value *path = object ? object->if_contains(kind == Kind::Image ? "imageUrl" : "fileUrl") : nullptr;
    if (path && path->is_string())
        return Json::toQString(path->get_string());
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> upload(QString apiBaseUrl, QString token, QString path, Kind kind)
{
    const bool image = kind == Kind::Image;
    // A missing file ends here, before any request is made.
    if (!QFileInfo::exists(path)) {
        qCWarning(lcChat).noquote() << QStringLiteral("File does not exist: ") + path;
        co_return std::nullopt;
    }
    qCDebug(lcChat).noquote() << (image ? QStringLiteral("Uploading image: ") : QStringLiteral("Uploading file: ")) +
                                     path;
    const QUrl url(apiBaseUrl + (image ? QStringLiteral("upload-image") : QStringLiteral("upload-file")));
    const HttpHeaders headers{ApiHeaders::authorization(token)};
    const QByteArray field = image ? QByteArray("image") : QByteArray("file");
    const ApiResponse response = co_await ApiClient::uploadFile(url, headers, path, field);
    const QString failed =
        (image ? QStringLiteral("❌ Failed to upload image: ") : QStringLiteral("❌ Failed to upload file: ")) + path +
        QStringLiteral(" — ");
    // Tested before the status, since without an answer the reason is in response.error.
    if (!response.answered()) {
        qCWarning(lcChat).noquote() << failed + response.error;
        co_return std::nullopt;
    }
    if (response.status != 200) {
        qCWarning(lcChat).noquote() << failed + QString::number(response.status);
        qCWarning(lcChat).noquote() << QStringLiteral("Response: ") + response.bodyText();
        co_return std::nullopt;
    }
    std::optional<QString> stored = storedPath(kind, response.body);
    if (!stored) {
        qCWarning(lcChat).noquote() << failed + QStringLiteral("no stored path");
        qCWarning(lcChat).noquote() << QStringLiteral("Response: ") + response.bodyText();
    }
    co_return stored;
}

// One failure does not stop the rest: if the second of three files fails, paths holds two entries
// and failed holds one.
QCoro::Task<Outcome> uploadAll(QString apiBaseUrl, QString token, QStringList paths, Kind kind)
{
    Outcome outcome;
    for (const QString &path : paths) {
        const std::optional<QString> stored = co_await upload(apiBaseUrl, token, path, kind);
        if (stored)
            outcome.paths.append(*stored);
        else
            outcome.failed.append(path);
    }
    co_return outcome;
}

} // namespace ChatUploads
