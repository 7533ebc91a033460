#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// Local (on-device) notifications. The desktop has none: init only says so,
// and no notification is ever tapped.
class LocalNotificationService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The application-wide service, created on first use.
    static LocalNotificationService &instance();

    static QCoro::Task<> init();

signals:
    // A tapped notification's payload: JSON with "action" and, for
    // "open_chat", "room_id" and "room_name".
    void notificationTapped(const QString &payload);
};
