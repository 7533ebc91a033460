/*
 * Answers the request to set up push notifications with a debug message and finishes at once.
 */
#include "modules/notification/services/push_notifications_service.h"

#include "modules/notification/services/notification_logging.h"

QCoro::Task<> PushNotificationsService::init()
{
    qCDebug(lcNotifications).noquote() << QStringLiteral("🔕 Push Notifications not supported on this platform");
    co_return;
}
