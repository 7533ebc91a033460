#pragma once

#include "shared/utilities/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <string_view>

// How the ticket screens show a ticket map: the rules the list, the details
// and the customer's own tickets share. Every reader takes the map as the
// server sent it; a missing member gives the stated fallback.
class TicketDisplay {
public:
    // One person responsible for a ticket: the assigned employee or a member
    // of the assigned team. image is a stored path, empty for none.
    struct Owner {
        QString name;
        QString image;
        bool operator==(const Owner &) const = default;
    };

    // The first character in upper case, the rest unchanged.
    static QString capitalize(const QString &text);
    // A member as text: a text as it is, another value in its text form;
    // empty when missing or null.
    static QString text(const Json::Object &ticket, std::string_view key);

    // Cards, chips and the details tab: the capitalised "list_status".
    static QString status(const Json::Object &ticket);
    // The table: the whole "list_status" in upper case.
    static QString tableStatus(const Json::Object &ticket);

    // The priority map's entry under "priority" as text; nothing when the map
    // holds none (the list then shows the empty text, the details "N/A").
    static std::optional<QString> priorityName(const Json::Object &priorities, const Json::Object &ticket);
    // The "name" of the first look-up item whose "id" as text equals the id; nothing when none does.
    static std::optional<QString> lookupName(const Json::Array &items, const QString &id);

    // The "employee", then each of the "team"'s "employees", that has a
    // "user"; a name and image already taken count once.
    static QList<Owner> owners(const Json::Object &ticket);

    // Whole days from "created_at" to now, rounded toward zero; nothing when
    // the time is missing or cannot be read.
    static std::optional<qint64> daysOpen(const Json::Object &ticket, const QDateTime &now);
    // "yyyy-MM-dd HH:mm" of an ISO-8601 member, in the zone it was written in;
    // empty when it cannot be read.
    static QString dateTime(const Json::Object &ticket, std::string_view key);

    // A note's day: the text of "created_at" before its first "T".
    static QString noteDate(const Json::Object &note);
    // "hh:mm a" of a date-time text as written (03:05 PM); empty when it cannot be read.
    static QString time12(const QString &dateTime);

    // A document's "size" in kilobytes: the bytes divided by 1024 in their
    // shortest exact form with at least one decimal, and " KB" (1536: "1.5 KB").
    static QString kilobytes(const Json::Object &file);
    // A document's shown name: the last "/"-separated part of its path.
    static QString fileName(const QString &path);
    // Where a stored image or video is fetched: the storage address and the path.
    static QString mediaAddress(const QString &storageBase, const QString &path);
    // Where a stored document opens: the storage address and the path joined
    // by one "/", each part of the path percent-encoded; invalid unless it
    // is an http or https address.
    static QUrl documentAddress(const QString &storageBase, const QString &path);
};
