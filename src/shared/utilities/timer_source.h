#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A periodic timer; destroying it cancels it.
class PeriodicTimer {
public:
    virtual ~PeriodicTimer() = default;
};

// A timer that fires once; destroying it before then cancels it.
class SingleShotTimer {
public:
    virtual ~SingleShotTimer() = default;
};

// Where timers come from: the event loop in the application, a hand-driven
// clock in tests.
class TimerSource {
public:
    virtual ~TimerSource() = default;

    // Calls tick every period, the first time one period from now.
    virtual std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds period,
                                                         std::function<void()> tick) = 0;
    // Calls fire once, delay from now.
    virtual std::unique_ptr<SingleShotTimer> startSingleShot(std::chrono::milliseconds delay,
                                                             std::function<void()> fire) = 0;

    // Timers of the event loop of the calling thread.
    static TimerSource &system();
};
