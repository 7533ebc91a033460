/*
 * Keeps a user's named room lists as one JSON array in local storage and works out which rooms a
 * filter shows. Both read and add load the array under a key holding the user's id; add puts a new
 * list at the end and hands the whole array to write, which stores it as one value. The other
 * functions work on JSON passed in and store nothing, so the result of withoutName lasts only once
 * it is given to write. The pointers from filteredRooms and idOf lead into the caller's data.
 */
#include "modules/chatV2/chat_room_lists.h"

#include "modules/chatV2/chat_protocol.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"

#include <algorithm>

namespace {

Json::Object roomList(const char *name)
{
    return Json::Object{{"name", name}, {"room_ids", Json::Array()}};
}

} // namespace

QString ChatRoomLists::storageKey()
{
    // The id is looked up at each call, so the key follows the current user: an id with the text
    // 42 gives "chatsLists42".
    const Json::Value id = CacheHelper::getData(QStringLiteral("id"));
    return QStringLiteral("chatsLists") + ChatProtocol::valueText(&id);
}

Json::Array ChatRoomLists::defaults()
{
    return Json::Array{roomList("All"), roomList("Direct"), roomList("Group")};
}

QCoro::Task<Json::Array> ChatRoomLists::read()
{
    const QString key = storageKey();
    Json::Value stored = co_await HiveService::readData(key);
    // Any stored array is returned as it is, even an empty one; the defaults stand in only for a
    // value that is no array.
    if (Json::Array *lists = stored.if_array())
        co_return std::move(*lists);
    co_return defaults();
}

// The arguments are taken by value because the coroutine uses them after it was suspended, when a
// caller's temporaries may be gone.
QCoro::Task<> ChatRoomLists::add(QString name, QList<qint64> roomIds)
{
    const QString key = storageKey();
    Json::Value stored = co_await HiveService::readData(key);
    Json::Array lists = stored.is_array() ? std::move(stored.get_array()) : Json::Array();
    // Unlike in read, an empty stored array counts as none: adding "Work" to it stores All,
    // Direct, Group and Work.
    if (lists.empty())
        lists = defaults();
    Json::Array ids;
    for (const qint64 id : std::as_const(roomIds))
        ids.push_back(id);
    // Names are not compared with those present, so one name can occur twice; withoutName then
    // drops both.
    lists.push_back(Json::Object{{"name", Json::fromQString(name)}, {"room_ids", std::move(ids)}});
    co_await write(std::move(lists));
}

QCoro::Task<> ChatRoomLists::write(Json::Array lists)
{
    const QString key = storageKey();
    Json::Value value(std::move(lists));
    co_await HiveService::writeData(key, std::move(value));
}

Json::Array ChatRoomLists::withoutName(const Json::Array &lists, const QString &name)
{
    const QString lower = name.toLower();
    Json::Array kept;
    for (const Json::Value &entry : lists) {
        const Json::Object *list = entry.if_object();
        // Entries that are not objects have no name to compare and are kept.
        if (!list || nameOf(*list).toLower() != lower)
            kept.push_back(entry);
    }
    return kept;
}

QString ChatRoomLists::nameOf(const Json::Object &list)
{
    const Json::Value *name = list.if_contains("name");
    return ChatProtocol::valueText(name);
}

QList<qint64> ChatRoomLists::roomIdsOf(const Json::Object &list)
{
    QList<qint64> ids;
    if (const Json::Array *stored = Json::array(list, "room_ids")) {
        // Ids stored as text, such as "12", are passed over here, although roomNumber reads them
        // on a room.
        for (const Json::Value &id : *stored) {
            if (id.is_int64())
                ids.append(id.get_int64());
            else if (id.is_uint64())
                ids.append(qint64(id.get_uint64()));
        }
    }
    return ids;
}

bool ChatRoomLists::isTypeName(const QString &name)
{
    return name == QLatin1String("all") || name == QLatin1String("direct") || name == QLatin1String("group");
}

QString ChatRoomLists::chipLabel(const QString &name)
{
    // Empty parts are kept, so runs of spaces survive the join: "my  work" becomes "My  Work".
    // Letters after the first of a word stay as they are.
    QStringList words = name.split(u' ');
    for (QString &word : words) {
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    }
    return words.join(u' ');
}

// Members are kept in insertion order, so one key comparison usually finds the id without a
// lookup. The pointer holds as long as the room is neither changed nor destroyed.
const Json::Value *ChatRoomLists::idOf(const Json::Object &room)
{
    // The server writes "id" first.
    if (!room.empty() && room.begin()->key() == "id")
        return &room.begin()->value();
    return room.if_contains("id");
}

std::optional<qint64> ChatRoomLists::roomNumber(const Json::Object &room)
{
    const Json::Value *id = idOf(room);
    if (!id)
        return std::nullopt;
    if (id->is_int64())
        return id->get_int64();
    if (id->is_string()) {
        bool ok = false;
        // The whole text has to be a number: "12" gives 12, "12a" gives nothing.
        const qint64 number = Json::toQString(id->get_string()).toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// The result points into `rooms`, which must outlive it unchanged.
std::vector<const Json::Object *> ChatRoomLists::filteredRooms(const Json::Array &rooms, const QString &filterName,
                                                               const QList<qint64> &selected)
{
    // "all" bypasses the selection too. A name that is no type filters by the selection alone:
    // "work" with 3 and 7 shows those two rooms, and with an empty selection it shows every room
    // object.
    const bool all = filterName == QLatin1String("all");
    const bool byType = filterName == QLatin1String("direct") || filterName == QLatin1String("group");
    const std::string type = filterName.toStdString();
    // A sorted copy allows a binary search per room and leaves the caller's order alone.
    std::vector<qint64> chosen(selected.cbegin(), selected.cend());
    std::sort(chosen.begin(), chosen.end());
    std::vector<const Json::Object *> shown;
    shown.reserve(rooms.size());
    for (const Json::Value &entry : rooms) {
        const Json::Object *room = entry.if_object();
        if (!room)
            continue;
        if (!all && byType) {
            const Json::Value *roomType = room->if_contains("room_type");
            if (!roomType || !roomType->is_string() || roomType->get_string() != type)
                continue;
        }
        // For "direct" and "group" this comes on top of the type check, so a room has to pass
        // both. A room without a readable number is left out.
        if (!all && !chosen.empty()) {
            const std::optional<qint64> id = roomNumber(*room);
            if (!id || !std::binary_search(chosen.cbegin(), chosen.cend(), *id))
                continue;
        }
        shown.push_back(room);
    }
    return shown;
}
