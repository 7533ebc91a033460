#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

// Local (on-device) notifications. The desktop has no notification service:
// init only says so, every request to show one is dropped, and no
// notification is ever tapped.
class LocalNotificationService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The application-wide service, created on first use.
    static LocalNotificationService &instance();

    static QCoro::Task<> init();

    // A notification that came over the chat connection; never fails.
    static QCoro::Task<> showWebSocketNotification(Json::Object notification);
    // An incoming call that reached its ringing state; never fails.
    static QCoro::Task<> showCallNotification(QString callId, QString caller);

signals:
    // A tapped notification's payload: JSON with "action" and, for
    // "open_chat", "room_id" and "room_name".
    void notificationTapped(const QString &payload);
    // Every incoming-call notification asked for, shown or not.
    void callNotificationRequested(const QString &callId, const QString &caller);
};
