#pragma once

#include "shared/utilities/async_mutex.h"
#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The notification list stored under "notifications" in "myBox". Every change
// reads, changes and writes it while holding the one lock, so changes that
// overlap (a chat notification during a reload, two notifications close
// together, the drawer's actions) never overwrite each other.
class StoredNotifications {
public:
    // Given the stored value (null when nothing is stored), the list to write;
    // nothing leaves the stored list as it is.
    using Change = std::function<std::optional<Json::Array>(const Json::Value &stored)>;

    static AsyncMutex &mutex();
    // Runs the change under the lock; the list written, or nothing.
    static QCoro::Task<std::optional<Json::Array>> update(Change change);

    // Puts the notification first, in place of the entries with its id (when
    // it has one). A stored value that is not a list counts as empty; a list
    // with an entry that is not a map is left alone and reported.
    static QCoro::Task<Status> insertFirst(Json::Object notification);
    // Stores the fresh list with, in front of it, the stored entries that it
    // lacks and that keep accepts (by id), in their stored order. Returns what it stored.
    static QCoro::Task<Json::Array> replaceKeeping(Json::Array fresh, std::function<bool(const QString &id)> keep);
    // Sets "read_at" of the stored entry with the id.
    static QCoro::Task<> markRead(QString id, QString time);
    // Removes the stored entries with these ids.
    static QCoro::Task<> remove(QStringList ids);
};
