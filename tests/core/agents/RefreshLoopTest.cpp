#include "core/agents/RefreshLoop.h"

#include "support/FakeClock.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

TEST(RefreshLoopTest, StepsEveryIntervalUntilStopped)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    int steps = 0;
    RefreshLoop loop(scheduler, Seconds(2.0), [&] { ++steps; });
    loop.start();
    scheduler.advance(Seconds(1.9));
    EXPECT_EQ(steps, 0) << "the first step comes an interval after start";
    scheduler.advance(Seconds(0.1));
    EXPECT_EQ(steps, 1);
    scheduler.advance(Seconds(6.0));
    EXPECT_EQ(steps, 4);

    loop.start(); // a restart replaces the loop rather than adding a second one
    scheduler.advance(Seconds(2.0));
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    loop.stop();
    EXPECT_FALSE(loop.isRunning());
    scheduler.advance(Seconds(10.0));
    EXPECT_EQ(steps, 5);
}

TEST(RefreshLoopTest, AStepMayStopItsLoop)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    int steps = 0;
    RefreshLoop *self = nullptr;
    RefreshLoop loop(scheduler, Seconds(2.0), [&] {
        ++steps;
        self->stop();
    });
    self = &loop;
    loop.start();
    scheduler.advance(Seconds(10.0));
    EXPECT_EQ(steps, 1);
}

TEST(RefreshLoopTest, DestroyingTheLoopCancelsIt)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    int steps = 0;
    {
        RefreshLoop loop(scheduler, Seconds(2.0), [&] { ++steps; });
        loop.start();
    }
    scheduler.advance(Seconds(10.0));
    EXPECT_EQ(steps, 0);
}

} // namespace
} // namespace brimlet
