// Timers on a hand-driven clock, for tests of periodic work.
#pragma once

#include "shared/utilities/timer_source.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Timers on a hand-driven clock: advanceTo() fires every due tick in time order.
class FakeTimerSource : public TimerSource {
public:
    std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds period, std::function<void()> tick) override
    {
        auto entry = std::make_shared<Entry>(Entry{period, _now + period, std::move(tick)});
        _entries.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    void advanceTo(std::chrono::milliseconds target)
    {
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto &entry : _entries) {
                if (entry->alive && entry->due <= target && (!next || entry->due < next->due))
                    next = entry;
            }
            if (!next)
                break;
            _now = next->due;
            next->due += next->period;
            next->tick();
        }
        _now = target;
    }

    std::chrono::milliseconds now() const { return _now; }

    int running() const
    {
        return int(std::count_if(_entries.begin(), _entries.end(), [](const auto &entry) { return entry->alive; }));
    }

private:
    struct Entry {
        std::chrono::milliseconds period;
        std::chrono::milliseconds due;
        std::function<void()> tick;
        bool alive = true;
    };
    struct Handle : PeriodicTimer {
        explicit Handle(std::shared_ptr<Entry> entry) : entry(std::move(entry)) {}
        ~Handle() override { entry->alive = false; }
        std::shared_ptr<Entry> entry;
    };

    std::chrono::milliseconds _now{0};
    std::vector<std::shared_ptr<Entry>> _entries;
};
