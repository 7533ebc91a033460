#pragma once

#include "shared/utilities/timer_source.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

// The home screen's two periodic jobs: the outbox replay every 5 s and the
// notification reload every 300 s. Each tick starts its callback without
// waiting for it, so a slow run can overlap the next tick.
class BackgroundTimerManager {
public:
    // Hands back the started task. A capturing lambda that is itself a
    // coroutine would leave its captures behind in this manager: call a
    // coroutine from the lambda instead.
    using Callback = std::function<QCoro::Task<>()>;

    static constexpr std::chrono::seconds outboxPeriod{5};
    static constexpr std::chrono::seconds notificationPeriod{300};

    BackgroundTimerManager(Callback outboxCallback, Callback notificationCallback,
                           TimerSource &timers = TimerSource::system());
    BackgroundTimerManager(const BackgroundTimerManager &) = delete;
    BackgroundTimerManager &operator=(const BackgroundTimerManager &) = delete;

    // (Re)starts both timers; the first ticks come one period from now.
    void start();
    // Cancels both timers.
    void stop();

private:
    static void run(const Callback &callback);

    Callback _outboxCallback;
    Callback _notificationCallback;
    TimerSource &_timers;
    std::unique_ptr<PeriodicTimer> _outboxTimer;
    std::unique_ptr<PeriodicTimer> _notificationTimer;
};
