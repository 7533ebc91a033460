#include "Api/upload.h"

#include <QFile>
#include <QHttpMultiPart>

#include <array>
#include <memory>

namespace Upload {

QString dispositionFileName(const QString &path)
{
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    name.replace(u'"', QStringLiteral("%22"))
        .replace(u'\r', QStringLiteral("%0D"))
        .replace(u'\n', QStringLiteral("%0A"));
    return name;
}

std::optional<QString> storedPath(const ApiResponse &response)
{
    const std::optional<Json::Value> decoded = response.json();
    if (!decoded)
        return std::nullopt;
    if (decoded->is_string())
        return Json::toQString(decoded->get_string());
    const Json::Object *object = decoded->if_object();
    if (!object)
        return std::nullopt;
    static constexpr std::array<const char *, 4> members{"imageUrl", "file", "fileUrl", "path"};
    for (const char *member : members) {
        const Json::Value *value = object->if_contains(member);
        if (value && value->is_string())
            return Json::toQString(value->get_string());
    }
    return std::nullopt;
}

} // namespace Upload

QCoro::Task<ApiResponse> ApiClient::uploadFile(QUrl url, HttpHeaders headers, QString path, QByteArray field,
                                               QByteArray contentType)
{
    auto parts = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    // The part reads the file as the request goes out; nothing holds it whole.
    auto *file = new QFile(path, parts.get());
    if (!file->open(QIODevice::ReadOnly)) {
        ApiResponse failed;
        failed.failure = ApiResponse::Failure::Other;
        failed.error = QStringLiteral("%1: %2").arg(path, file->errorString());
        co_return failed;
    }
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"" + field + "\"; filename=\"" +
                              Upload::dispositionFileName(path).toUtf8() + "\""));
    part.setBodyDevice(file);
    parts->append(part);
    co_return co_await _send("POST", std::move(url), std::move(headers), QByteArray(), stallTimeout, std::move(parts),
                             Limit::Stall);
}
