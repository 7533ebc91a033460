/*
 * Runs two callbacks on separate periodic timers; each timer is owned here, and dropping it is how
 * start() and stop() end it.
 */
#include "shared/utilities/background_timer_manager.h"

BackgroundTimerManager::BackgroundTimerManager(Callback outboxCallback, Callback notificationCallback,
                                               TimerSource &timers)
    : _outboxCallback(std::move(outboxCallback)), _notificationCallback(std::move(notificationCallback)),
      _timers(timers)
{
}

void BackgroundTimerManager::run(const Callback &callback)
{
    // The task runs on by itself once its handle is dropped.
    if (callback)
        callback();
}

void BackgroundTimerManager::start()
{
    // Without the reset, the assignment below would create the new timer before destroying the old
    // one.
    _outboxTimer.reset();
    _outboxTimer = _timers.startPeriodic(outboxPeriod, [this] { run(_outboxCallback); });
    _notificationTimer.reset();
    _notificationTimer = _timers.startPeriodic(notificationPeriod, [this] { run(_notificationCallback); });
}

void BackgroundTimerManager::stop()
{
    _outboxTimer.reset();
    _notificationTimer.reset();
}
