/*
 * Keeps notification rows as raw JSON maps and looks them up by id, unread state and age. Rows
 * come in through fromValue and setRows, are changed in memory by markRead, remove and
 * insertFirst, and leave through toArray. Ids are compared in the text form of notificationIdText,
 * so the number 5 and the text "5" name the same row. The selection holds ids only and does not
 * follow changes of the rows.
 */
#include "modules/notification/notification_list.h"

#include <QLocale>

QString notificationIdText(const Json::Value &id)
{
    if (id.is_null())
        return {};
    if (id.is_string())
        return Json::toQString(id.get_string());
    return QString::fromStdString(Json::write(id));
}

QString notificationTimeAgo(const QString &created, const QDateTime &now)
{
    QDateTime time = QDateTime::fromString(created, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(QString(created).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    // A created time ahead of now gives a negative difference and so reads "Just now". The
    // divisions drop the remainder: 7300 seconds give 7300 / 3600 = 2, "2h ago". From 30 days
    // (2592000 seconds) on, the date is shown.
    const qint64 seconds = time.toLocalTime().secsTo(now.toLocalTime());
    if (seconds < 60)
        return QStringLiteral("Just now");
    if (seconds < 60 * 60)
        return QString::number(seconds / 60) + QStringLiteral("m ago");
    if (seconds < 24 * 60 * 60)
        return QString::number(seconds / 3600) + QStringLiteral("h ago");
    if (seconds < 30 * 24 * 60 * 60)
        return QString::number(seconds / 86400) + QStringLiteral("d ago");
    return QLocale::c().toString(time.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

QString NotificationList::idOf(const Json::Object &notification)
{
    const auto found = notification.find("id");
    return found == notification.end() ? QString() : notificationIdText(found->value());
}

bool NotificationList::isUnread(const Json::Object &notification)
{
    const auto found = notification.find("read_at");
    return found == notification.end() || found->value().is_null();
}

std::optional<QList<Json::Object>> NotificationList::fromValue(const Json::Value &value)
{
    if (!value.is_array())
        return std::nullopt;
    QList<Json::Object> rows;
    for (const Json::Value &row : value.get_array()) {
        // One entry that is not a map rejects the whole list, so a caller never gets part of it.
        if (!row.is_object())
            return std::nullopt;
        rows.append(row.get_object());
    }
    return rows;
}

Json::Array NotificationList::toArray() const
{
    Json::Array array;
    for (const Json::Object &row : _rows)
        array.emplace_back(row);
    return array;
}

int NotificationList::unreadCount() const
{
    return int(std::count_if(_rows.cbegin(), _rows.cend(), &NotificationList::isUnread));
}

// The pointer leads into _rows, so it holds only until the rows are changed or replaced.
const Json::Object *NotificationList::find(const QString &id) const
{
    for (const Json::Object &row : _rows) {
        if (idOf(row) == id)
            return &row;
    }
    return nullptr;
}

bool NotificationList::markRead(const QString &id, const QString &time)
{
    for (Json::Object &row : _rows) {
        if (idOf(row) == id) {
            row["read_at"] = Json::toJsonString(time);
            return true;
        }
    }
    return false;
}

bool NotificationList::remove(const QString &id)
{
    return _rows.removeIf([&](const Json::Object &row) { return idOf(row) == id; }) > 0;
}

void NotificationList::insertFirst(Json::Object notification)
{
    const QString id = idOf(notification);
    // Rows without an id share the empty text, so removing by it would drop all of them.
    if (!id.isEmpty())
        remove(id);
    _rows.prepend(std::move(notification));
}

void NotificationSelection::toggle(const QString &id)
{
    if (!_ids.removeOne(id))
        _ids.append(id);
}
