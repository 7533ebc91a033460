#include "modules/chatV2/web_socket_manager.h"

#include "modules/notification/services/local_notification_service.h"
#include "shared/local/hive_service.h"

#include <QDateTime>

#include <numeric>

namespace {

QString idText(const Json::Value &id)
{
    if (id.is_string())
        return Json::toQString(id.get_string());
    return QString::fromStdString(Json::write(id));
}

Json::Object normalised(Json::Object notification)
{
    if (!notification.contains("read_at"))
        notification["read_at"] = nullptr;
    if (!notification.contains("created_at"))
        notification["created_at"] = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
    if (!notification.contains("id"))
        notification["id"] = std::to_string(QDateTime::currentMSecsSinceEpoch());
    return notification;
}

} // namespace

WebSocketManager &WebSocketManager::instance()
{
    static WebSocketManager manager;
    return manager;
}

int WebSocketManager::getTotalUnseenCount() const
{
    return std::accumulate(_unseenCounts.cbegin(), _unseenCounts.cend(), 0);
}

void WebSocketManager::setUnseenCount(const QString &roomId, int count)
{
    _unseenCounts.insert(roomId, count);
    emit unseenCountsChanged(_unseenCounts);
}

QCoro::Task<> WebSocketManager::handleNotificationEvent(Json::Object event)
{
    const Json::Value *data = event.if_contains("data");
    if (!data || !data->is_object())
        co_return;
    Json::Object notification = normalised(data->get_object());
    co_await _storeNotification(notification);
    Json::Object published;
    published["event"] = "notification";
    published["data"] = notification;
    emit notificationReceived(published);
    LocalNotificationService::showWebSocketNotification(std::move(notification));
}

QCoro::Task<> WebSocketManager::_storeNotification(Json::Object notification)
{
    Json::Value stored = co_await HiveService::readData(QStringLiteral("notifications"));
    Json::Array list;
    const QString id = idText(notification["id"]);
    if (stored.is_array()) {
        for (Json::Value &entry : stored.get_array()) {
            if (entry.is_object() && entry.get_object().contains("id") && idText(entry.get_object()["id"]) == id)
                continue;
            list.push_back(std::move(entry));
        }
    }
    list.insert(list.begin(), Json::Value(std::move(notification)));
    co_await HiveService::writeData(QStringLiteral("notifications"), Json::Value(std::move(list)));
}

void WebSocketManager::resetForTesting()
{
    _unseenCounts.clear();
}
