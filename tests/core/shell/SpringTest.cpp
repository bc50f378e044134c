/*
 * Tests SpringValue, a value pulled toward a target by a Spring of two numbers (the rows call them
 * response and damping) as time is advanced in slices, and settleTime, which predicts how long
 * that takes. The tests check that it lands exactly on target with zero velocity. They also check
 * that retargeting and shifting keep the motion going, that the result does not depend on how time
 * is sliced, that odd inputs stay finite, and that settleTime matches a frame-by-frame simulation.
 */
#include "core/shell/Spring.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brimlet {
namespace {

// The spring most tests use; kFrame below is one frame at 60 frames a second.
constexpr Spring kMotion{0.3, 0.92};
constexpr Seconds kFrame{1.0 / 60};

// Advances one frame at a time and returns the frame on which the value first reports settled, or
// -1 if it has not settled within 600 frames, which is ten seconds.
int framesUntilSettled(SpringValue &value, const Spring &spring = kMotion)
{
    for (int frame = 1; frame <= 600; ++frame) {
        value.advance(spring, kFrame);
        if (value.isSettled()) {
            return frame;
        }
    }
    return -1;
}

TEST(SpringTest, SettlesExactlyOnTheTargetWithoutVisibleOvershoot)
{
    SpringValue width(200);
    width.setTarget(520);
    EXPECT_FALSE(width.isSettled());
    double highest = 0;
    int frames = 0;
    // The 600-frame cap keeps a spring that never settles from hanging the test.
    while (!width.isSettled() && frames < 600) {
        width.advance(kMotion, kFrame);
        highest = std::max(highest, width.value());
        ++frames;
    }
    EXPECT_TRUE(width.isSettled());
    // Exact equality, not near: settling must put the value exactly on the target and set the
    // velocity to zero.
    EXPECT_EQ(width.value(), 520);
    EXPECT_EQ(width.velocity(), 0);
    EXPECT_LT(highest, 520 + 1); // damping 0.92 overshoots by well under a point
    // About half a second for a 320-point move, not a long tail of tiny frames.
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 60);
}

TEST(SpringTest, RetargetingMidFlightKeepsValueAndVelocity)
{
    SpringValue height(32);
    height.setTarget(200);
    for (int frame = 0; frame < 5; ++frame) {
        height.advance(kMotion, kFrame);
    }
    const double value = height.value();
    const double velocity = height.velocity();
    ASSERT_GT(velocity, 0);
    height.setTarget(32);
    EXPECT_EQ(height.value(), value);
    EXPECT_EQ(height.velocity(), velocity);
    // Still moving up for a moment before it turns back.
    height.advance(kMotion, Seconds(0.001));
    EXPECT_GT(height.value(), value);
    EXPECT_GT(framesUntilSettled(height), 0);
    EXPECT_EQ(height.value(), 32);
}

TEST(SpringTest, ShiftingCarriesTheMotionAlong)
{
    SpringValue moved(0);
    SpringValue still(0);
    moved.setTarget(100);
    still.setTarget(100);
    // Both values get the same three frames, so after shift(-40) the moved one's target is 60 and
    // its velocity still matches. Four more frames keep it exactly 40 below the other, so shift
    // moves value and target without restarting the motion.
    moved.advance(kMotion, kFrame * 3);
    still.advance(kMotion, kFrame * 3);
    moved.shift(-40);
    EXPECT_DOUBLE_EQ(moved.target(), 60);
    EXPECT_DOUBLE_EQ(moved.velocity(), still.velocity());
    moved.advance(kMotion, kFrame * 4);
    still.advance(kMotion, kFrame * 4);
    EXPECT_NEAR(moved.value(), still.value() - 40, 1e-9);
    EXPECT_FALSE(moved.isSettled());
}

TEST(SpringTest, ResultDoesNotDependOnFrameLength)
{
    SpringValue smooth(0);
    SpringValue choppy(0);
    smooth.setTarget(100);
    choppy.setTarget(100);
    for (int frame = 0; frame < 12; ++frame) {
        smooth.advance(kMotion, Seconds(0.01));
    }
    // One 0.12 s step must match twelve 0.01 s steps to 1e-9, so the outcome cannot depend on
    // frame length.
    choppy.advance(kMotion, Seconds(0.12));
    EXPECT_NEAR(smooth.value(), choppy.value(), 1e-9);
    EXPECT_NEAR(smooth.velocity(), choppy.velocity(), 1e-9);
}

TEST(SpringTest, OddInputsNeverLeaveTheValueNonFinite)
{
    const struct {
        const char *name;
        Spring spring;
        Seconds step;
        bool settlesAtOnce;
    } rows[] = {
        {"zero response arrives at once", {0, 0.92}, kFrame, true},
        {"negative response arrives at once", {-1, 0.92}, kFrame, true},
        {"critically damped", {0.3, 1}, kFrame, false},
        {"over damped", {0.3, 3}, kFrame, false},
        {"undamped never overshoots into NaN", {0.3, 0}, kFrame, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SpringValue value(0);
        value.setTarget(50);
        value.advance(row.spring, row.step);
        EXPECT_TRUE(std::isfinite(value.value()));
        EXPECT_EQ(value.isSettled(), row.settlesAtOnce);
    }
    // A NaN target and negative or NaN time steps must all leave the value at 10 and settled.
    SpringValue value(10);
    value.setTarget(std::nan(""));
    value.advance(kMotion, Seconds(-1));
    value.advance(kMotion, Seconds(std::nan("")));
    EXPECT_TRUE(value.isSettled());
    EXPECT_EQ(value.value(), 10);
}

TEST(SpringTest, SettleTimeIsHowLongTheValueTakesToComeToRest)
{
    const struct {
        const char *name;
        Spring spring;
        double distance;
    } rows[] = {
        {"the edit tray's 44 points", kMotion, 44},
        {"opening the island, 156 points down", kMotion, 156},
        {"a page sliding across the open island", kMotion, 794},
        {"backwards", kMotion, -794},
        {"a slower, bouncier spring", {0.5, 0.85}, 100},
        {"critically damped", {0.3, 1}, 100},
        {"over damped", {0.3, 3}, 100},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SpringValue value(row.distance);
        value.setTarget(0);
        // Frames until settled times the frame length. settleTime must fall within one frame
        // before this and at most 2 ms after it, because drawing only sees whole frames.
        const double simulated = framesUntilSettled(value, row.spring) * kFrame.count();
        // Drawn at 60 frames a second, the motion ends on the first frame after it.
        EXPECT_LE(settleTime(row.spring, row.distance).count(), simulated + 0.002);
        EXPECT_GT(settleTime(row.spring, row.distance).count(), simulated - kFrame.count());
    }
    // A 0.005 move settles within 1 ms and a NaN distance takes no time. With damping 0,
    // settleTime is expected to come out at 10 seconds, to within 2 ms.
    EXPECT_LE(settleTime(kMotion, 0.005).count(), 0.001);
    EXPECT_EQ(settleTime(kMotion, std::nan("")).count(), 0);
    EXPECT_NEAR(settleTime({0.3, 0}, 100).count(), 10, 0.002);
}

} // namespace
} // namespace brimlet
