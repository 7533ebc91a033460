#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

// The one chat connection manager of the process. This build opens no chat
// connection: it keeps the unseen counts per room and takes in the
// "notification" events that a connection hands over.
class WebSocketManager : public QObject {
    Q_OBJECT
public:
    using UnseenCounts = QHash<QString, int>;

    static WebSocketManager &instance();

    int getTotalUnseenCount() const;
    void setUnseenCount(const QString &roomId, int count);

    // Normalises the event's notification, stores it first in the box list
    // "notifications" and then publishes it.
    QCoro::Task<> handleNotificationEvent(Json::Object event);

    // Tests: no rooms.
    void resetForTesting();

signals:
    // The unseenCountsStream: every change of a room's count.
    void unseenCountsChanged(const WebSocketManager::UnseenCounts &counts);
    // The notificationStream: {"event": "notification", "data": notification}.
    void notificationReceived(const Json::Object &event);

private:
    static QCoro::Task<> _storeNotification(Json::Object notification);

    UnseenCounts _unseenCounts;
};
