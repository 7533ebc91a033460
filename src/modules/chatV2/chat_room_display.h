#pragma once

#include "shared/utilities/json.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <limits>
#include <optional>
#include <vector>

struct ChatMessageSummary;

// How the chat list names and describes a room: display names, the
// partner of a direct room, the last-message preview and its time, and the
// order of the tiles.
namespace ChatRoomDisplay {

// A room's or a person's field as text: a text as it is, a number as its
// JSON text; empty for null or a missing field.
QString fieldText(const Json::Object &record, std::string_view key);
// The room's "id" as text; empty when it has none.
QString roomId(const Json::Object &room);
bool isDirect(const Json::Object &room);

// The room's "name" ("Unnamed Room" without one); for a direct room the
// other member's part of it, without a trailing 13-digit number.
QString displayName(const Json::Object &room, const QString &ownChatUsername);
// The name without a trailing 13-digit number, also one just before a single "@".
QString nameWithNumber(const QString &text);

// The person a direct room shown as `displayName` is with: the first of the
// room's users, then of the chat partners, whose "username" or "name" is
// that name; null when there is none.
const Json::Object *partnerOf(const QString &displayName, const Json::Array *roomUsers, const Json::Array &partners);

// "You: " or the sender's name and ": ", the reply arrow for a reply, then the preview text.
QString lastMessageText(const ChatMessageSummary &summary, const QString &ownPreviewName, const Json::Array &partners);
// "3:07 PM" on the day of `now`, "Yesterday" on the calendar day before, else "Jan 07".
QString messageTime(qint64 millis, const QDateTime &now);

// The rooms' last-message times, kept beside the summaries as they arrive,
// so that ordering the tiles at a redraw probes a flat table by the rooms'
// numeric ids instead of hashing their texts.
class LastMessageTimes {
public:
    void set(const QString &roomId, qint64 createdAt);
    void clear();
    // The time of the room's last message; none without one.
    std::optional<qint64> of(const Json::Object &room) const;

private:
    static constexpr qint64 empty = std::numeric_limits<qint64>::min();
    struct Slot {
        qint64 id = empty;
        qint64 at = 0;
    };

    // The id's slot, or the empty one where it would go.
    std::size_t _slotIndex(qint64 id) const;
    void _grow();

    int _bits = 4;
    std::vector<Slot> _slots = std::vector<Slot>(std::size_t(1) << 4);
    std::size_t _used = 0;
    // Ids that are not the decimal text of a number of up to 18 digits.
    QHash<QString, qint64> _otherKeys;
};

// Puts the rooms in tile order: rooms with a last message, newest first,
// then those without one; equal ones in any order.
void sortByLastMessage(std::vector<const Json::Object *> &rooms, const LastMessageTimes &times);

} // namespace ChatRoomDisplay
