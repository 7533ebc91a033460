#pragma once

#include "Api/api_client.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The room composer's uploads: each selected file on its own streamed
// multipart POST with the bearer token as its only header, one at a time.
namespace ChatUploads {

enum class Kind {
    Image,    // "upload-image", part "image", the answer's "imageUrl"
    Document, // "upload-file", part "file", the answer as a text, else its "fileUrl"
};

struct Outcome {
    QStringList paths;  // what the server stored, in selection order
    QStringList failed; // the files that gave no path, in selection order
};

// The stored path a 200 answer names; nothing when it names none.
std::optional<QString> storedPath(Kind kind, const QByteArray &body);

// apiBaseUrl: the base address followed by "api/".
QCoro::Task<std::optional<QString>> upload(QString apiBaseUrl, QString token, QString path, Kind kind);
QCoro::Task<Outcome> uploadAll(QString apiBaseUrl, QString token, QStringList paths, Kind kind);

} // namespace ChatUploads
