/*
 * Sends one local file as the single part of a multipart POST and digs the stored path out of the
 * reply. uploadFile opens the file, builds the bytes that go before and after it around a random
 * boundary, and hands all three to _send. A file that can't be opened comes back as a failed
 * ApiResponse, with no request made.
 */
#include "Api/upload.h"

#include <QFile>
#include <QRandomGenerator>

#include <array>
#include <memory>

namespace Upload {

QString dispositionFileName(const QString &path)
{
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // For example, /tmp/a"b.png gives a%22b.png.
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
    // The order decides when several members hold text; one that is present but null or a number
    // is passed over.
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
    // The file is read as the request goes out; nothing holds it whole.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        ApiResponse failed;
        failed.failure = ApiResponse::Failure::Other;
        failed.error = QStringLiteral("%1: %2").arg(path, file->errorString());
        co_return failed;
    }
    // Six 32-bit numbers are 24 bytes, so 32 Base64 characters; the URL alphabet without padding
    // leaves out "/" and "=", which an unquoted boundary parameter may not contain.
    std::array<quint32, 6> random;
    QRandomGenerator::global()->fillRange(random.data(), random.size());
    const QByteArray boundary =
        "orvane-" + QByteArray(reinterpret_cast<const char *>(random.data()), qsizetype(sizeof random))
                        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray head = "--" + boundary + "\r\nContent-Type: " + contentType +
                            "\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" +
                            Upload::dispositionFileName(path).toUtf8() + "\"\r\n\r\n";
    // The leading line break belongs to the delimiter, not to the file's content.
    QByteArray tail = "\r\n--" + boundary + "--\r\n";
    headers.append({"Content-Type", "multipart/form-data; boundary=" + boundary});
    co_return co_await _send("POST", std::move(url), std::move(headers), head, stallTimeout, std::move(file),
                             std::move(tail), Limit::Stall);
}
