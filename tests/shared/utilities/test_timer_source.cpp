/*
 * Checks one-shot and periodic timers on two sources: a fake one, whose clock moves only when a
 * test calls advanceTo(), and the system one, which needs a running event loop and real time. In
 * both, the object returned by a start call owns the timer, so destroying it cancels the callback.
 * The fake tests can therefore check exact times and order, while the event loop tests only bound
 * them.
 */
#include "shared/utilities/timer_source.h"
#include "support/fake_timer_source.h"

#include <QElapsedTimer>
#include <QTest>

#include <vector>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

class TestTimerSource : public QObject {
    Q_OBJECT
private slots:
    void fakeOneShotFiresOnce();
    void fakeDestroyedOneShotNeverFires();
    void fakeTimersInterleaveInTimeOrder();
    void fakeTimerStartedWhileFiringCountsFromThen();
    void fakeOneShotMayDropItselfWhileFiring();
    void eventLoopOneShotFiresOnce();
    void eventLoopDestroyedOneShotNeverFires();
};

void TestTimerSource::fakeOneShotFiresOnce()
{
    FakeTimerSource timers;
    std::vector<milliseconds> fired;
    auto timer = timers.startSingleShot(30ms, [&] { fired.push_back(timers.now()); });
    // One millisecond short must not fire, while reaching 30 exactly must. The jump to 500 then
    // shows that the timer does not fire again.
    timers.advanceTo(29ms);
    QVERIFY(fired.empty());
    timers.advanceTo(30ms);
    timers.advanceTo(500ms);
    QCOMPARE(fired, std::vector<milliseconds>{30ms});
    QCOMPARE(timers.running(), 0);
}

void TestTimerSource::fakeDestroyedOneShotNeverFires()
{
    FakeTimerSource timers;
    int fired = 0;
    auto timer = timers.startSingleShot(30ms, [&] { ++fired; });
    QCOMPARE(timers.running(), 1);
    timer.reset();
    // Dropping the handle takes the timer out of the count at once, without waiting for the clock
    // to move.
    QCOMPARE(timers.running(), 0);
    timers.advanceTo(100ms);
    QCOMPARE(fired, 0);
}

void TestTimerSource::fakeTimersInterleaveInTimeOrder()
{
    FakeTimerSource timers;
    std::vector<std::pair<char, milliseconds>> fired;
    auto periodic = timers.startPeriodic(20ms, [&] { fired.emplace_back('p', timers.now()); });
    // Started before the 30 ms timer though due after it, so firing in order of creation would
    // fail.
    auto late = timers.startSingleShot(50ms, [&] { fired.emplace_back('b', timers.now()); });
    auto early = timers.startSingleShot(30ms, [&] { fired.emplace_back('a', timers.now()); });
    // One jump over every due time still fires them one by one in order.
    timers.advanceTo(70ms);
    // During a jump now() gives the due time of the timer being fired, not the target of the jump;
    // it reads 70 only once all are done.
    const std::vector<std::pair<char, milliseconds>> expected{
        {'p', 20ms}, {'a', 30ms}, {'p', 40ms}, {'b', 50ms}, {'p', 60ms}};
    QCOMPARE(fired, expected);
    QCOMPARE(timers.now(), 70ms);
    // Only the periodic timer still runs. The fired one-shots no longer count, although their
    // handles are still held.
    QCOMPARE(timers.running(), 1);
}

void TestTimerSource::fakeTimerStartedWhileFiringCountsFromThen()
{
    FakeTimerSource timers;
    std::vector<milliseconds> fired;
    std::unique_ptr<SingleShotTimer> retry;
    auto periodic = timers.startPeriodic(100ms, [&] {
        fired.push_back(timers.now());
        // Started at 100, the retry is due at 130, not 30 ms after the end of the jump. Its handle
        // stays set after firing, so the tick at 200 does not start another.
        if (!retry)
            retry = timers.startSingleShot(30ms, [&] { fired.push_back(timers.now()); });
    });
    timers.advanceTo(250ms);
    QCOMPARE(fired, (std::vector<milliseconds>{100ms, 130ms, 200ms}));
}

void TestTimerSource::fakeOneShotMayDropItselfWhileFiring()
{
    FakeTimerSource timers;
    int fired = 0;
    std::unique_ptr<SingleShotTimer> timer;
    timer = timers.startSingleShot(10ms, [&] {
        ++fired;
        // Destroys the timer from within its own callback, so the source must not need that timer
        // once the callback returns.
        timer.reset();
    });
    timers.advanceTo(50ms);
    QCOMPARE(fired, 1);
    QVERIFY(!timer);
}

void TestTimerSource::eventLoopOneShotFiresOnce()
{
    int fired = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 firedAfter = -1;
    auto timer = TimerSource::system().startSingleShot(40ms, [&] {
        ++fired;
        firedAfter = clock.elapsed();
    });
    QTRY_COMPARE(fired, 1);
    // A little less than 40 is accepted because Qt timers may fire slightly early.
    QVERIFY(firedAfter >= 35);
    // Three more intervals pass with the event loop running, so a timer that repeated would raise
    // the count.
    QTest::qWait(120);
    QCOMPARE(fired, 1);
}

void TestTimerSource::eventLoopDestroyedOneShotNeverFires()
{
    int fired = 0;
    auto timer = TimerSource::system().startSingleShot(20ms, [&] { ++fired; });
    timer.reset();
    // Waits four times the interval. Without a running event loop the count would stay zero
    // whether or not the timer was cancelled.
    QTest::qWait(80);
    QCOMPARE(fired, 0);
}

QTEST_GUILESS_MAIN(TestTimerSource)
#include "test_timer_source.moc"
