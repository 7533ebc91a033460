/*
 * Drives BackgroundTimerManager on fake time, so minutes of ticking are checked without waiting.
 * Harness supplies two callbacks that note the fake time at which they start: the outbox one is
 * expected every 5 seconds, the notification one every 300. Gate keeps callbacks suspended, to
 * show that ticks do not wait for earlier ones. The last test leaves the fakes and runs the system
 * timer source in real time.
 */
#include "shared/utilities/background_timer_manager.h"
#include "support/fake_timer_source.h"

#include <QTest>

#include <coroutine>
#include <vector>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// Holds every coroutine that waits on it until it is opened.
class Gate {
public:
    struct Awaiter {
        Gate *gate;
        bool await_ready() const noexcept { return gate->_open; }
        // Returning void means the coroutine stays suspended and control goes back to whoever ran
        // it. The gate keeps a bare handle, so the coroutine must still exist when open() resumes
        // it.
        void await_suspend(std::coroutine_handle<> waiting) { gate->_waiting.push_back(waiting); }
        void await_resume() const noexcept {}
    };

    Awaiter wait() { return Awaiter{this}; }

    void open()
    {
        // The flag is set before resuming, so a coroutine that waits again passes straight
        // through. Swapping the list out first keeps the loop's vector untouched by whatever the
        // resumed code does.
        _open = true;
        for (std::coroutine_handle<> waiting : std::exchange(_waiting, {}))
            waiting.resume();
    }

private:
    bool _open = false;
    std::vector<std::coroutine_handle<>> _waiting;
};

// A manager on fake timers that records when each callback started.
struct Harness {
    FakeTimerSource timers;
    std::vector<milliseconds> outbox;
    std::vector<milliseconds> notifications;

    QCoro::Task<> recordOutbox()
    {
        outbox.push_back(timers.now());
        co_return;
    }
    QCoro::Task<> recordNotification()
    {
        notifications.push_back(timers.now());
        co_return;
    }

    // Both callbacks capture this, so the Harness must stay in place and outlive the manager.
    BackgroundTimerManager makeManager()
    {
        return BackgroundTimerManager([this] { return recordOutbox(); }, [this] { return recordNotification(); },
                                      timers);
    }
};

// The references are used again after the suspension, so the gate and both counters must outlive
// the coroutine.
QCoro::Task<> waitAt(Gate &gate, int &started, int &finished)
{
    ++started;
    co_await gate.wait();
    ++finished;
}

} // namespace

class TestBackgroundTimerManager : public QObject {
    Q_OBJECT
private slots:
    void outboxTicksEveryFiveSecondsAfterTheFirstPeriod();
    void firstFiveMinutes();
    void startAgainRestartsBothPeriods();
    void stopStopsBoth();
    void slowCallbackDoesNotDelayNextTick();
    void systemTimersFireAfterOnePeriodUntilDropped();
};

void TestBackgroundTimerManager::outboxTicksEveryFiveSecondsAfterTheFirstPeriod()
{
    Harness h;
    BackgroundTimerManager manager = h.makeManager();
    manager.start();

    h.timers.advanceTo(0ms);
    h.timers.advanceTo(4999ms);
    QVERIFY(h.outbox.empty());
    // A single jump over three periods must still run each tick at its own due time, not three
    // times at 15 s.
    h.timers.advanceTo(15s);
    QCOMPARE(h.outbox, (std::vector<milliseconds>{5s, 10s, 15s}));
    QVERIFY(h.notifications.empty());
}

void TestBackgroundTimerManager::firstFiveMinutes()
{
    Harness h;
    BackgroundTimerManager manager = h.makeManager();
    manager.start();

    h.timers.advanceTo(299999ms);
    // 299999 ms holds 59 whole periods of 5 s; the next millisecond brings both the 60th outbox
    // tick and the first notification.
    QCOMPARE(h.outbox.size(), std::size_t(59));
    QVERIFY(h.notifications.empty());
    h.timers.advanceTo(300s);
    QCOMPARE(h.outbox.size(), std::size_t(60));
    QCOMPARE(h.notifications, (std::vector<milliseconds>{300s}));
    h.timers.advanceTo(600s);
    QCOMPARE(h.notifications, (std::vector<milliseconds>{300s, 600s}));
}

void TestBackgroundTimerManager::startAgainRestartsBothPeriods()
{
    Harness h;
    BackgroundTimerManager manager = h.makeManager();
    manager.start();
    h.timers.advanceTo(3s);
    manager.start();
    // Two timers, not four: the second start replaces the earlier pair.
    QCOMPARE(h.timers.running(), 2);

    // The first start would have ticked at 5 s; counting from the restart at 3 s, the first tick
    // is due at 8 s.
    h.timers.advanceTo(7999ms);
    QVERIFY(h.outbox.empty());
    h.timers.advanceTo(303s);
    QCOMPARE(h.outbox.front(), milliseconds(8s));
    // From 3 s to 303 s there are 300 / 5 = 60 outbox periods and one notification period.
    QCOMPARE(h.outbox.size(), std::size_t(60));
    QCOMPARE(h.notifications, (std::vector<milliseconds>{303s}));
}

void TestBackgroundTimerManager::stopStopsBoth()
{
    Harness h;
    {
        BackgroundTimerManager manager = h.makeManager();
        manager.stop(); // before start: nothing to cancel
        QCOMPARE(h.timers.running(), 0);

        manager.start();
        h.timers.advanceTo(300s);
        manager.stop();
        QCOMPARE(h.timers.running(), 0);
        h.timers.advanceTo(1200s);
        QCOMPARE(h.outbox.size(), std::size_t(60));
        QCOMPARE(h.notifications.size(), std::size_t(1));

        // Started again so that timers are still running when the scope ends and the manager is
        // destroyed.
        manager.start();
        QCOMPARE(h.timers.running(), 2);
    }
    // Dropping the manager cancels what still runs.
    QCOMPARE(h.timers.running(), 0);
    h.timers.advanceTo(2400s);
    QCOMPARE(h.outbox.size(), std::size_t(60));
}

void TestBackgroundTimerManager::slowCallbackDoesNotDelayNextTick()
{
    FakeTimerSource timers;
    Gate gate;
    int started = 0;
    int finished = 0;
    // The second callback is left empty; the test ends at 15 s, long before a notification is due.
    BackgroundTimerManager manager([&] { return waitAt(gate, started, finished); }, {}, timers);
    manager.start();

    timers.advanceTo(15s);
    QCOMPARE(started, 3);
    QCOMPARE(finished, 0);

    gate.open();
    // open() resumes the waiting coroutines directly, so all three have finished by the time it
    // returns.
    QCOMPARE(finished, 3);
}

void TestBackgroundTimerManager::systemTimersFireAfterOnePeriodUntilDropped()
{
    int ticks = 0;
    std::unique_ptr<PeriodicTimer> timer = TimerSource::system().startPeriodic(20ms, [&ticks] { ++ticks; });
    // Handles events already pending, so a timer that fired at once instead of after one period
    // would be noticed.
    QCoreApplication::processEvents();
    QCOMPARE(ticks, 0);
    // Real timing varies, so only a minimum count is required, with a limit far above the roughly
    // 60 ms needed.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 5000);

    timer.reset();
    const int atDrop = ticks;
    // qWait keeps the event loop running for five periods, enough for a surviving timer to raise
    // the count.
    QTest::qWait(100);
    QCOMPARE(ticks, atDrop);
}

QTEST_GUILESS_MAIN(TestBackgroundTimerManager)
#include "test_background_timer_manager.moc"
