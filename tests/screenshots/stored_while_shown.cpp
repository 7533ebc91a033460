/*
 * Swaps in a stored value for as long as an owner object lives. The old value is read before the
 * new one is written, and the owner's destroyed signal puts it back.
 */
#include "stored_while_shown.h"

#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"

#include <QCoroTask>

void writeWhileShown(QObject *owner, const QString &key, Json::Value value)
{
    const Json::Value before = QCoro::waitFor(HiveService::readData(key));
    QCoro::waitFor(HiveService::writeData(key, std::move(value)));
    QObject::connect(owner, &QObject::destroyed, [key, before] { HiveService::writeData(key, before); });
}

void storeWhileShown(QObject *owner, const QString &key, Json::Value value)
{
    const Json::Value before = CacheHelper::getData(key);
    QCoro::waitFor(CacheHelper::saveData(key, std::move(value)));
    QObject::connect(owner, &QObject::destroyed, [key, before] {
        // Null stands for a key that was absent, so it is removed again.
        if (before.is_null())
            CacheHelper::removeData(key);
        else
            CacheHelper::saveData(key, before);
    });
}
