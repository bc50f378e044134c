/*
 * Tests the meters widget over a SystemSampler fed by fake probes and a manual scheduler on a fake
 * clock, so time moves only when a test advances it. The probes start with half the CPU ticks
 * busy, a second reading of 95 of 100 and a disk of 30 of 100. The tests check that sampling runs
 * only while a widget is shown, what each row shows after two seconds, and how a battery reading
 * takes the third row and later gives it back to the disk.
 */
#include "ui/rack/MetersWidget.h"

#include "core/rack/SystemSampler.h"
#include "support/FakeSystemProbes.h"
#include "support/ManualScheduler.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/SegmentedMeter.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

class MetersWidgetTest : public ::testing::Test
{
protected:
    FakeClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    // User and idle ticks of 50 each give a first-row load of 50 once the scheduler has moved on
    // by one interval.
    FakeSystemProbes m_probes{CPUTicks{.user = 50, .idle = 50}, 95, 100, DiskUsage{30, 100}};
    SystemSampler m_sampler{m_probes, m_scheduler};
};

TEST_F(MetersWidgetTest, SamplesWhileShown)
{
    {
        MetersWidget widget(WidgetSize::Small, m_sampler);
        // Building the widget starts no sampling; showing starts it and hiding stops it.
        EXPECT_FALSE(m_sampler.isSampling());
        widget.show();
        EXPECT_TRUE(m_sampler.isSampling());
        widget.hide();
        EXPECT_FALSE(m_sampler.isSampling());
        widget.show();
    }
    EXPECT_FALSE(m_sampler.isSampling()); // a widget destroyed on screen leaves too
}

TEST_F(MetersWidgetTest, SmallRowsShowBareNumbersAndUrgency)
{
    MetersWidget widget(WidgetSize::Small, m_sampler);
    BrimletStyle::setAccent(&widget, Accent::Cyan);
    widget.resize(130, 112);
    widget.show();
    EXPECT_EQ(widget.valueText(0), QStringLiteral("--")); // one interval before the first load
    m_scheduler.advance(2s);
    EXPECT_EQ(widget.valueText(0), QStringLiteral("50"));
    EXPECT_EQ(widget.valueColor(0), BrimletStyle::textPrimary());
    EXPECT_EQ(widget.valueText(1), QStringLiteral("95"));
    // At 95 the second row is drawn in the accent's urgent colour, with all 10 of its meter ticks
    // lit.
    EXPECT_EQ(widget.valueColor(1), BrimletStyle::urgentColor(Accent::Cyan));
    EXPECT_EQ(widget.meter(1)->litCount(), 10);
    EXPECT_EQ(widget.rows()[2].label, "DSK");
    EXPECT_EQ(widget.valueText(2), QStringLiteral("30"));
    // The disk's first tick uses level colour 0, whereas the battery below uses level colour 1 for
    // its first tick, its levels running the other way.
    EXPECT_EQ(widget.meter(2)->tickColor(0), BrimletStyle::levelColor(0));
    EXPECT_FALSE(widget.grab().isNull());
}

TEST_F(MetersWidgetTest, ABatteryRowRunsItsLevelsTheOtherWay)
{
    // A battery reading at a fraction of 0.08 and not charging shows as 8% in the urgent colour.
    m_probes.battery = BatteryReading{0.08, false, false, std::nullopt, 20};
    MetersWidget widget(WidgetSize::Wide, m_sampler);
    widget.resize(230, 112);
    widget.show();
    EXPECT_EQ(widget.rows()[2].label, "BAT");
    EXPECT_EQ(widget.valueText(2), QStringLiteral("8%"));
    EXPECT_EQ(widget.valueColor(2), BrimletStyle::urgentColor(Accent::Lime));
    EXPECT_EQ(widget.meter(2)->tickColor(0), BrimletStyle::levelColor(1));
    // The CPU meter lights no tick before its first load arrives.
    EXPECT_EQ(widget.meter(0)->tickColor(0), BrimletStyle::unlitTick());

    m_probes.battery->isCharging = true;
    m_scheduler.advance(2s);
    // Once the battery is charging, the next sample drops the urgent colour even though the level
    // is unchanged.
    EXPECT_EQ(widget.valueColor(2), BrimletStyle::textPrimary());

    m_probes.battery.reset(); // the battery went away: the disk takes its row
    m_scheduler.advance(2s);
    EXPECT_EQ(widget.rows()[2].label, "DSK");
    EXPECT_EQ(widget.meter(2)->tickColor(0), BrimletStyle::levelColor(0));
}

} // namespace
} // namespace brimlet
