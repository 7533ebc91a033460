/*
 * Keeps the files chosen for a new ticket, one list per kind, and tracks which of them have an
 * upload answer. Each appended entry gets a fresh serial, so an answer finds its entry through
 * store() even when positions have shifted since the upload began. pending() names what still has
 * to go up; after the answers are stored, stored() and missingNames() split the lists into what
 * the ticket carries and what was left behind.
 */
#include "modules/tickets/ticket_attachments.h"

namespace {

constexpr std::array<AttachmentKind, 3> uploadOrder{AttachmentKind::Image, AttachmentKind::Video,
                                                    AttachmentKind::Document};

} // namespace

QString TicketAttachments::displayName(const QString &path)
{
    // Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole text; in "a/b.png" the
    // slash is at 1 and mid(2) gives "b.png".
    return path.mid(path.lastIndexOf(u'/') + 1);
}

const QList<TicketAttachment> &TicketAttachments::of(AttachmentKind kind) const
{
    return _lists.at(std::size_t(kind));
}

QList<TicketAttachment> &TicketAttachments::_list(AttachmentKind kind)
{
    return _lists.at(std::size_t(kind));
}

QStringList TicketAttachments::paths(AttachmentKind kind) const
{
    QStringList paths;
    for (const TicketAttachment &entry : of(kind))
        paths.append(entry.path);
    return paths;
}

void TicketAttachments::append(AttachmentKind kind, const QStringList &paths)
{
    for (const QString &path : paths)
        _list(kind).append(TicketAttachment{_nextSerial++, path, std::nullopt});
}

void TicketAttachments::replace(AttachmentKind kind, const QStringList &paths)
{
    // The serial counter runs on, so a late answer for a dropped entry cannot land on its
    // replacement.
    _list(kind).clear();
    append(kind, paths);
}

void TicketAttachments::removeAt(AttachmentKind kind, qsizetype index)
{
    QList<TicketAttachment> &list = _list(kind);
    if (index >= 0 && index < list.size())
        list.removeAt(index);
}

void TicketAttachments::store(int serial, Json::Value answer)
{
    for (QList<TicketAttachment> &list : _lists) {
        for (TicketAttachment &entry : list) {
            if (entry.serial == serial) {
                entry.stored = std::move(answer);
                // The answer has been moved away here, so the search must end.
                return;
            }
        }
    }
}

QList<TicketUpload> TicketAttachments::pending() const
{
    QList<TicketUpload> uploads;
    for (const AttachmentKind kind : uploadOrder) {
        for (const TicketAttachment &entry : of(kind)) {
            if (!entry.stored)
                uploads.append(TicketUpload{kind, entry.serial, entry.path});
        }
    }
    return uploads;
}

Json::Array TicketAttachments::stored(AttachmentKind kind) const
{
    Json::Array answers;
    for (const TicketAttachment &entry : of(kind)) {
        if (entry.stored)
            answers.push_back(*entry.stored);
    }
    return answers;
}

QStringList TicketAttachments::missingNames() const
{
    QStringList names;
    for (const TicketUpload &upload : pending())
        names.append(displayName(upload.path));
    return names;
}
