#pragma once

#include <QCoroFuture>
#include <QCoroTask>

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// Coroutine helpers of the box database. Waiting coroutines are resumed from
// the event loop of their thread, never from inside the code that wakes them.
namespace BoxAwait {

inline void resumeLater(std::coroutine_handle<> handle)
{
    QTimer::singleShot(0, [handle] { handle.resume(); });
}

// An outcome set once and awaited by any number of coroutines.
template <typename T> class Shared {
public:
    void set(T value)
    {
        _state->value = std::move(value);
        for (std::coroutine_handle<> handle : std::exchange(_state->waiting, {}))
            resumeLater(handle);
    }

    auto operator co_await() const
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const { return state->value.has_value(); }
            void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
            T await_resume() const { return *state->value; }
        };
        return Awaiter{_state};
    }

private:
    struct State {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiting;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

// The one thread that opens and compacts box files, one job after another.
// It stays alive, so the memory it works in stays warm between jobs.
inline QThreadPool &ioThread()
{
    struct Thread : QThreadPool {
        Thread()
        {
            setMaxThreadCount(1);
            setExpiryTimeout(-1);
        }
    };
    static Thread thread;
    return thread;
}

// Runs a blocking job on the box I/O thread; the coroutine goes on in its own thread.
template <typename Job> QCoro::Task<std::invoke_result_t<Job>> inBackground(Job job)
{
    using R = std::invoke_result_t<Job>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    ioThread().start([promise, job = std::move(job)]() mutable {
        promise->addResult(job());
        promise->finish();
    });
    co_return co_await future;
}

} // namespace BoxAwait
