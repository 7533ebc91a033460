/*
 * Calls both init functions before awaiting either, since a QCoro task starts running when called,
 * so the two starts can overlap.
 */
#include "shared/utilities/push_service_initializer.h"

#include "modules/notification/services/local_notification_service.h"
#include "modules/notification/services/push_notifications_service.h"

QCoro::Task<> PushServiceInitializer::initialize()
{
    QCoro::Task<> push = PushNotificationsService::init();
    QCoro::Task<> local = LocalNotificationService::init();
    co_await push;
    co_await local;
}
