#pragma once

#include "shared/utilities/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

enum class AttachmentKind { Image, Video, Document };

// One chosen file and, once it went up, what the ticket keeps of the answer.
struct TicketAttachment {
    int serial = 0; // tells apart the same file chosen twice
    QString path;
    std::optional<Json::Value> stored;
};

// One file the upload step is to send.
struct TicketUpload {
    AttachmentKind kind = AttachmentKind::Image;
    int serial = 0;
    QString path;
};

// The three attachment lists of a new ticket, each in the order the files
// were added. A file chosen twice is two entries.
class TicketAttachments {
public:
    // The text after the path's last "/"; the whole path without one.
    static QString displayName(const QString &path);

    const QList<TicketAttachment> &of(AttachmentKind kind) const;
    QStringList paths(AttachmentKind kind) const;
    void append(AttachmentKind kind, const QStringList &paths);
    void replace(AttachmentKind kind, const QStringList &paths);
    void removeAt(AttachmentKind kind, qsizetype index);
    // Keeps the answer for the entry of that serial, if it is still listed.
    void store(int serial, Json::Value answer);

    // The entries without a kept answer: images, then videos, then documents.
    QList<TicketUpload> pending() const;
    // The kept answers of one list in its order: the body's "images", "video" or "files".
    Json::Array stored(AttachmentKind kind) const;
    // The display names of the entries without a kept answer, in upload order.
    QStringList missingNames() const;

private:
    QList<TicketAttachment> &_list(AttachmentKind kind);

    std::array<QList<TicketAttachment>, 3> _lists;
    int _nextSerial = 1;
};
