// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "base/clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <thread>
#include <vector>

#include "../support/test_env.h"
#include "base/wait.h"

namespace z310 {
namespace {

// Timers repeat until stopped. b is due at start+50, +100 and +150, and a at +110. A 120 ms
// advance therefore fires b, b, a in time order and stops before b's third expiry.
TEST(FakeClock, TimersFireAtTheirDueTimeInOrder) {
    test::FakeClockScope scope;
    FakeClock& clock = scope.clock();
    std::vector<std::pair<char, double>> fired;
    // Each callback records the clock as it reads at the moment it runs. The expected times show
    // that Advance stops at every due time rather than jumping straight to the end.
    Timer a([&] { fired.push_back({'a', clock.NowMs()}); });
    Timer b([&] { fired.push_back({'b', clock.NowMs()}); });
    const double start = clock.NowMs();
    a.Start(110);
    b.Start(50);
    clock.Advance(120);
    // ASSERT rather than EXPECT, so the indexing below never reads past the end of fired.
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair('b', start + 50));
    EXPECT_EQ(fired[1], std::make_pair('b', start + 100));
    EXPECT_EQ(fired[2], std::make_pair('a', start + 110));
}

TEST(FakeClock, StoppedTimerDoesNotFire) {
    test::FakeClockScope scope;
    int fired = 0;
    Timer t([&] { ++fired; });
    t.Start(10);
    // Stopping before the 10 ms expiry cancels it outright. Nothing is left pending for the 50 ms
    // advance to fire.
    t.Stop();
    scope.clock().Advance(50);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(t.IsActive());
}

// A restart that is not forced leaves an idle timer idle. A forced one starts it. On a running
// timer, an unforced restart moves the expiry to one full interval from now.
TEST(RestartTimer, OnlyWhenRunningOrForced) {
    test::FakeClockScope scope;
    int fired = 0;
    Timer t([&] {
        ++fired;
        // Stopping inside the callback makes the timer one-shot, so fired counts single firings.
        t.Stop();
    });
    t.SetInterval(100);
    RestartTimer(t, false);
    EXPECT_FALSE(t.IsActive());
    RestartTimer(t, true);
    scope.clock().Advance(60);
    RestartTimer(t, false);  // pushes the expiry one full interval on
    scope.clock().Advance(60);
    EXPECT_EQ(fired, 0);
    // The restart at 60 ms moved the expiry to 160 ms. At 120 it has not fired; these last 40 ms
    // reach exactly 160.
    scope.clock().Advance(40);
    EXPECT_EQ(fired, 1);
}

// WaitPumping on the fake clock moves it by the whole wait, at most 2 ms past. While the
// application is terminating it returns without moving the clock at all.
TEST(WaitPumping, RunsTheFakeClockAndEndsWhenTerminating) {
    test::FakeClockScope scope;
    const double start = scope.clock().NowMs();
    WaitPumping(250);
    EXPECT_GE(scope.clock().NowMs() - start, 250);
    EXPECT_LT(scope.clock().NowMs() - start, 252);
    SetAppTerminating(true);
    const double before = scope.clock().NowMs();
    WaitPumping(5000);
    // Cleared at once, because the terminating flag would otherwise cut short every later wait in
    // the process.
    SetAppTerminating(false);
    EXPECT_EQ(scope.clock().NowMs(), before);
}

// A single WaitPumping call handles both a posted event and a timer. The timer fires at its exact
// due time inside the wait, and the wait ends exactly 100 ms on.
TEST(WaitPumping, HandlesEventsAndTimersOnTheFakeClock) {
    test::FakeClockScope scope;
    int posted = 0;
    double timerAt = 0;
    Timer t([&] {
        timerAt = scope.clock().NowMs();
        t.Stop();
    });
    const double start = scope.clock().NowMs();
    t.Start(30);
    // Queued, so the lambda runs only when the event loop is pumped, not here.
    QMetaObject::invokeMethod(
        qApp, [&] { ++posted; }, Qt::QueuedConnection);
    WaitPumping(100);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(timerAt, start + 30);
    EXPECT_EQ(scope.clock().NowMs(), start + 100);
}

// The real clock: a pass sleeps, and what it sleeps for ends the sleep. Each case takes a
// few milliseconds; a pass that missed its wake-up would sit out the long deadline.
class SystemPumpTest : public ::testing::Test {
protected:
    // Upper bound for every loop below. A pass that never wakes costs at most this long instead of
    // hanging the test.
    static constexpr double kLongMs = 3000;
    // Each test gets its own clock. Only the timer test installs it with SetClock.
    SystemClock clock;
};

// A pass without a deadline must wake on an event queued from another thread, here about 3 ms
// after the pass begins to sleep.
TEST_F(SystemPumpTest, AnEventFromAnotherThreadEndsThePass) {
    bool handled = false;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        QMetaObject::invokeMethod(
            qApp, [&] { handled = true; }, Qt::QueuedConnection);
    });
    // Elapsed time under kLongMs shows the pass woke on the event, not on the guard.
    const double start = clock.NowMs();
    while (!handled && clock.NowMs() - start < kLongMs) clock.PumpOnce(kNoDeadline);
    // Joined before the end of the test, since destroying a joinable std::thread terminates the
    // program.
    poster.join();
    EXPECT_TRUE(handled);
    EXPECT_LT(clock.NowMs() - start, kLongMs);
}

// A few passes, not a busy loop of them.
TEST_F(SystemPumpTest, APassSleepsToItsDeadline) {
    // For every deadline from 0.3 ms to 20 ms, the loop must end at or past the deadline within
    // five passes.
    for (double ms : {0.3, 1.5, 4.0, 20.0}) {
        const double deadline = clock.NowMs() + ms;
        int passes = 0;
        for (; clock.NowMs() < deadline; ++passes) clock.PumpOnce(deadline);
        EXPECT_GE(clock.NowMs(), deadline) << ms;
        EXPECT_LE(passes, 5) << ms;
    }
}

TEST_F(SystemPumpTest, AHookIsRunWhenItSaysItIsDue) {
    const double due = clock.NowMs() + 2.5;
    double ranAt = 0;
    // The second function reports when the hook is due: due until it has run, then kNoDeadline.
    // PumpOnce can only wake early for that reported time.
    const PumpHookId id = AddPumpHook(
        [&] {
            if (ranAt == 0 && clock.NowMs() >= due) ranAt = clock.NowMs();
        },
        [&] { return ranAt == 0 ? due : kNoDeadline; });
    // The pass deadline is start+kLongMs, so only the hook's due time can end a pass near due.
    const double start = clock.NowMs();
    while (ranAt == 0 && clock.NowMs() - start < kLongMs) clock.PumpOnce(start + kLongMs);
    // The hook captures locals by reference, so it is removed before they go out of scope.
    RemovePumpHook(id);
    EXPECT_GE(ranAt, due);
    // It ran after due and well within 1500 ms of it.
    EXPECT_LT(ranAt - due, kLongMs / 2);
}

TEST_F(SystemPumpTest, ATimerEndsAPassWithoutDeadline) {
    // Timers follow whatever clock is installed. The inner block destroys the timer while this
    // clock is still installed, before SetClock(nullptr).
    SetClock(&clock);
    bool fired = false;
    {
        Timer t([&] { fired = true; });
        t.Start(2);
        // A 2 ms timer must wake a pass that was given no deadline.
        const double start = clock.NowMs();
        while (!fired && clock.NowMs() - start < kLongMs) clock.PumpOnce(kNoDeadline);
    }
    SetClock(nullptr);
    EXPECT_TRUE(fired);
}

}  // namespace
}  // namespace z310
