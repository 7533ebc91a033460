#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// The application's small settings store: one flat map of texts, 64-bit
// integers, booleans, reals and lists of texts. The whole map is held in
// memory and served from there; every change rewrites one JSON file.
class CacheHelper {
public:
    // Loads the store file; must finish before any other call.
    static QCoro::Task<> init();

    // Stores a text, integer, boolean or real as it is; a list of maps as a
    // list of their JSON texts, any other list as the text forms of its
    // elements. Anything else (null included) is refused: false, nothing logged.
    static QCoro::Task<bool> saveData(QString key, Json::Value value);
    // The stored value, or null. Served from memory; its log line is queued.
    static Json::Value getData(const QString &key);
    static QCoro::Task<bool> removeData(QString key);
    // Removes each key in order; always true.
    static QCoro::Task<bool> removeArrayData(QStringList keys);
    // Removes every key of the store; entries of the file without the key prefix stay.
    static QCoro::Task<bool> clearData();

    // The store file (in the per-user application folder unless tests chose another).
    static QString filePath();
    // Tests: forgets the loaded store; the next init reads the file in this
    // folder (empty: the per-user application folder).
    static void resetForTesting(const QString &folder = {});
};
