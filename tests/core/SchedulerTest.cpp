/*
 * Drives ManualScheduler over a FakeClock. Timed tasks run only when advance moves the clock up to
 * them, each with the clock set to its own due time. Posted tasks run first and ties keep their
 * order of scheduling. A Task handle ends its task when cancelled, destroyed or assigned over.
 * Background results come only through runPending, and only while their handle lives.
 */
#include "core/Scheduler.h"

#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

TEST(ManualSchedulerTest, RunsDueTasksInTimeOrderMovingTheClockToEach)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    const auto start = clock.now();
    std::vector<std::pair<std::string, Seconds>> runs;
    // Makes a closure that keeps its own copy of the name but captures runs, clock and start by
    // reference. Each run records the clock's time since start, which shows the clock stood at
    // that task's due time.
    auto record = [&](std::string name) {
        return [&, name] { runs.emplace_back(name, clock.now() - start); };
    };
    auto late = scheduler.after(3s, record("late"));
    auto early = scheduler.after(1s, record("early"));
    auto tie = scheduler.after(1s, record("tie"));
    scheduler.post(record("posted"));
    // Two seconds run posted, early and tie, but not late, which is due at 3 s. early records 1 s,
    // not 2 s.
    scheduler.advance(2s);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, "posted");
    EXPECT_EQ(runs[1], (std::pair<std::string, Seconds>{"early", 1s}));
    EXPECT_EQ(runs[2].first, "tie");
    EXPECT_EQ(clock.now() - start, 2s);
    scheduler.advance(1s);
    EXPECT_EQ(runs.back(), (std::pair<std::string, Seconds>{"late", 3s}));
}

TEST(ManualSchedulerTest, ChainedAfterCallsFormALoopWithinOneAdvance)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    int ticks = 0;
    Task loop;
    std::function<void()> tick = [&] {
        ++ticks;
        // Each run assigns a new task to loop from inside the old one, which keeps the chain going
        // within one advance.
        loop = scheduler.after(2s, tick);
    };
    loop = scheduler.after(2s, tick);
    scheduler.advance(7s);
    // Advancing 7 s runs the task at 2, 4 and 6 s. The next is due at 8 s, which is 1 s after the
    // clock's 7 s, so nextDelay is 1.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(scheduler.nextDelay(), Seconds(1));
}

TEST(ManualSchedulerTest, DestroyedOrCancelledTasksNeverRun)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    int runs = 0;
    {
        // The handle is destroyed at the end of this block, before the task is due.
        auto dropped = scheduler.after(1s, [&] { ++runs; });
    }
    auto cancelled = scheduler.after(1s, [&] { ++runs; });
    cancelled.cancel();
    auto replaced = scheduler.after(1s, [&] { ++runs; });
    replaced = scheduler.after(5s, [&] { runs += 100; }); // assignment cancels the old task
    scheduler.advance(2s);
    EXPECT_EQ(runs, 0);
    // Of the four tasks scheduled, only the 5 s one assigned to replaced is left.
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    EXPECT_TRUE(replaced.isActive());
}

TEST(ManualSchedulerTest, BackgroundResultArrivesLaterAndIsDroppedWithItsOwner)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    std::vector<int> results;
    auto kept =
        scheduler.background([] { return 41 + 1; }, [&](int value) { results.push_back(value); });
    {
        auto dropped =
            scheduler.background([] { return 7; }, [&](int value) { results.push_back(value); });
    }
    // background computes 42 for kept and 7 for dropped. Neither result is handed over during the
    // call itself.
    EXPECT_TRUE(results.empty()); // never from inside the call that asked
    scheduler.runPending();
    // Only 42 arrives, because dropped's handle ended before runPending delivered the results.
    EXPECT_EQ(results, std::vector<int>{42});
}

} // namespace
} // namespace brimlet
