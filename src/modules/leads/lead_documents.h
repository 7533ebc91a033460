#pragma once

#include "shared/utilities/json.h"

#include <QString>
#include <QUrl>

// The stored documents of a lead, as the lead forms and the lead details
// list and open them.
namespace LeadDocuments {

// The stored "link" followed by "storage/".
QString storageUrl();
// The stored path of an entry of "file": a text as it is, an upload answer's
// "file"; empty for anything else.
QString pathOf(const Json::Value &entry);
// The part of the path after its last "/".
QString fileName(const QString &path);
// The document's link: the storage address, "/" and the path, each of its
// segments percent-encoded (a storage address ending in "/" gives two
// slashes). Invalid when a segment is "." or "..", or the link is not an
// http or https address with a host.
QUrl address(const QString &storageUrl, const QString &path);
// Hands the link to the URL launcher; a link it refuses, or an invalid one,
// shows the translated "Messages.could_not_open_file". True when launched.
bool open(const QString &storageUrl, const QString &path);

} // namespace LeadDocuments
