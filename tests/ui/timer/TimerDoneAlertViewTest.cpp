/*
 * Tests the alert shown when a countdown ends, on the fake clock and manual scheduler of
 * TimerViewRig. The first test checks the alert's captions and buttons, the single dimmed flash of
 * its fuse when first shown, and that restarting brings back the same length; the second checks
 * that hiding mid-flash leaves the fuse lit and that showing again does not flash.
 */
#include "ui/timer/TimerDoneAlertView.h"

#include "ui/timer/TimerViewRig.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace test {
namespace {

using namespace std::chrono_literals;

class TimerDoneAlertViewTest : public TimerViewRig
{
};

TEST_F(TimerDoneAlertViewTest, DoneAlertNamesTheLengthRestartsAndFlashesItsFuseOnce)
{
    // One minute plus one added makes two minutes; 121 s passes the end by one second, so the
    // timer shows done.
    timer.select(1);
    timer.start();
    timer.add(1);
    scheduler.advance(121s);
    ASSERT_TRUE(timer.isShowingDone());

    TimerDoneAlertView alert(timer);
    alert.resize(400, 80);
    EXPECT_EQ(alert.caption()->text(), QStringLiteral("TIMER \u00B7 2:00"));
    EXPECT_EQ(alert.done()->text(), QStringLiteral("DONE"));
    EXPECT_TRUE(alert.restart()->isPrimary());
    EXPECT_FALSE(alert.dismiss()->isPrimary());
    EXPECT_DOUBLE_EQ(alert.fuse()->fraction(), 1.0);
    EXPECT_TRUE(alert.isFuseLit());

    alert.show();
    EXPECT_DOUBLE_EQ(alert.fuse()->shownWidth(), alert.fuse()->width()) << "full from the start";
    EXPECT_FALSE(alert.isFuseLit());
    EXPECT_DOUBLE_EQ(alert.fuse()->opacity(), TimerDoneAlertView::kFuseDimmed);
    // The flash is not moved by the manual scheduler; the test spins the event loop until the
    // flash ends, up to 10000.
    EXPECT_TRUE(waitFor([&] { return !alert.isFlashing(); }, 10000));
    EXPECT_TRUE(alert.isFuseLit());
    EXPECT_DOUBLE_EQ(alert.fuse()->opacity(), 1.0);

    alert.restart()->click();
    ASSERT_TRUE(timer.countdown());
    // Restart starts again with the ended countdown's full length of 120 seconds.
    EXPECT_EQ(timer.countdown()->duration, Seconds(120));
    EXPECT_FALSE(timer.isShowingDone());
}

TEST_F(TimerDoneAlertViewTest, HidingTheAlertMidFlashStopsItLit)
{
    timer.select(1);
    timer.start();
    // 61 s runs one second past the one-minute countdown, so the alert has something to flash for.
    scheduler.advance(61s);
    TimerDoneAlertView alert(timer);
    alert.show();
    EXPECT_TRUE(alert.isFlashing());
    alert.hide();
    EXPECT_FALSE(alert.isFlashing());
    EXPECT_TRUE(alert.isFuseLit());
    alert.show(); // shown again: no second flash for the same alert
    EXPECT_FALSE(alert.isFlashing());
}

} // namespace
} // namespace test
} // namespace brimlet
