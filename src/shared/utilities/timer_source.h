#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A periodic timer; destroying it cancels it.
class PeriodicTimer {
public:
    virtual ~PeriodicTimer() = default;
};

// Where periodic timers come from: the event loop in the application, a
// hand-driven clock in tests.
class TimerSource {
public:
    virtual ~TimerSource() = default;

    // Calls tick every period, the first time one period from now.
    virtual std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds period,
                                                         std::function<void()> tick) = 0;

    // Timers of the event loop of the calling thread.
    static TimerSource &system();
};
