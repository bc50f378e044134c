/*
 * Drives SystemSampler with counting fake probes and a manual scheduler that runs queued work only
 * when advance() moves fake time, so the read counts show exactly when a sample happened. View
 * appearances and disappearances are counted, and sampling repeats every 2 seconds only while that
 * count is above zero.
 */
#include "core/rack/SystemSampler.h"

#include "support/FakeSystemProbes.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

struct SystemSamplerTest : testing::Test {
    FakeClock clock;
    ManualScheduler scheduler{clock};
    // These readings are shared by every test. The later CPU total of 0.4 matches the busy share
    // (30 + 10) / (30 + 10 + 60) of these ticks.
    FakeSystemProbes probes{
        CPUTicks{.user = 30, .system = 10, .idle = 60}, 8, 16, DiskUsage{100, 400}};
    SystemSampler sampler{probes, scheduler};
};

TEST_F(SystemSamplerTest, SamplesOnlyWhileAViewIsOnScreen)
{
    EXPECT_EQ(sampler.memoryTotal(), 16u);
    scheduler.advance(10s);
    EXPECT_EQ(probes.cpuReads, 0);

    sampler.viewAppeared();
    // The second appearance starts neither a second sample nor a second loop.
    sampler.viewAppeared();
    EXPECT_EQ(probes.cpuReads, 1); // one immediate sample for both views
    EXPECT_FALSE(sampler.cpu()); // a first sample has nothing to compare with
    EXPECT_EQ(sampler.memoryUsed(), 8u);
    EXPECT_EQ(sampler.diskUsed(), 100u);
    EXPECT_EQ(sampler.diskTotal(), 400u);

    scheduler.advance(2s);
    EXPECT_EQ(probes.cpuReads, 2);
    ASSERT_TRUE(sampler.cpu());
    EXPECT_NEAR(sampler.cpu()->total(), 0.4, 1e-12);

    sampler.viewDisappeared();
    scheduler.advance(2s);
    EXPECT_EQ(probes.cpuReads, 3); // the second view still shows

    // When the view count reaches zero, the CPU reading is dropped and the loop is cancelled,
    // leaving nothing pending in the scheduler.
    sampler.viewDisappeared();
    EXPECT_FALSE(sampler.cpu());
    EXPECT_EQ(sampler.memoryUsed(), 8u); // other readings keep their last values
    scheduler.advance(10s);
    EXPECT_EQ(probes.cpuReads, 3);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // The view count cannot go below zero, so a single appearance restarts sampling at once.
    sampler.viewDisappeared(); // more disappearances than appearances change nothing
    sampler.viewAppeared();
    EXPECT_EQ(probes.cpuReads, 4);
    EXPECT_FALSE(sampler.cpu()); // a new run starts without a previous sample
    scheduler.advance(2s);
    EXPECT_TRUE(sampler.cpu());
}

TEST_F(SystemSamplerTest, ABatteryTakesThePlaceOfTheDisk)
{
    // While the battery probe answers, the disk is neither read nor reported. Once the battery
    // probe stops answering, the next sample reads the disk.
    probes.battery = BatteryReading{0.5, false, false, std::nullopt, 90};
    sampler.viewAppeared();
    EXPECT_EQ(sampler.battery(), probes.battery);
    EXPECT_EQ(probes.diskReads, 0);
    EXPECT_EQ(sampler.diskTotal(), 0u);

    probes.battery.reset();
    scheduler.advance(2s);
    EXPECT_FALSE(sampler.battery());
    EXPECT_EQ(probes.diskReads, 1);
}

TEST_F(SystemSamplerTest, FailedProbesKeepThePreviousReadings)
{
    sampler.viewAppeared();
    scheduler.advance(2s);
    const auto cpu = sampler.cpu();
    ASSERT_TRUE(cpu);
    // Resetting these fields makes the probes fail, and the sampler keeps its prior readings
    // instead of clearing them.
    probes.tickStep.reset();
    probes.used.reset();
    probes.disk.reset();
    scheduler.advance(2s);
    EXPECT_EQ(sampler.cpu(), cpu);
    EXPECT_EQ(sampler.memoryUsed(), 8u);
    EXPECT_EQ(sampler.diskUsed(), 100u);
}

TEST_F(SystemSamplerTest, NotifiesOnlyRealChanges)
{
    int changes = 0;
    const Connection connection = sampler.onChange.connect([&] { ++changes; });
    probes.disk.reset();
    // With used at 0 and a failing disk probe, the first sample brings nothing that differs from
    // the sampler's starting readings, as the zero change count shows.
    probes.used = 0;
    sampler.viewAppeared();
    EXPECT_EQ(changes, 0);
    scheduler.advance(2s); // the CPU reading appears
    EXPECT_EQ(changes, 1);
    scheduler.advance(2s); // the same load again
    EXPECT_EQ(changes, 1);
}

TEST_F(SystemSamplerTest, ALoopEndsWithItsSampler)
{
    {
        // Destroying a sampler while it is shown cancels its loop, so later advances read nothing
        // more.
        SystemSampler shortLived(probes, scheduler);
        shortLived.viewAppeared();
    }
    const int reads = probes.cpuReads;
    scheduler.advance(10s);
    EXPECT_EQ(probes.cpuReads, reads);
}

} // namespace
} // namespace brimlet
