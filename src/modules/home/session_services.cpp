/*
 * Runs a session's periodic work and merges the server's notification list with entries that
 * arrived over the chat connection. The timer manager calls back into syncCacheAndQueue and
 * fetchNotifications, and its existence is what marks the services as running. Ids seen on the
 * socket collect in _localIds, which a reload consults while replacing the stored list and then
 * trims. The reload needs setActiveNotification(true) first, and the end of the session resets all
 * of this state.
 */
#include "modules/home/session_services.h"

#include "Api/api_client.h"
#include "modules/chatV2/web_socket_manager.h"
#include "modules/home/home_logging.h"
#include "modules/notification/notification_list.h"
#include "modules/notification/stored_notifications.h"
#include "platform/app_session.h"
#include "shared/local/cache_helper.h"
#include "shared/local/manager_queue.h"
#include "shared/utilities/messenger.h"

#include <QPointer>
#include <QUrl>

namespace {

// Returns a reference to the pointer so that callers can assign it as well as read it; null means
// that no override is installed.
SessionServices *&installed()
{
    static SessionServices *services = nullptr;
    return services;
}

QString idText(const Json::Value &entry)
{
    return entry.is_object() ? NotificationList::idOf(entry.get_object()) : QString();
}

const QString notificationsKey = QStringLiteral("notifications");

} // namespace

// The timer source is held by reference, so it has to outlive this object.
SessionServices::SessionServices(TimerSource &timers, Replay replay, QObject *parent)
    : QObject(parent), _timers(timers), _replay(std::move(replay))
{
    // Ids and the notification flag belong to one user; left in place, they would carry over into
    // the next session.
    connect(&AppSession::instance(), &AppSession::sessionEnded, this, [this] {
        stop();
        _localIds.clear();
        _activeNotification = false;
    });
    connect(&WebSocketManager::instance(), &WebSocketManager::notificationReceived, this,
            &SessionServices::_rememberLocal);
}

SessionServices::~SessionServices()
{
    // An installed override unregisters itself here, otherwise instance() would return a dangling
    // reference.
    if (installed() == this)
        installed() = nullptr;
}

SessionServices &SessionServices::instance()
{
    if (SessionServices *services = installed())
        return *services;
    static SessionServices services;
    return services;
}

void SessionServices::setInstanceForTesting(SessionServices *services)
{
    installed() = services;
}

void SessionServices::startBackgroundServices()
{
    // A further call returns early, so the running timers are neither doubled nor restarted.
    if (_timerManager)
        return;
    _timerManager = std::make_unique<BackgroundTimerManager>([this] { return syncCacheAndQueue(); },
                                                             [this] { return fetchNotifications(); }, _timers);
    _timerManager->start();
}

void SessionServices::stop()
{
    if (_timerManager)
        _timerManager->stop();
    // Dropping the manager makes isRunning() false and lets a later startBackgroundServices()
    // build a new one.
    _timerManager.reset();
}

QCoro::Task<> SessionServices::syncCacheAndQueue()
{
    co_await _runReplay();
}

QCoro::Task<> SessionServices::_runReplay()
{
    if (_replay) {
        co_await _replay();
        co_return;
    }
    co_await QueueSystem::processQueue(QPointer<Messenger>(Messenger::application()));
}

std::optional<Json::Array> SessionServices::notificationList(const Json::Value &answer)
{
    const Json::Value *list = &answer;
    if (answer.is_object())
        list = answer.get_object().if_contains("data");
    // The pointer is null when an object has no "data". An empty array is still a valid answer and
    // gives an empty list, while nullopt means there was no list at all.
    if (!list || !list->is_array())
        return std::nullopt;
    Json::Array notifications;
    for (const Json::Value &entry : list->get_array()) {
        if (entry.is_object())
            notifications.push_back(entry);
    }
    return notifications;
}

void SessionServices::_rememberLocal(const Json::Object &event)
{
    if (const Json::Value *data = event.if_contains("data"))
        _localIds.insert(idText(*data));
}

QCoro::Task<> SessionServices::fetchNotifications()
{
    if (!_activeNotification)
        co_return;
    // The object can be destroyed while the coroutine is suspended, so this pointer is tested
    // after each co_await before members are touched.
    const QPointer<SessionServices> self(this);
    const Json::Value stored = CacheHelper::getData(QStringLiteral("token"));
    const QString token = stored.is_string() ? Json::toQString(stored.get_string()) : QString();
    const QUrl url = ApiClient::endpoint(notificationsKey);
    const ApiResponse response = co_await ApiClient::get(url, ApiHeaders::withToken(token));
    if (!self)
        co_return;
    std::optional<Json::Array> loaded;
    if (response.isSuccess()) {
        if (std::optional<Json::Value> body = response.json())
            loaded = notificationList(*body);
    }
    if (!loaded) {
        switch (response.failure) {
        case ApiResponse::Failure::TimedOut:
            qCInfo(lcHome).noquote() << "Timeout: Server took too long to respond";
            break;
        case ApiResponse::Failure::ConnectionLost: qCInfo(lcHome).noquote() << "No internet connection"; break;
        // The request itself did not fail, but the answer yielded no list, so the status is logged
        // to tell a bad body from a refused request.
        case ApiResponse::Failure::None:
            qCInfo(lcHome).noquote() << QStringLiteral("Error fetching notifications: status %1, %2")
                                            .arg(response.status)
                                            .arg(response.status == 200 ? QStringLiteral("not a list of notifications")
                                                                        : QStringLiteral("no list"));
            break;
        case ApiResponse::Failure::Other:
            qCInfo(lcHome).noquote() << QStringLiteral("Error fetching notifications: ") + response.error;
            break;
        }
        // Listeners get an empty list, but the stored list and _localIds are left alone here, so
        // the next reload can still keep the local entries.
        emit notificationsLoaded(Json::Array());
        co_return;
    }

    // Entries the chat connection stored since the last load and that the
    // server does not list yet stay in front, in their stored order.
    QSet<QString> answerIds;
    // The ids are collected before the list is moved into replaceKeeping below.
    for (const Json::Value &entry : *loaded)
        answerIds.insert(idText(entry));
    // Captures the guarded pointer instead of this, so a call after the object is gone answers
    // false.
    std::function<bool(const QString &)> keep = [self](const QString &id) {
        return self && self->_localIds.contains(id);
    };
    const Json::Array merged = co_await StoredNotifications::replaceKeeping(std::move(*loaded), std::move(keep));
    if (!self)
        co_return;
    // Only ids the server now lists are dropped. With local ids 7 and 9 and an answer of 5 and 7,
    // 9 remains; an id that arrived during the waits also stays for the next reload.
    _localIds.subtract(answerIds);
    emit notificationsLoaded(merged);
}
