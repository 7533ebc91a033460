/*
 * Stands in for on-device notifications on the desktop: requests are logged or passed on as a
 * signal, and nothing is displayed. The methods are coroutines that finish without waiting for
 * anything.
 */
#include "modules/notification/services/local_notification_service.h"

#include "modules/notification/services/notification_logging.h"

LocalNotificationService &LocalNotificationService::instance()
{
    static LocalNotificationService service;
    return service;
}

QCoro::Task<> LocalNotificationService::init()
{
    qCDebug(lcNotifications).noquote() << "Local notifications are not supported on this platform.";
    co_return;
}

QCoro::Task<> LocalNotificationService::showWebSocketNotification(Json::Object)
{
    qCDebug(lcNotifications).noquote() << "Notification service handle is not initialized; notification dropped.";
    co_return;
}

// A static method has no object to emit from, so the signal goes out from instance(); listeners
// must connect to that object.
QCoro::Task<> LocalNotificationService::showCallNotification(QString callId, QString caller)
{
    // The desktop sets up no notification channel, so nothing is shown.
    emit instance().callNotificationRequested(callId, caller);
    co_return;
}
