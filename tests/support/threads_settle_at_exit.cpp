// Qt starts its threads detached: QThread::wait() returns while the thread
// still tears itself down. The pools that end at exit (the application's
// global pool, the box I/O thread) leave such threads behind just as the leak
// checker stops every thread to scan them, and its tracer can crash on one
// that is half gone. This object is built before main, so it is destroyed
// after everything built later and before the leak check: it waits until no
// thread has come or gone for a while.
#include <dirent.h>

#include <chrono>
#include <thread>

namespace {

int threadCount()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    while (const dirent *entry = readdir(tasks))
        count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

struct ThreadsSettleAtExit {
    ~ThreadsSettleAtExit()
    {
        using namespace std::chrono_literals;
        constexpr auto step = 5ms;
        constexpr auto quiet = 50ms;
        constexpr auto longest = 2s;
        int last = threadCount();
        auto unchanged = 0ms;
        for (auto waited = 0ms; unchanged < quiet && waited < longest; waited += step) {
            std::this_thread::sleep_for(step);
            const int now = threadCount();
            unchanged = now == last ? unchanged + step : 0ms;
            last = now;
        }
    }
};

const ThreadsSettleAtExit threadsSettleAtExit;

} // namespace
