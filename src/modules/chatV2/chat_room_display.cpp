/*
 * Works out what the chat list shows for a room and in which order the tiles stand. Names,
 * partners and preview texts are computed from the JSON records passed in and keep no state. The
 * last-message times do have state: set stores a time under a room id, of finds it again, and
 * sortByLastMessage reads one time per room before sorting. Numeric ids live in an open-addressing
 * table and all other ids in a hash keyed by text, so set and of must classify an id the same way.
 */
#include "modules/chatV2/chat_room_display.h"

#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/chat_room_lists.h"
#include "shared/utilities/date_text.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

constexpr qsizetype numberLength = 13;

// Whether the text ends in 13 digits 0 to 9.
bool endsInNumber(QStringView text)
{
    if (text.size() < numberLength)
        return false;
    const QStringView tail = text.right(numberLength);
    return std::all_of(tail.begin(), tail.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool matchesName(const Json::Object &person, const QString &name)
{
    return ChatRoomDisplay::fieldText(person, "username") == name || ChatRoomDisplay::fieldText(person, "name") == name;
}

// Ids of up to 18 digits fit the table below.
constexpr qint64 tableLimit = 1'000'000'000'000'000'000;

// The number a key is the decimal text of, as QString::number writes it
// ("12", "-3", "0"); none for "012", "+1", "1a" or more than 18 digits.
std::optional<qint64> decimalOf(const QString &key)
{
    const bool negative = !key.isEmpty() && key.front() == u'-';
    const QStringView digits = QStringView(key).sliced(negative ? 1 : 0);
    // Leading zeros and "-0" are refused so that each number has just one text; otherwise "012"
    // and "12" would share a slot. The 18-digit limit keeps the multiplication below from
    // overflowing and keeps ids apart from the 19-digit empty marker.
    if (digits.isEmpty() || digits.size() > 18 || (digits.front() == u'0' && (digits.size() > 1 || negative)))
        return std::nullopt;
    qint64 number = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    return negative ? -number : number;
}

// Entries that are not objects are skipped. The result points into the array, so it is valid only
// while the array lives unchanged.
const Json::Object *firstMatch(const Json::Array &people, const QString &name)
{
    for (const Json::Value &entry : people) {
        if (const Json::Object *person = entry.if_object(); person && matchesName(*person, name))
            return person;
    }
    return nullptr;
}

} // namespace

namespace ChatRoomDisplay {

QString fieldText(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (value && value->is_string())
        return Json::toQString(value->get_string());
    if (value && value->is_int64())
        return QString::number(value->get_int64());
    return ChatProtocol::valueText(value);
}

QString roomId(const Json::Object &room)
{
    return fieldText(room, "id");
}

bool isDirect(const Json::Object &room)
{
    const Json::Value *type = room.if_contains("room_type");
    return type && type->is_string() && type->get_string() == "direct";
}

QString displayName(const Json::Object &room, const QString &ownChatUsername)
{
    const Json::Value *nameValue = room.if_contains("name");
    const QString name = nameValue && !nameValue->is_null() ? fieldText(room, "name") : QStringLiteral("Unnamed Room");
    if (!isDirect(room))
        return name;
    // A comma wins over "&": "a & b, c" gives "a & b" and "c".
    QStringList parts = name.split(name.contains(u',') ? u',' : u'&');
    for (QString &part : parts)
        part = part.trimmed();
    parts.removeIf([](const QString &part) { return part.isEmpty() || part.startsWith(QLatin1String("time")); });
    if (parts.isEmpty())
        return name;
    // Parts are compared before their number is cut, so the own username must be given in full.
    // With own name "ann", "ann, bob1234567890123" gives "bob"; if every part is the own name, the
    // first is shown.
    const auto other =
        std::find_if(parts.cbegin(), parts.cend(), [&](const QString &part) { return part != ownChatUsername; });
    return nameWithNumber(other != parts.cend() ? *other : parts.first());
}

QString nameWithNumber(const QString &text)
{
    if (text.trimmed().isEmpty())
        return text;
    const QString name = text.trimmed();
    if (endsInNumber(name))
        return name.left(name.size() - numberLength).trimmed();
    // Exactly one "@" is required: "bob1234567890123@host" becomes "bob@host", while a text with
    // two stays whole.
    const QStringList parts = name.split(u'@');
    if (parts.size() == 2 && endsInNumber(parts.first()))
        return parts.first().left(parts.first().size() - numberLength) + u'@' + parts.last();
    return name;
}

const Json::Object *partnerOf(const QString &displayName, const Json::Array *roomUsers, const Json::Array &partners)
{
    if (roomUsers) {
        if (const Json::Object *user = firstMatch(*roomUsers, displayName))
            return user;
    }
    return firstMatch(partners, displayName);
}

QString lastMessageText(const ChatMessageSummary &summary, const QString &ownPreviewName, const Json::Array &partners)
{
    const QString &sender = summary.username;
    QString prefix;
    if (sender == ownPreviewName) {
        prefix = QStringLiteral("You: ");
    } else {
        const Json::Object *partner = firstMatch(partners, sender);
        const QString name = partner ? fieldText(*partner, "name") : QString();
        prefix = (name.isEmpty() ? sender : name) + QStringLiteral(": ");
    }
    if (summary.replyTo)
        prefix += QStringLiteral("\u21A9\uFE0F ");
    return prefix + summary.message;
}

QString messageTime(qint64 millis, const QDateTime &now)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(millis);
    // Both dates must be in local time, or a message near midnight could land on the wrong day.
    const QDate today = now.toLocalTime().date();
    if (at.date() == today)
        return DateText::format(at, u"h:mm a");
    // The calendar day before: a day of 23 or 25 hours after a clock change is still one day.
    if (at.date() == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return DateText::format(at, u"MMM dd");
}

void LastMessageTimes::set(const QString &roomId, qint64 createdAt)
{
    const std::optional<qint64> id = decimalOf(roomId);
    if (!id) {
        _otherKeys.insert(roomId, createdAt);
        return;
    }
    // Growing comes before the probe because it replaces the slots, and it keeps the table at most
    // half full, so a probe always meets an empty slot. With 16 slots, 8 ids fit; the next call
    // grows to 32.
    if ((_used + 1) * 2 > _slots.size())
        _grow();
    Slot &slot = _slots[_slotIndex(*id)];
    // A known id is overwritten without being counted again, and the latest call wins even if its
    // time is earlier.
    if (slot.id == empty)
        ++_used;
    slot = {*id, createdAt};
}

void LastMessageTimes::clear()
{
    // The size stays as it is, so it still matches _bits.
    _slots.assign(_slots.size(), Slot{});
    _used = 0;
    _otherKeys.clear();
}

std::optional<qint64> LastMessageTimes::of(const Json::Object &room) const
{
    const Json::Value *id = ChatRoomLists::idOf(room);
    if (!id)
        return std::nullopt;
    std::optional<qint64> number;
    QString key;
    // An integer id skips the detour through text. The limit has to agree with the 18 digits of
    // decimalOf, or the lookup would search a different container than set filled.
    if (id->is_int64() && std::abs(id->get_int64()) < tableLimit) {
        number = id->get_int64();
    } else {
        key = roomId(room);
        number = decimalOf(key);
    }
    if (number) {
        const Slot &slot = _slots[_slotIndex(*number)];
        return slot.id == empty ? std::nullopt : std::optional(slot.at);
    }
    const auto found = key.isEmpty() ? _otherKeys.cend() : _otherKeys.constFind(key);
    return found != _otherKeys.cend() ? std::optional(*found) : std::nullopt;
}

std::size_t LastMessageTimes::_slotIndex(qint64 id) const
{
    const std::size_t mask = _slots.size() - 1;
    // The top _bits bits of the product pick the start: with 4 bits, id 1 starts at slot 9.
    // Collisions step forward and wrap through the mask, which needs a power-of-two size.
    std::size_t at = std::size_t((quint64(id) * 0x9E3779B97F4A7C15ULL) >> (64 - _bits));
    while (_slots[at].id != empty && _slots[at].id != id)
        at = (at + 1) & mask;
    return at;
}

void LastMessageTimes::_grow()
{
    std::vector<Slot> old = std::exchange(_slots, std::vector<Slot>(_slots.size() * 2));
    // _bits must follow the doubled size before anything is reinserted, since _slotIndex uses
    // both. Id 1 moves from slot 9 to 19.
    ++_bits;
    for (const Slot &slot : old) {
        if (slot.id != empty)
            _slots[_slotIndex(slot.id)] = slot;
    }
}

void sortByLastMessage(std::vector<const Json::Object *> &rooms, const LastMessageTimes &times)
{
    // One key per room: its last message's time, the lowest for a room without one.
    std::vector<std::pair<qint64, const Json::Object *>> keyed;
    keyed.reserve(rooms.size());
    for (const Json::Object *room : rooms)
        keyed.emplace_back(times.of(*room).value_or(std::numeric_limits<qint64>::min()), room);
    // Descending order puts the lowest key, a room without a message, last.
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        rooms[i] = keyed[i].second;
}

} // namespace ChatRoomDisplay
