#include "platform/rack/LinuxSystemProbes.h"

#include "core/rack/SystemSampler.h"
#include "support/ManualScheduler.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

std::filesystem::path machine(std::string_view name)
{
    return std::filesystem::path(BRIMLET_TEST_FIXTURES) / "system" / name;
}

LinuxSystemProbes probesOf(const std::filesystem::path &root)
{
    return LinuxSystemProbes({root / "proc", root / "power_supply", root});
}

TEST(LinuxSystemProbesTest, ReadsProcessorAndMemory)
{
    auto probes = probesOf(machine("desktop"));
    // user, system + irq + softirq + steal, idle + iowait, nice
    EXPECT_EQ(probes.cpuTicks(), (CPUTicks{4705, 584 + 0 + 12 + 0, 3699 + 23, 356}));
    EXPECT_EQ(probes.memoryTotal(), 16318480ull * 1024);
    EXPECT_EQ(probes.memoryUsed(), (16318480ull - 8770528ull) * 1024);
}

TEST(LinuxSystemProbesTest, ReadsTheInternalBattery)
{
    const struct {
        const char *machine;
        std::optional<BatteryReading> battery;
    } rows[] = {
        // On battery, half full, 24 Wh left at 7.2 W; the mouse's own battery is not the machine's.
        {"laptop", BatteryReading{0.5, false, false, std::nullopt, 200}},
        {"desktop", std::nullopt},
        // A quarter full, 3 Ah to go at 2 A.
        {"charging", BatteryReading{0.25, true, true, 90, std::nullopt}},
        // Only a percentage and no adapter listed: a full battery is on the mains.
        {"full", BatteryReading{1.0, false, true, std::nullopt, std::nullopt}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.machine);
        auto probes = probesOf(machine(row.machine));
        EXPECT_EQ(probes.batteryReading(), row.battery);
    }
}

TEST(LinuxSystemProbesTest, UnreadableFilesGiveNoReading)
{
    TemporaryFolder root;
    auto probes = probesOf(root.path() / "nothing");
    EXPECT_FALSE(probes.cpuTicks());
    EXPECT_FALSE(probes.memoryUsed());
    EXPECT_EQ(probes.memoryTotal(), 0u);
    EXPECT_FALSE(probes.batteryReading());
    EXPECT_FALSE(probes.diskUsage());

    const struct {
        const char *path;
        const char *text;
    } broken[] = {
        {"proc/stat", "cpu  12 x 3 4\n"}, {"proc/meminfo", "MemTotal: lots\nMemAvailable: 3 kB\n"},
        {"power_supply/BAT0/type", "Battery\n"}, {"power_supply/BAT0/energy_now", "10\n"},
        {"power_supply/BAT0/energy_full", "0\n"}, // a battery that holds nothing
    };
    for (const auto &file : broken) {
        root.write(file.path, file.text);
    }
    auto brokenProbes = probesOf(root.path());
    EXPECT_FALSE(brokenProbes.cpuTicks());
    EXPECT_FALSE(brokenProbes.memoryUsed());
    EXPECT_FALSE(brokenProbes.batteryReading());
}

TEST(LinuxSystemProbesTest, DiskUseOfAVolume)
{
    TemporaryFolder root;
    auto probes = probesOf(root.path());
    const auto disk = probes.diskUsage();
    ASSERT_TRUE(disk);
    EXPECT_GT(disk->total, 0u);
    EXPECT_LE(disk->used, disk->total);
}

TEST(LinuxSystemProbesTest, ACounterGoingBackwardsGivesNoReadingForThatInterval)
{
    TemporaryFolder root;
    root.write("proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 250 kB\n");
    root.write("proc/stat", "cpu  100 0 100 800 0 0 0 0 0 0\n");
    auto probes = probesOf(root.path());
    FakeClock clock;
    ManualScheduler scheduler(clock);
    SystemSampler sampler(probes, scheduler);

    sampler.viewAppeared();
    EXPECT_EQ(sampler.memoryUsed(), 750u * 1024);
    EXPECT_GT(sampler.diskTotal(), 0u); // no battery here, so the disk is read
    root.write("proc/stat", "cpu  130 10 120 840 0 0 0 0 0 0\n");
    scheduler.advance(2s);
    ASSERT_TRUE(sampler.cpu());
    EXPECT_NEAR(sampler.cpu()->user, 0.4, 1e-12); // user and nice
    EXPECT_NEAR(sampler.cpu()->system, 0.2, 1e-12);

    // iowait is known to step back on some kernels.
    root.write("proc/stat", "cpu  160 10 140 830 0 0 0 0 0 0\n");
    scheduler.advance(2s);
    EXPECT_FALSE(sampler.cpu());
    root.write("proc/stat", "cpu  170 10 150 850 0 0 0 0 0 0\n");
    scheduler.advance(2s);
    ASSERT_TRUE(sampler.cpu());
    EXPECT_NEAR(sampler.cpu()->total(), 0.5, 1e-12);
}

} // namespace
} // namespace brimlet
