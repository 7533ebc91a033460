/*
 * Runs the drawer's work as coroutines that ask the server, change the list in memory, emit
 * changed() and then update the stored copy. Loading prefers the stored list and falls back to the
 * server when that is absent or unusable. Marking and deleting touch local data only after the
 * server has agreed, so a refusal needs nothing undone. The model can be destroyed during any
 * wait, so a method takes a QPointer to itself first and tests it after each co_await before it
 * uses a member again.
 */
#include "modules/notification/notification_drawer_model.h"

#include "modules/notification/services/notification_logging.h"
#include "modules/notification/stored_notifications.h"
#include "shared/local/hive_service.h"
#include "shared/utilities/messenger.h"

#include <QPointer>

#include <QCoroTask>

using namespace std::chrono_literals;

namespace {

const QString storeKey = QStringLiteral("notifications");

// Without an answer there is no status to show, so the transport error is used; an answered
// refusal reads like "status 404".
QString failureText(const ApiResponse &response)
{
    return response.answered() ? QStringLiteral("status %1").arg(response.status) : response.error;
}

} // namespace

// An empty std::function tests false, so a default Clock is replaced by the system time and _now
// can be called without a check.
NotificationDrawerModel::NotificationDrawerModel(NotificationApi api, Clock now, QObject *parent)
    : QObject(parent), _api(api), _now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

QCoro::Task<> NotificationDrawerModel::initializeData()
{
    // Both start at once; each guards itself.
    QCoro::Task<> list = _fetchNotifications();
    QCoro::Task<> count = _fetchNotificationCount();
    co_await list;
    co_await count;
}

QCoro::Task<> NotificationDrawerModel::_fetchNotifications()
{
    QPointer<NotificationDrawerModel> self(this);
    // Set before the first wait, so the drawer can show its skeleton while the store is being
    // read.
    _loading = true;
    emit changed();
    const Json::Value stored = co_await HiveService::readData(storeKey);
    if (!self)
        co_return;
    // Null means nothing is stored. A stored value that fromValue accepts is shown as it is, and
    // the server is not asked for its list.
    if (stored.is_null()) {
        co_await _loadNotificationsFromApi();
        co_return;
    }
    std::optional<QList<Json::Object>> rows = NotificationList::fromValue(stored);
    if (!rows) {
        qCDebug(lcNotifications) << "Error fetching notifications: the stored value is not a list of maps";
        co_await _loadNotificationsFromApi();
        co_return;
    }
    _list.setRows(std::move(*rows));
    _loading = false;
    emit changed();
}

QCoro::Task<> NotificationDrawerModel::_loadNotificationsFromApi()
{
    QPointer<NotificationDrawerModel> self(this);
    std::optional<Json::Array> fetched = co_await _api.fetchList();
    if (!self)
        co_return;
    // The answer must convert to rows before it may replace the stored list; a malformed one
    // leaves the store as it was.
    if (fetched && NotificationList::fromValue(Json::Value(*fetched))) {
        // What was stored while the list was on its way stays in front of it.
        std::function<bool(const QString &)> keepAll = [](const QString &) { return true; };
        const Json::Array stored =
            co_await StoredNotifications::replaceKeeping(std::move(*fetched), std::move(keepAll));
        if (!self)
            co_return;
        // The rows come from what was stored, not from the answer, so the drawer also shows the
        // entries that were kept.
        _list.setRows(NotificationList::fromValue(Json::Value(stored)).value_or(QList<Json::Object>()));
        _loading = false;
        emit changed();
        co_await _fetchNotificationCount();
        if (!self)
            co_return;
    }
    // Reached after a failed fetch as well: the rows stay as they were and only the loading state
    // ends, so the skeleton cannot remain for good.
    _loading = false;
    emit changed();
}

QCoro::Task<> NotificationDrawerModel::_fetchNotificationCount()
{
    // No member is used after this wait, so no QPointer is needed here, unlike in the other
    // coroutines.
    const ApiResponse response = co_await _api.fetchCount();
    if (!response.answered())
        qCDebug(lcNotifications).noquote() << "Error fetching notification count:" << response.error;
}

QCoro::Task<> NotificationDrawerModel::_storeRead(QString id, QString time)
{
    QPointer<NotificationDrawerModel> self(this);
    co_await StoredNotifications::markRead(id, time);
    if (!self)
        co_return;
    co_await _fetchNotificationCount();
}

QCoro::Task<> NotificationDrawerModel::_storeRemoved(QString id)
{
    QPointer<NotificationDrawerModel> self(this);
    QStringList ids{id};
    co_await StoredNotifications::remove(std::move(ids));
    if (!self)
        co_return;
    co_await _fetchNotificationCount();
}

QCoro::Task<> NotificationDrawerModel::markAsRead(QString id)
{
    QPointer<NotificationDrawerModel> self(this);
    const ApiResponse response = co_await _api.markRead(id);
    if (!self)
        co_return;
    if (!response.isSuccess()) {
        qCDebug(lcNotifications).noquote() << "Error marking as read:" << failureText(response);
        _showSnackBar(QStringLiteral("Failed to mark as read"), false);
        co_return;
    }
    // One text for both the list and the store, so the two hold the same read time.
    const QString time = _timeText();
    // If the list reports no change, there is no signal and no write, but the success bar still
    // follows because the server has accepted the request.
    if (_list.markRead(id, time)) {
        emit changed();
        co_await _storeRead(id, time);
        if (!self)
            co_return;
    }
    _showSnackBar(QStringLiteral("Notification marked as read"), true);
}

QCoro::Task<> NotificationDrawerModel::deleteNotification(QString id)
{
    QPointer<NotificationDrawerModel> self(this);
    const ApiResponse response = co_await _api.remove(id);
    if (!self)
        co_return;
    if (!response.isSuccess()) {
        qCDebug(lcNotifications).noquote() << "Error deleting notification:" << failureText(response);
        _showSnackBar(QStringLiteral("Failed to delete notification"), false);
        co_return;
    }
    _list.remove(id);
    emit changed();
    co_await _storeRemoved(id);
    if (!self)
        co_return;
    _showSnackBar(QStringLiteral("Notification deleted"), true);
}

QCoro::Task<> NotificationDrawerModel::markSelectedAsRead()
{
    if (_selection.isEmpty())
        co_return;
    QPointer<NotificationDrawerModel> self(this);
    // A copy, so the loops and the final count keep to the ids chosen at the start even if the
    // selection changes during a wait.
    const QStringList ids = _beginBulk();
    const QString time = _timeText();
    QStringList failed;
    for (const QString &id : ids) {
        const ApiResponse response = co_await _api.markRead(id);
        if (!self)
            co_return;
        // One refusal does not stop the rest. With three ids and the second refused, the first and
        // third are marked and stored, and the summary reports a failure.
        if (!response.isSuccess()) {
            failed.append(id);
            continue;
        }
        if (_list.markRead(id, time)) {
            emit changed();
            co_await _storeRead(id, time);
            if (!self)
                co_return;
        }
    }
    _endBulk(failed.isEmpty() ? QString::number(ids.size()) + QStringLiteral(" notifications marked as read")
                              : QStringLiteral("Failed to mark some notifications as read"),
             failed.isEmpty());
}

QCoro::Task<> NotificationDrawerModel::deleteSelectedNotifications()
{
    if (_selection.isEmpty())
        co_return;
    QPointer<NotificationDrawerModel> self(this);
    const QStringList ids = _beginBulk();
    QStringList failed;
    for (const QString &id : ids) {
        const ApiResponse response = co_await _api.remove(id);
        if (!self)
            co_return;
        if (!response.isSuccess())
            failed.append(id);
    }
    // The rows go in a second pass, after the server has answered for every id. Refused ids are
    // skipped and stay in the list.
    for (const QString &id : ids) {
        if (failed.contains(id))
            continue;
        _list.remove(id);
        emit changed();
        co_await _storeRemoved(id);
        if (!self)
            co_return;
    }
    _endBulk(failed.isEmpty() ? QString::number(ids.size()) + QStringLiteral(" notifications deleted")
                              : QStringLiteral("Failed to delete some notifications"),
             failed.isEmpty());
}

QStringList NotificationDrawerModel::_beginBulk()
{
    _processing = true;
    emit changed();
    return _selection.ids();
}

// Selection and processing are both reset before the one signal, so the drawer never draws a
// half-finished state. Ids that failed are deselected too.
void NotificationDrawerModel::_endBulk(const QString &summary, bool success)
{
    _selection.clear();
    _processing = false;
    emit changed();
    _showSnackBar(summary, success);
}

void NotificationDrawerModel::toggleSelection(const QString &id)
{
    _selection.toggle(id);
    emit changed();
}

void NotificationDrawerModel::clearSelection()
{
    _selection.clear();
    emit changed();
}

void NotificationDrawerModel::handleWebSocketNotification(const Json::Object &event)
{
    const auto data = event.find("data");
    if (data == event.end() || !data->value().is_object())
        return;
    // Changes only the list in memory and skips the server. An event without an object under
    // "data" was dropped above.
    _list.insertFirst(data->value().get_object());
    emit changed();
}

QString NotificationDrawerModel::_timeText() const
{
    // Local time to the millisecond, written without a zone offset, so whoever reads it back must
    // take it as local.
    return _now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

void NotificationDrawerModel::_showSnackBar(const QString &text, bool success)
{
    SnackBar bar;
    bar.text = text;
    bar.background = success ? QColor::fromRgba(0xFF4CAF50) : QColor::fromRgba(0xFFF44336);
    bar.duration = 4s;
    bar.cornerRadius = 8;
    Messenger::show(nullptr, bar);
}
