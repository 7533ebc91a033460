#pragma once

#include "shared/utilities/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The text form in which notification ids are compared and sent: a text as
// it is, any other value as its JSON text, nothing for null.
QString notificationIdText(const Json::Value &id);

// "Just now", "5m ago", "3h ago", "12d ago" or the date ("Dec 4, 2026");
// empty when the time is not an ISO-8601 date-time text.
QString notificationTimeAgo(const QString &created, const QDateTime &now);

// The notification rows of the drawer, newest first.
class NotificationList {
public:
    static QString idOf(const Json::Object &notification);
    static bool isUnread(const Json::Object &notification);
    // The stored value as rows; nothing when it is not a list of maps.
    static std::optional<QList<Json::Object>> fromValue(const Json::Value &value);

    const QList<Json::Object> &rows() const { return _rows; }
    void setRows(QList<Json::Object> rows) { _rows = std::move(rows); }
    Json::Array toArray() const;
    int unreadCount() const;
    const Json::Object *find(const QString &id) const;

    // Sets "read_at" of the first row with the id; false when there is none.
    bool markRead(const QString &id, const QString &time);
    // Removes every row with the id; false when there was none.
    bool remove(const QString &id);
    // Puts the notification first, in place of the rows with its id.
    void insertFirst(Json::Object notification);

private:
    QList<Json::Object> _rows;
};

// The ids picked in selection mode, in the order they were picked.
class NotificationSelection {
public:
    void toggle(const QString &id);
    void clear() { _ids.clear(); }
    bool contains(const QString &id) const { return _ids.contains(id); }
    bool isEmpty() const { return _ids.isEmpty(); }
    int size() const { return int(_ids.size()); }
    const QStringList &ids() const { return _ids; }

private:
    QStringList _ids;
};
