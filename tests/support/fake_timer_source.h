// Timers on a hand-driven clock, for tests of timed work.
#pragma once

#include "shared/utilities/timer_source.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Timers on a hand-driven clock: advanceTo() fires every due timer, one-shot
// and periodic alike, in time order (equal times in the order they were
// started). A timer started while one fires counts from that moment.
class FakeTimerSource : public TimerSource {
public:
    std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds period, std::function<void()> tick) override
    {
        return std::make_unique<Handle<PeriodicTimer>>(_add(period, period, std::move(tick)));
    }

    std::unique_ptr<SingleShotTimer> startSingleShot(std::chrono::milliseconds delay,
                                                     std::function<void()> fire) override
    {
        return std::make_unique<Handle<SingleShotTimer>>(_add(delay, std::nullopt, std::move(fire)));
    }

    void advanceTo(std::chrono::milliseconds target)
    {
        for (;;) {
            std::erase_if(_entries, [](const auto &entry) { return !entry->alive; });
            std::shared_ptr<Entry> next;
            for (const auto &entry : _entries) {
                if (entry->due <= target && (!next || entry->due < next->due))
                    next = entry;
            }
            if (!next)
                break;
            _now = next->due;
            if (next->period)
                next->due += *next->period;
            else
                next->alive = false;
            next->fire();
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
        std::optional<std::chrono::milliseconds> period; // none for a one-shot timer
        std::chrono::milliseconds due;
        std::function<void()> fire;
        bool alive = true;
    };
    template <typename Base> struct Handle : Base {
        explicit Handle(std::shared_ptr<Entry> entry) : entry(std::move(entry)) {}
        ~Handle() override { entry->alive = false; }
        std::shared_ptr<Entry> entry;
    };

    std::shared_ptr<Entry> _add(std::chrono::milliseconds delay, std::optional<std::chrono::milliseconds> period,
                                std::function<void()> fire)
    {
        auto entry = std::make_shared<Entry>(Entry{period, _now + delay, std::move(fire)});
        _entries.push_back(entry);
        return entry;
    }

    std::chrono::milliseconds _now{0};
    std::vector<std::shared_ptr<Entry>> _entries;
};
