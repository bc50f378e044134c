/*
 * Drives a SystemSampler with fake probes and a manual scheduler, then checks the rows that
 * meterRows builds from it: labels, fractions, detail text, and the value text for each widget
 * size. Each test calls viewAppeared before reading rows. Time moves only through
 * scheduler.advance.
 */
#include "core/rack/MeterRows.h"

#include "core/rack/SystemSampler.h"
#include "support/FakeSystemProbes.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

struct MeterRowsTest : testing::Test {
    FakeClock clock;
    ManualScheduler scheduler{clock};
    // The memory row's fraction is 7,838,315,315 / 17,179,869,184 = 0.45625, and the disk pair
    // shows as 250 / 494 GB.
    FakeSystemProbes probes{CPUTicks{.user = 25, .system = 12, .idle = 58, .nice = 5},
        7'838'315'315, 17'179'869'184, DiskUsage{250'000'000'000, 494'384'795'648}};
};

TEST_F(MeterRowsTest, ProcessorMemoryAndDiskOnAMachineWithoutBattery)
{
    SystemSampler sampler(probes, scheduler);
    sampler.viewAppeared();
    auto rows = meterRows(sampler);
    EXPECT_EQ(
        rows[0], (MeterRow{"CPU", {MeterKind::Cpu, std::nullopt, false}, "USER -- \u00B7 SYS --"}));
    EXPECT_EQ(rows[1].label, "MEM");
    EXPECT_NEAR(rows[1].reading.fraction.value_or(0), 0.45625, 1e-4);
    EXPECT_EQ(rows[1].detail, "7.3 / 16 GB");
    EXPECT_EQ(rows[2].label, "DSK");
    EXPECT_EQ(rows[2].detail, "250 / 494 GB");

    scheduler.advance(2s);
    rows = meterRows(sampler);
    // After 2 s of scheduler time the CPU row has a value. Its 0.42 matches the USER 30 plus SYS
    // 12 shown in the detail.
    EXPECT_NEAR(rows[0].reading.fraction.value_or(0), 0.42, 1e-12);
    EXPECT_EQ(rows[0].detail, "USER 30 \u00B7 SYS 12");
}

TEST_F(MeterRowsTest, TheBatteryReplacesTheDisk)
{
    probes.battery = BatteryReading{0.08, true, true, 65, std::nullopt};
    SystemSampler sampler(probes, scheduler);
    sampler.viewAppeared();
    const auto rows = meterRows(sampler);
    // With a battery the third row becomes BAT, and its reading's third field is true.
    EXPECT_EQ(rows[2],
        (MeterRow{"BAT", {MeterKind::Battery, 0.08, true}, "CHARGING \u00B7 1:05 TO FULL"}));
    EXPECT_FALSE(MeterMath::isUrgent(rows[2].reading));
}

TEST_F(MeterRowsTest, NothingToDivideByShowsNoValue)
{
    probes.total = 0;
    probes.disk = DiskUsage{0, 0};
    SystemSampler sampler(probes, scheduler);
    sampler.viewAppeared();
    const auto rows = meterRows(sampler);
    // Zero totals give no fraction instead of a division by zero, and the value text is "--" at
    // either size.
    EXPECT_FALSE(rows[1].reading.fraction);
    EXPECT_FALSE(rows[2].reading.fraction);
    EXPECT_EQ(meterValueText(rows[1].reading, WidgetSize::Small), "--");
    EXPECT_EQ(meterValueText(rows[1].reading, WidgetSize::Wide), "--");
}

TEST(MeterValueTextTest, PercentSignOnlyWhenWide)
{
    const MeterReading reading{MeterKind::Memory, 0.954, false};
    // 0.954 shows as the whole percent 95.
    EXPECT_EQ(meterValueText(reading, WidgetSize::Small), "95");
    EXPECT_EQ(meterValueText(reading, WidgetSize::Wide), "95%");
}

} // namespace
} // namespace brimlet
