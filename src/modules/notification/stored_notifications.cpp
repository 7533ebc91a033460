/*
 * Changes the stored notification list in one locked read, change and write. The public operations
 * each build a Change, a function from the stored value to the list to write, and hand it to
 * update, which does the locking and the storage calls. A Change that returns nothing skips the
 * write. Changes made on drawer rows go through rowsChange, which converts the stored value to a
 * NotificationList and back.
 */
#include "modules/notification/stored_notifications.h"

#include "modules/notification/notification_list.h"
#include "shared/local/hive_service.h"

#include <QSet>

namespace {

const QString storeKey = QStringLiteral("notifications");

// A change of the stored list as drawer rows; nothing when it is not a list
// of maps or the change left it as it was.
StoredNotifications::Change rowsChange(std::function<bool(NotificationList &)> change)
{
    return [change = std::move(change)](const Json::Value &stored) -> std::optional<Json::Array> {
        std::optional<QList<Json::Object>> rows = NotificationList::fromValue(stored);
        if (!rows)
            return std::nullopt;
        NotificationList list;
        list.setRows(std::move(*rows));
        if (!change(list))
            return std::nullopt;
        return list.toArray();
    };
}

} // namespace

// The static local makes one lock for the whole process, shared by all callers.
AsyncMutex &StoredNotifications::mutex()
{
    static AsyncMutex lock;
    return lock;
}

QCoro::Task<std::optional<Json::Array>> StoredNotifications::update(Change change)
{
    // The guard lives until the coroutine ends, so the lock is held across both awaits. Releasing
    // it after the read would let another change start from the same old list.
    const auto guard = co_await mutex().lock();
    const Json::Value stored = co_await HiveService::readData(storeKey);
    std::optional<Json::Array> changed = change(stored);
    if (!changed)
        co_return std::nullopt;
    // Copies the list, as the original is still returned to the caller after the write.
    Json::Value toStore(*changed);
    co_await HiveService::writeData(storeKey, std::move(toStore));
    co_return changed;
}

QCoro::Task<Status> StoredNotifications::insertFirst(Json::Object notification)
{
    bool refused = false;
    // Capturing locals by reference works because update is awaited below: this coroutine's frame
    // stays alive until the change has run.
    Change change = [&refused, &notification](const Json::Value &stored) -> std::optional<Json::Array> {
        std::optional<QList<Json::Object>> rows =
            stored.is_array() ? NotificationList::fromValue(stored) : QList<Json::Object>();
        if (!rows) {
            refused = true;
            return std::nullopt;
        }
        NotificationList list;
        list.setRows(std::move(*rows));
        list.insertFirst(notification);
        return list.toArray();
    };
    co_await update(std::move(change));
    if (refused)
        co_return Error{QStringLiteral("the stored list holds an entry that is not a map")};
    co_return Status();
}

QCoro::Task<Json::Array> StoredNotifications::replaceKeeping(Json::Array fresh,
                                                             std::function<bool(const QString &id)> keep)
{
    Change change = [&fresh, &keep](const Json::Value &stored) -> std::optional<Json::Array> {
        QSet<QString> freshIds;
        // An entry that is not a map counts as having the empty id, so it also displaces stored
        // entries without an id.
        for (const Json::Value &entry : fresh)
            freshIds.insert(entry.is_object() ? NotificationList::idOf(entry.get_object()) : QString());
        Json::Array merged;
        if (const Json::Array *list = stored.if_array()) {
            for (const Json::Value &entry : *list) {
                if (!entry.is_object())
                    continue;
                const QString id = NotificationList::idOf(entry.get_object());
                // With stored ids 1, 2, 3, fresh ids 3, 4 and a keep that accepts only 1, the
                // result is 1, 3, 4: 2 is refused and 3 comes from the fresh list.
                if (!freshIds.contains(id) && keep(id))
                    merged.push_back(entry);
            }
        }
        for (const Json::Value &entry : fresh)
            merged.push_back(entry);
        return merged;
    };
    std::optional<Json::Array> written = co_await update(std::move(change));
    co_return written ? std::move(*written) : Json::Array();
}

QCoro::Task<> StoredNotifications::markRead(QString id, QString time)
{
    Change change = rowsChange([&id, &time](NotificationList &rows) { return rows.markRead(id, time); });
    co_await update(std::move(change));
}

QCoro::Task<> StoredNotifications::remove(QStringList ids)
{
    Change change = rowsChange([&ids](NotificationList &rows) {
        bool removed = false;
        // remove stands before the || so that it runs for every id; the other way round, the first
        // success would skip the rest.
        for (const QString &id : ids)
            removed = rows.remove(id) || removed;
        return removed;
    });
    co_await update(std::move(change));
}
