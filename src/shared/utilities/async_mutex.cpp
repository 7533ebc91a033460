#include "shared/utilities/async_mutex.h"

#include <QTimer>

void AsyncMutex::_unlock()
{
    if (_waiters.empty()) {
        _locked = false;
        return;
    }
    // The lock passes straight to the next waiter, resumed from the event loop
    // rather than from inside the releasing coroutine.
    const std::coroutine_handle<> next = _waiters.front();
    _waiters.pop_front();
    QTimer::singleShot(0, [next] { next.resume(); });
}
