#include "base/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "../support/test_env.h"
#include "base/wait.h"

namespace z310 {
namespace {

TEST(FakeClock, TimersFireAtTheirDueTimeInOrder) {
    test::FakeClockScope scope;
    FakeClock& clock = scope.clock();
    std::vector<std::pair<char, double>> fired;
    Timer a([&] { fired.push_back({'a', clock.NowMs()}); });
    Timer b([&] { fired.push_back({'b', clock.NowMs()}); });
    const double start = clock.NowMs();
    a.Start(110);
    b.Start(50);
    clock.Advance(120);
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
    t.Stop();
    scope.clock().Advance(50);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(t.IsActive());
}

TEST(RestartTimer, OnlyWhenRunningOrForced) {
    test::FakeClockScope scope;
    int fired = 0;
    Timer t([&] {
        ++fired;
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
    scope.clock().Advance(40);
    EXPECT_EQ(fired, 1);
}

TEST(WaitPumping, RunsTheFakeClockAndEndsWhenTerminating) {
    test::FakeClockScope scope;
    const double start = scope.clock().NowMs();
    WaitPumping(250);
    EXPECT_GE(scope.clock().NowMs() - start, 250);
    EXPECT_LT(scope.clock().NowMs() - start, 252);
    SetAppTerminating(true);
    const double before = scope.clock().NowMs();
    WaitPumping(5000);
    SetAppTerminating(false);
    EXPECT_EQ(scope.clock().NowMs(), before);
}

}  // namespace
}  // namespace z310
