#include "platform/QtScheduler.h"

#include "support/QtEventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

class QtSchedulerTest : public ::testing::Test
{
protected:
    QtScheduler scheduler;
};

TEST_F(QtSchedulerTest, RunsTasksInTimeOrderAndSkipsDroppedOnes)
{
    std::vector<int> order;
    auto second = scheduler.after(40ms, [&] { order.push_back(2); });
    auto first = scheduler.after(5ms, [&] { order.push_back(1); });
    {
        auto dropped = scheduler.after(1ms, [&] { order.push_back(99); });
    }
    scheduler.post([&] { order.push_back(0); });
    ASSERT_TRUE(waitFor([&] { return order.size() >= 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(QtSchedulerTest, LongWaitOnTheBootClockFiresAndCanBeCancelled)
{
    bool fired = false;
    bool cancelledFired = false;
    auto task = scheduler.after(1.05s, [&] { fired = true; });
    auto cancelled = scheduler.after(1.0s, [&] { cancelledFired = true; });
    cancelled.cancel();
    ASSERT_TRUE(waitFor([&] { return fired; }));
    EXPECT_FALSE(cancelledFired);
}

TEST_F(QtSchedulerTest, BackgroundWorkRunsOffTheMainThreadAndReportsOnIt)
{
    const auto *mainThread = QThread::currentThread();
    const QThread *workThread = nullptr;
    const QThread *thenThread = nullptr;
    auto task = scheduler.background(
        [&workThread] {
            workThread = QThread::currentThread();
            return 5;
        },
        [&](int value) {
            thenThread = QThread::currentThread();
            EXPECT_EQ(value, 5);
        });
    ASSERT_TRUE(waitFor([&] { return thenThread != nullptr; }));
    EXPECT_NE(workThread, mainThread);
    EXPECT_EQ(thenThread, mainThread);
}

TEST_F(QtSchedulerTest, BackgroundResultIsDroppedWhenItsOwnerIsGone)
{
    bool called = false;
    std::atomic<bool> worked = false;
    {
        auto task = scheduler.background(
            [&worked] {
                QThread::msleep(50);
                worked = true;
                return 1;
            },
            [&](int) { called = true; });
    }
    ASSERT_TRUE(waitFor([&] { return worked.load(); }));
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(called);
}

} // namespace
} // namespace brimlet
