#include "stored_while_shown.h"

#include "shared/local/hive_service.h"

#include <QCoroTask>

void writeWhileShown(QObject *owner, const QString &key, Json::Value value)
{
    const Json::Value before = QCoro::waitFor(HiveService::readData(key));
    QCoro::waitFor(HiveService::writeData(key, std::move(value)));
    QObject::connect(owner, &QObject::destroyed, [key, before] { HiveService::writeData(key, before); });
}
