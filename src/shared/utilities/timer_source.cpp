/*
 * Implements periodic and single-shot timers on QTimer. Each object starts its timer in its own
 * constructor and holds it as a member, so destroying the object stops the timer. The source only
 * creates these objects and keeps no record of them; the caller's pointer alone keeps a timer
 * running.
 */
#include "shared/utilities/timer_source.h"

#include <QTimer>

namespace {

class EventLoopTimer final : public PeriodicTimer {
public:
    EventLoopTimer(std::chrono::milliseconds period, std::function<void()> tick)
    {
        _timer.setTimerType(Qt::CoarseTimer);
        QObject::connect(&_timer, &QTimer::timeout, std::move(tick));
        _timer.start(period);
    }

private:
    QTimer _timer;
};

class EventLoopSingleShot final : public SingleShotTimer {
public:
    EventLoopSingleShot(std::chrono::milliseconds delay, std::function<void()> fire)
    {
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, std::move(fire));
        _timer.start(delay);
    }

private:
    QTimer _timer;
};

class EventLoopTimerSource final : public TimerSource {
public:
    std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds period, std::function<void()> tick) override
    {
        return std::make_unique<EventLoopTimer>(period, std::move(tick));
    }

    std::unique_ptr<SingleShotTimer> startSingleShot(std::chrono::milliseconds delay,
                                                     std::function<void()> fire) override
    {
        return std::make_unique<EventLoopSingleShot>(delay, std::move(fire));
    }
};

} // namespace

TimerSource &TimerSource::system()
{
    // Made on first use and shared by all callers. It has no state; the thread that creates a
    // timer decides which event loop runs it.
    static EventLoopTimerSource source;
    return source;
}
