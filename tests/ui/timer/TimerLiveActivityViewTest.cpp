/*
 * Tests the live activity view that sits around the notch: the meter in the left wing, the time in
 * the right, both hidden while no countdown runs. The view is sized to the notch width plus a wing
 * on each side, with wing widths coming from the rig's LiveActivityMetrics. Further checks cover
 * dimming while paused, wings that widen as the length grows, and the meter and time easing into
 * the urgent colour.
 */
#include "ui/timer/TimerLiveActivityView.h"

#include "ui/timer/TimerViewRig.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace test {
namespace {

using namespace std::chrono_literals;

class TimerLiveActivityViewTest : public TimerViewRig
{
};

TEST_F(TimerLiveActivityViewTest, LiveActivityPutsTheMeterLeftAndTheTimeRightOfTheNotch)
{
    // A timer started without a selection counts down 5:00, so the wings are sized for 300
    // seconds.
    const double wing = metrics.wingWidth(Seconds(300));
    TimerLiveActivityView empty(timer, metrics, kNotch);
    // One wing on each side of the notch.
    empty.resize(int(kNotch.width + 2 * wing), int(kNotch.height));
    empty.show();
    EXPECT_FALSE(empty.meter()->isVisible());
    EXPECT_FALSE(empty.time()->isVisible());

    timer.start();
    TimerLiveActivityView view(timer, metrics, kNotch);
    view.resize(int(kNotch.width + 2 * wing), int(kNotch.height));
    view.show();
    EXPECT_DOUBLE_EQ(view.wingWidth(), wing);
    EXPECT_EQ(view.time()->text(), QStringLiteral("5:00"));
    EXPECT_EQ(view.meter()->litCount(), 6);
    const QRect meter = view.meter()->geometry();
    const QRect time = view.time()->geometry();
    EXPECT_EQ(meter.width(), 25);
    EXPECT_LE(meter.right(), wing);
    // Both the meter and the time keep a 12-point margin from the view's outer edges, and the time
    // starts only after the notch.
    EXPECT_GE(meter.left(), 12);
    EXPECT_GE(time.left(), wing + kNotch.width);
    EXPECT_LE(time.right(), view.width() - 12);

    timer.pause();
    view.redraw();
    EXPECT_DOUBLE_EQ(view.time()->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(view.meter()->opacity(), 0.4);

    // 55 minutes extended by 5 reaches the hour: the wings widen.
    timer.cancel();
    timer.select(55);
    timer.start();
    const double before = view.wingWidth();
    timer.add(5);
    // No redraw call is made here, so the wings follow the length change on their own.
    EXPECT_GT(view.wingWidth(), before);
    EXPECT_DOUBLE_EQ(view.wingWidth(), metrics.wingWidth(Seconds(3600)));
}

TEST_F(TimerLiveActivityViewTest, TheMeterAndTimeEaseIntoTheUrgentColour)
{
    timer.select(1);
    timer.start();
    TimerLiveActivityView view(timer, metrics, kNotch);
    view.resize(int(kNotch.width + 2 * metrics.wingWidth(Seconds(60))), int(kNotch.height));
    view.show();
    const QColor urgent = BrimletStyle::urgentColor(Accent::Lime);
    const QColor accent = BrimletStyle::accentColor(Accent::Lime);
    // 50 s into a one-minute countdown leaves 10 s, the point where the colours turn urgent.
    scheduler.advance(50s);
    view.redraw();
    const struct {
        double after;
        double share;
    } rows[] = {{0, 0}, {0.05, 0.378}, {0.1, 0.685}, {0.2, 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.after);
        view.urgency()->advanceForTesting(Seconds(row.after));
        EXPECT_NEAR(colourShare(view.time()->color(), BrimletStyle::textPrimary(), urgent),
            row.share, 0.02);
        EXPECT_NEAR(colourShare(view.meter()->tickColor(0), accent, urgent), row.share, 0.02);
    }
}

} // namespace
} // namespace test
} // namespace brimlet
