/*
 * Turns members of a ticket map into the texts, owners and addresses the ticket screens show. Most
 * readers go through valueText(), which makes a missing or null member an empty text, so they need
 * no checks of their own. Where a caller has to tell "no entry" from "an empty entry", the result
 * is an optional. The functions keep no state and can be called in any order.
 */
#include "modules/tickets/ticket_display.h"

#include "shared/utilities/date_text.h"

#include <QStringList>

namespace {

QString valueText(const Json::Value *value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return Json::toQString(value->get_string());
    return QString::fromStdString(Json::mapText(*value));
}

// The owner an element stands for; nothing without a "user" map.
std::optional<TicketDisplay::Owner> ownerOf(const Json::Value &element)
{
    // A "user" map without a name or image still counts as an owner, with empty texts for what it
    // lacks.
    const Json::Object *owner = element.if_object();
    const Json::Object *user = owner ? Json::object(*owner, "user") : nullptr;
    if (!user)
        return std::nullopt;
    return TicketDisplay::Owner{valueText(user->if_contains("name")), valueText(user->if_contains("image"))};
}

} // namespace

QString TicketDisplay::capitalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    // A character outside the 16-bit range takes two code units, and upper-casing half of it would
    // do nothing. The rest is left alone: "in PROGRESS" becomes "In PROGRESS".
    const qsizetype first = text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

QString TicketDisplay::text(const Json::Object &ticket, std::string_view key)
{
    return valueText(ticket.if_contains(key));
}

QString TicketDisplay::status(const Json::Object &ticket)
{
    return capitalize(text(ticket, "list_status"));
}

QString TicketDisplay::tableStatus(const Json::Object &ticket)
{
    return text(ticket, "list_status").toUpper();
}

std::optional<QString> TicketDisplay::priorityName(const Json::Object &priorities, const Json::Object &ticket)
{
    const Json::Value *name = priorities.if_contains(Json::toJsonString(text(ticket, "priority")));
    if (!name)
        return std::nullopt;
    // An entry that is there but null gives an empty text, not nothing, so the caller's fallback
    // for a missing entry does not apply to it.
    return valueText(name);
}

std::optional<QString> TicketDisplay::lookupName(const Json::Array &items, const QString &id)
{
    for (const Json::Value &element : items) {
        const Json::Object *item = element.if_object();
        // Ids are compared as text, whatever JSON type they came in. Elements that are not objects
        // are passed over, and the first match ends the search even if its name is empty.
        if (item && valueText(item->if_contains("id")) == id)
            return valueText(item->if_contains("name"));
    }
    return std::nullopt;
}

QList<TicketDisplay::Owner> TicketDisplay::owners(const Json::Object &ticket)
{
    QList<Owner> owners;
    const auto take = [&owners](const Json::Value &element) {
        // Name and image must both be equal to count as taken. An employee Ann who is also in a
        // team with Bob gives Ann, Bob; two Anns with different images stay two owners.
        if (std::optional<Owner> owner = ownerOf(element); owner && !owners.contains(*owner))
            owners.append(std::move(*owner));
    };
    if (const Json::Value *employee = ticket.if_contains("employee"))
        take(*employee);
    if (const Json::Object *team = Json::object(ticket, "team")) {
        if (const Json::Array *members = Json::array(*team, "employees")) {
            for (const Json::Value &member : *members)
                take(member);
        }
    }
    return owners;
}

std::optional<qint64> TicketDisplay::daysOpen(const Json::Object &ticket, const QDateTime &now)
{
    // Counts full 24-hour spans, not calendar days: 36 hours are 129600 seconds and give 1. A
    // creation time 23 hours ahead of now gives 0, one 25 hours ahead gives -1.
    const std::optional<DateTimeValue> created = DateText::parse(text(ticket, "created_at"));
    if (!created)
        return std::nullopt;
    // Integer division rounds toward zero.
    return created->dateTime.secsTo(now) / (24 * 3600);
}

QString TicketDisplay::dateTime(const Json::Object &ticket, std::string_view key)
{
    return DateText::reformat(text(ticket, key), u"yyyy-MM-dd HH:mm");
}

QString TicketDisplay::noteDate(const Json::Object &note)
{
    // Cuts the text without parsing it: "2024-05-03T10:15:00Z" gives "2024-05-03", and a text
    // without a "T" comes back whole.
    return text(note, "created_at").section(QLatin1Char('T'), 0, 0);
}

QString TicketDisplay::time12(const QString &dateTime)
{
    return DateText::reformat(dateTime, u"hh:mm a");
}

QString TicketDisplay::kilobytes(const Json::Object &file)
{
    return QString::fromStdString(Json::formatReal(Json::real(file, "size") / 1024)) + QStringLiteral(" KB");
}

QString TicketDisplay::fileName(const QString &path)
{
    // A path without "/" is returned whole; one that ends in "/" gives an empty name.
    return path.section(QLatin1Char('/'), -1);
}

QString TicketDisplay::mediaAddress(const QString &storageBase, const QString &path)
{
    // No "/" is added here, unlike in documentAddress(); the separator has to come with the base
    // or the path.
    return storageBase + path;
}

QUrl TicketDisplay::documentAddress(const QString &storageBase, const QString &path)
{
    QString base = storageBase;
    // Slashes at the end of the base and empty parts of the path are both dropped, so exactly one
    // "/" joins them.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QStringList parts;
    // Parts are encoded one by one so that the "/" between them survives, while a "#" or "?" in a
    // name cannot start a fragment or query: "a b//c#1.pdf" becomes "a%20b/c%231.pdf". A path that
    // is already encoded would be encoded twice.
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(part)));
    const QUrl address(base + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    const QString scheme = address.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    // A base without a scheme or host, or with another scheme such as file, ends here with an
    // empty, invalid QUrl that callers can test.
    if (!address.isValid() || !web || address.host().isEmpty())
        return {};
    return address;
}
