#include "ui/controls/FrameLoop.h"

#include "support/QtEventLoop.h"

#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

TEST(FrameLoopTest, AStalledFrameCountsAsThreeIntervalsAndTheLoopGoesOn)
{
    std::vector<Seconds> frames;
    FrameLoop loop(10ms, [&](Seconds elapsed) { frames.push_back(elapsed); });
    loop.start();
    // The event loop is held far longer than a frame, as on a machine too busy to run it.
    QThread::msleep(400);
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 3; }));
    loop.stop();
    EXPECT_FALSE(loop.isRunning());
    EXPECT_DOUBLE_EQ(frames.front().count(), loop.longestFrame().count());
    for (const Seconds elapsed : frames) {
        EXPECT_GT(elapsed.count(), 0);
        EXPECT_LE(elapsed.count(), loop.longestFrame().count());
    }

    const std::size_t seen = frames.size();
    brimlet::settle(100);
    EXPECT_EQ(frames.size(), seen); // a stopped loop calls no more
}

TEST(FrameLoopTest, FramesLeftOutCountInTheFrameAfterThem)
{
    std::vector<Seconds> frames;
    FrameLoop *loopRef = nullptr;
    FrameLoop loop(20ms, [&](Seconds elapsed) {
        frames.push_back(elapsed);
        if (frames.size() == 1) {
            loopRef->skipFrames(4);
        }
    });
    loopRef = &loop;
    loop.start();
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 3; }));
    loop.stop();
    // Five intervals passed: more than one frame may count, not cut to the usual limit.
    EXPECT_GT(frames[1].count(), loop.longestFrame().count());
    EXPECT_LE(frames[1].count(), (loop.longestFrame() + 4 * Seconds(loop.interval())).count());
    // Then the usual pace and limit again.
    EXPECT_LE(frames[2].count(), loop.longestFrame().count());
}

} // namespace
} // namespace brimlet
