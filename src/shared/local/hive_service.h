#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QCoroTask>

#include <QString>
#include <QStringList>

#include <optional>

// The application's facade over the box "myBox" of the process-wide box
// database, in the documents folder. Values go in and out as JSON records
// (see BoxValue for the JSON form of stored kinds that JSON lacks). Every
// call but initHive answers a failure with null, false or nothing, and prints
// it to the debug console; log lines go out without waiting for the log.
class HiveService {
public:
    // Opens "myBox" once per run; concurrent first calls share one opening,
    // and after a failure the next call tries again.
    static QCoro::Task<Status> initHive();
    // The stored value, or null when absent or on any error.
    static QCoro::Task<Json::Value> readData(const QString &key);
    // Stores the value under the key (one frame appended). A key longer than
    // 255 bytes of UTF-8 is refused.
    static QCoro::Task<void> writeData(const QString &key, Json::Value value);
    // The keys in index order (integer keys, which this facade never writes,
    // as their decimal text), or nothing on error.
    static QCoro::Task<std::optional<QStringList>> getAllKeys();
    static QCoro::Task<bool> isKeyFound(const QString &key);
    // Empties "myBox" (its file is cut to 0 bytes).
    static QCoro::Task<void> deleteAllData();

    // Tests: closes "myBox", forgets that it was opened and points later
    // openings at the folder (empty: the documents folder).
    static QCoro::Task<void> resetForTesting(const QString &folder = {});

private:
    static QCoro::Task<Status> _openBox();
};
