/*
 * Table-driven checks of the pure meter arithmetic. They cover the CPU share from two tick
 * snapshots, used memory, gigabyte text, battery detail text, which meter fills the second slot,
 * and when a reading counts as urgent. Each table row runs under SCOPED_TRACE so that a failure
 * names its row.
 */
#include "core/rack/MeterMath.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(MeterMathTest, CpuUsageComesFromTheTickDeltas)
{
    // Ticks are listed as user, system, idle, nice. Against the first row the deltas are 30, 20,
    // 140 and 10, which is 200 in all. So user is (30 + 10) / 200 = 0.2 and system is 20 / 200 =
    // 0.1.
    const CPUTicks before{100, 50, 1000, 10};
    const struct {
        const char *name;
        CPUTicks after;
        std::optional<CPUUsage> usage;
    } rows[] = {
        {"nice counts as user", {130, 70, 1140, 20}, CPUUsage{0.2, 0.1}},
        {"no tick elapsed", before, std::nullopt},
        {"idle went backwards", {200, 80, 999, 20}, std::nullopt},
        {"nice went backwards", {200, 80, 1100, 9}, std::nullopt},
        {"all idle", {100, 50, 1200, 10}, CPUUsage{0, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto usage = MeterMath::cpuUsage(before, row.after);
        // A counter that went backwards, or a total of zero, must give no usage at all, so
        // presence is compared before any value is read.
        ASSERT_EQ(usage.has_value(), row.usage.has_value());
        if (usage) {
            EXPECT_NEAR(usage->user, row.usage->user, 1e-12);
            EXPECT_NEAR(usage->system, row.usage->system, 1e-12);
            // total() is compared on both sides as well as the two shares.
            EXPECT_NEAR(usage->total(), row.usage->total(), 1e-12);
        }
    }
}

TEST(MeterMathTest, MemoryUsedNeverGoesBelowZero)
{
    EXPECT_EQ(MeterMath::memoryUsedBytes(16, 4), 12u);
    // A second argument above the first clamps the result to 0 instead of wrapping the unsigned
    // value.
    EXPECT_EQ(MeterMath::memoryUsedBytes(16, 20), 0u);
}

TEST(MeterMathTest, GigabyteTexts)
{
    // Memory text is binary gigabytes with one decimal and a trailing .0 dropped: 17,179,869,184 /
    // 2^30 gives "16", and 18.2e9 / 2^30 ≈ 16.95 gives "17". Disk text is decimal gigabytes
    // rounded to a whole number, so 0.5e9 gives "1".
    const struct {
        std::uint64_t bytes;
        const char *memory;
        const char *disk;
    } rows[] = {
        {17'179'869'184, "16", "17"},
        {7'838'315'315, "7.3", "8"},
        {18'200'000'000, "17", "18"},
        {494'384'795'648, "460.4", "494"},
        {500'000'000, "0.5", "1"},
        {0, "0", "0"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(MeterMath::memoryGigabytes(row.bytes), row.memory);
        EXPECT_EQ(MeterMath::diskGigabytes(row.bytes), row.disk);
    }
}

TEST(MeterMathTest, BatteryDetail)
{
    // Battery rows hold a charge fraction, two flags and two optional minute counts. A charging
    // row needs the first count (65 gives "1:05 TO FULL") or else shows CALCULATING…. A row with
    // only the second flag set reads ON POWER. Otherwise the second count gives hours and minutes
    // left.
    const struct {
        BatteryReading battery;
        const char *detail;
    } rows[] = {
        {{0.5, true, true, 65, std::nullopt}, "CHARGING \u00B7 1:05 TO FULL"},
        {{0.5, true, true, std::nullopt, 30}, "CALCULATING\u2026"},
        {{0.5, false, false, std::nullopt, 200}, "3:20 LEFT"},
        {{0.5, false, false, std::nullopt, 0}, "0:00 LEFT"},
        {{0.5, false, true, std::nullopt, 200}, "ON POWER"},
        {{0.5, false, false, std::nullopt, std::nullopt}, "CALCULATING\u2026"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.detail);
        EXPECT_EQ(MeterMath::batteryDetail(row.battery), row.detail);
    }
}

TEST(MeterMathTest, SecondReadingIsTheBatteryWhenThereIsOne)
{
    // Any battery, even a default one, puts Battery in the second slot; without one the slot is
    // Disk.
    EXPECT_EQ(MeterMath::secondReading(BatteryReading{}), MeterKind::Battery);
    EXPECT_EQ(MeterMath::secondReading(std::nullopt), MeterKind::Disk);
}

TEST(MeterMathTest, Urgency)
{
    // CPU at 0.9 is not urgent but 0.91 is. Memory without a fraction is not urgent. A battery at
    // 0.05 is urgent unless the reading's third field is set. Disk is not urgent even at 0.99.
    const struct {
        MeterReading reading;
        bool urgent;
    } rows[] = {
        {{MeterKind::Cpu, 0.9, false}, false},
        {{MeterKind::Cpu, 0.91, false}, true},
        {{MeterKind::Memory, 0.95, false}, true},
        {{MeterKind::Memory, std::nullopt, false}, false},
        {{MeterKind::Battery, 0.1, false}, false},
        {{MeterKind::Battery, 0.05, false}, true},
        {{MeterKind::Battery, 0.05, true}, false},
        {{MeterKind::Disk, 0.99, false}, false},
    };
    for (const auto &row : rows) {
        // The kind is printed as its integer value, and a missing fraction as -1.
        SCOPED_TRACE(testing::Message()
            << int(row.reading.kind) << " " << row.reading.fraction.value_or(-1));
        EXPECT_EQ(MeterMath::isUrgent(row.reading), row.urgent);
    }
}

} // namespace
} // namespace brimlet
