#pragma once

#include "shared/utilities/background_timer_manager.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

// The background work of one signed-in session: the outbox replay every 5 s
// and the notification reload every 300 s. The first home screen starts it;
// more home screens and screens replacing them leave it running, and the end
// of the session stops it.
class SessionServices : public QObject {
    Q_OBJECT
public:
    using Replay = std::function<QCoro::Task<>()>;

    // An empty replay sends the outbox (QueueSystem::processQueue).
    explicit SessionServices(TimerSource &timers = TimerSource::system(), Replay replay = {},
                             QObject *parent = nullptr);
    ~SessionServices() override;

    // The services of the application, or the ones a test installed.
    static SessionServices &instance();
    // Tests: the services instance() answers with; null goes back to the application's.
    static void setInstanceForTesting(SessionServices *services);

    // Starts both timers unless they run already; the first ticks come one period later.
    void startBackgroundServices();
    void stop();
    bool isRunning() const { return _timerManager != nullptr; }

    // Whether the signed-in user gets notifications; the reload does nothing while not.
    void setActiveNotification(bool active) { _activeNotification = active; }
    bool activeNotification() const { return _activeNotification; }

    // The 5 s tick.
    QCoro::Task<> syncCacheAndQueue();
    // GET "notifications" and store the list under "notifications", keeping
    // the entries the chat connection added since the last load.
    QCoro::Task<> fetchNotifications();

    // The notifications of an answer: a list, or an object whose "data" is one.
    static std::optional<Json::Array> notificationList(const Json::Value &answer);

signals:
    // The list a reload stored, or an empty list when it failed.
    void notificationsLoaded(const Json::Array &notifications);

private:
    QCoro::Task<> _runReplay();
    void _rememberLocal(const Json::Object &event);

    TimerSource &_timers;
    Replay _replay;
    std::unique_ptr<BackgroundTimerManager> _timerManager;
    bool _activeNotification = false;
    // Ids of the entries the chat connection stored since the last load.
    QSet<QString> _localIds;
};
