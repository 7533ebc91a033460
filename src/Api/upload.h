// One file sent to the server as a streamed multipart/form-data POST.
#pragma once

#include "Api/api_client.h"

#include <QString>

#include <optional>

namespace Upload {

// The part's file name: the text after the path's last "/" (the whole path
// without one), with quotes and line breaks encoded so the header stays whole.
QString dispositionFileName(const QString &path);

// The stored path an upload answer names: the answer when it is a JSON text,
// else its first text member of "imageUrl", "file", "fileUrl" and "path".
std::optional<QString> storedPath(const ApiResponse &response);

} // namespace Upload
