#pragma once

#include "modules/notification/notification_api.h"
#include "modules/notification/notification_list.h"

#include <QDateTime>
#include <QObject>

#include <functional>

// What the notification drawer holds and does: the stored list, the server
// calls behind its buttons, the selection and the live entries. Every change
// is announced with changed(); the outcome of an action goes to a snack bar.
class NotificationDrawerModel : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit NotificationDrawerModel(NotificationApi api = NotificationApi(), Clock now = {},
                                     QObject *parent = nullptr);

    const NotificationList &list() const { return _list; }
    const NotificationSelection &selection() const { return _selection; }
    bool loading() const { return _loading; }
    bool processing() const { return _processing; }
    bool selectionMode() const { return !_selection.isEmpty(); }
    QDateTime now() const { return _now(); }

    // The stored list, or the server's when nothing is stored; and the count.
    QCoro::Task<> initializeData();
    QCoro::Task<> markAsRead(QString id);
    QCoro::Task<> deleteNotification(QString id);
    QCoro::Task<> markSelectedAsRead();
    QCoro::Task<> deleteSelectedNotifications();
    void toggleSelection(const QString &id);
    void clearSelection();
    // An event of the chat connection: {"event": "notification", "data": map}.
    void handleWebSocketNotification(const Json::Object &event);

signals:
    void changed();

private:
    QCoro::Task<> _fetchNotifications();
    QCoro::Task<> _fetchNotificationCount();
    QCoro::Task<> _loadNotificationsFromApi();
    // The stored list changed by id, then the count asked again.
    QCoro::Task<> _storeRead(QString id, QString time);
    QCoro::Task<> _storeRemoved(QString id);
    // Processing on; the selected ids. Then processing off, no selection and one summary bar.
    QStringList _beginBulk();
    void _endBulk(const QString &summary, bool success);
    QString _timeText() const;
    static void _showSnackBar(const QString &text, bool success);

    NotificationApi _api;
    Clock _now;
    NotificationList _list;
    NotificationSelection _selection;
    bool _loading = true;
    bool _processing = false;
};
