#pragma once

#include "shared/utilities/timer_source.h"

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// One-shot steps of a chat page: each runs once after its delay, and none
// runs once its owner is gone.
class ChatSteps {
public:
    explicit ChatSteps(TimerSource &timers) : _timers(timers) {}

    void later(std::chrono::milliseconds delay, std::function<void()> step)
    {
        std::erase_if(_steps, [](const auto &entry) { return *entry.first; });
        auto fired = std::make_shared<bool>(false);
        // Marked once it has run, so that a step that starts another does not drop its own timer.
        _steps.emplace_back(fired, _timers.startSingleShot(delay, [fired, step = std::move(step)] {
            step();
            *fired = true;
        }));
    }

    void clear() { _steps.clear(); }

private:
    TimerSource &_timers;
    std::vector<std::pair<std::shared_ptr<bool>, std::unique_ptr<SingleShotTimer>>> _steps;
};
