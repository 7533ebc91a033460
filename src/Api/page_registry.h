#pragma once

#include "shared/utilities/async_mutex.h"
#include "shared/utilities/json.h"

#include <QString>

#include <QCoroTask>

// The registry of cached list pages: "listModules" in "myBox", a list of
// {"dataKey", "lastUpdated"}. Every read-change-write of it holds the one lock,
// so two changes at once never overwrite each other.
class PageRegistry {
public:
    static Json::Object entry(const QString &dataKey);

    static AsyncMutex &mutex();
    // The stored registry, a copy of it when it is a list, else empty. Hold the lock.
    static QCoro::Task<Json::Array> read();
    static QCoro::Task<> write(Json::Array registry);

    // Appends an entry for the key when no entry has it yet, so every read
    // of a page enters its key once. An empty key is never registered.
    static QCoro::Task<> appendIfMissing(QString dataKey);

    // Drops every entry whose "dataKey" was seen earlier in the list.
    static void removeRepeatedKeys(Json::Array &registry);
};
