/*
 * Lets one coroutine at a time past co_await lock(), whose result is a Guard that releases the
 * lock when it is destroyed. A free mutex is taken without suspending; otherwise the coroutine's
 * handle queues until _unlock() passes the lock on.
 */
#pragma once

#include <QCoroTask>

#include <coroutine>
#include <deque>

// Serialises asynchronous steps on the event loop: a holder keeps the lock
// across its awaits, and waiters get it in the order they asked.
class AsyncMutex {
public:
    class Guard {
    public:
        explicit Guard(AsyncMutex *mutex) : _mutex(mutex) {}
        Guard(Guard &&other) noexcept : _mutex(std::exchange(other._mutex, nullptr)) {}
        Guard &operator=(Guard &&) = delete;
        ~Guard()
        {
            if (_mutex)
                _mutex->_unlock();
        }

    private:
        AsyncMutex *_mutex;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex &) = delete;
    AsyncMutex &operator=(const AsyncMutex &) = delete;

    // The Guard has to be kept in a named variable: as a discarded temporary it would release the
    // lock at once.
    auto lock()
    {
        struct Awaiter {
            AsyncMutex &mutex;
            bool await_ready()
            {
                if (mutex._locked)
                    return false;
                mutex._locked = true;
                return true;
            }
            void await_suspend(std::coroutine_handle<> waiter) { mutex._waiters.push_back(waiter); }
            Guard await_resume() { return Guard(&mutex); }
        };
        return Awaiter{*this};
    }

    bool isLocked() const { return _locked; }

private:
    void _unlock();

    bool _locked = false;
    std::deque<std::coroutine_handle<>> _waiters;
};
