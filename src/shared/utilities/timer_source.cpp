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

class EventLoopTimerSource final : public TimerSource {
public:
    std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds period, std::function<void()> tick) override
    {
        return std::make_unique<EventLoopTimer>(period, std::move(tick));
    }
};

} // namespace

TimerSource &TimerSource::system()
{
    static EventLoopTimerSource source;
    return source;
}
