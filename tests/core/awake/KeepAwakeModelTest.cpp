#include "core/awake/KeepAwakeModel.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeHapticFeedback.h"
#include "support/FakePowerAsserting.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

const KeepAwakeHold kManual{false, KeepAwakeHold::Reason::Manual};
const KeepAwakeHold kManualWithDisplay{true, KeepAwakeHold::Reason::Manual};
const KeepAwakeHold kAgent{false, KeepAwakeHold::Reason::Claude};

class KeepAwakeModelTest : public ::testing::Test
{
protected:
    KeepAwakeModelTest() { SettingsKeys::registerDefaults(settings); }

    KeepAwakeModel &makeModel()
    {
        model = std::make_unique<KeepAwakeModel>(settings, power, clock, scheduler);
        connection = model->onChange.connect([this] { ++changes; });
        return *model;
    }

    FakeClock clock;
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    FakePowerAsserting power;
    std::unique_ptr<KeepAwakeModel> model;
    int changes = 0;
    Connection connection;
};

TEST_F(KeepAwakeModelTest, CreatingTheModelReadsSettingsButTakesNoHold)
{
    settings.set(SettingsKeys::keepAwakeDisplay, true);
    auto &keepAwake = makeModel();
    EXPECT_TRUE(keepAwake.state().keepsDisplayOn);
    EXPECT_TRUE(keepAwake.whileClaudeWorks());
    EXPECT_TRUE(power.applied.empty());
    EXPECT_FALSE(keepAwake.hold());
}

TEST_F(KeepAwakeModelTest, PresetHoldTicksUntilItExpiresThenReleases)
{
    auto &keepAwake = makeModel();
    keepAwake.start(1800s);
    EXPECT_EQ(power.applied, (std::vector<std::optional<KeepAwakeHold>>{kManual}));
    EXPECT_TRUE(keepAwake.isOn());
    EXPECT_EQ(keepAwake.remaining(), Seconds(1800));

    changes = 0;
    scheduler.advance(10s);
    EXPECT_EQ(changes, 10); // the island hears every tick
    EXPECT_EQ(power.applied.size(), 1u);

    scheduler.advance(1789.5s);
    EXPECT_TRUE(keepAwake.isOn());
    scheduler.advance(0.5s);
    EXPECT_FALSE(keepAwake.isOn());
    EXPECT_FALSE(keepAwake.state().endsAt);
    EXPECT_EQ(power.current(), std::nullopt);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(KeepAwakeModelTest, HoldUntilStoppedKeepsTickingAndStopHandsOverToTheAgent)
{
    settings.set(SettingsKeys::keepAwakeDisplay, true);
    auto &keepAwake = makeModel();
    keepAwake.setClaudeIsWorking(true);
    EXPECT_EQ(power.current(), kAgent);

    keepAwake.start(std::nullopt);
    EXPECT_EQ(power.current(), kManualWithDisplay);
    scheduler.advance(Seconds(86400));
    EXPECT_TRUE(keepAwake.isOn());
    EXPECT_FALSE(keepAwake.remaining());
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    // Agent changes under a manual hold leave the power holds alone but reach the island.
    const auto applied = power.applied.size();
    changes = 0;
    keepAwake.setClaudeIsWorking(false);
    keepAwake.setClaudeIsWorking(true);
    EXPECT_EQ(power.applied.size(), applied);
    EXPECT_EQ(changes, 2);

    keepAwake.stop();
    EXPECT_EQ(power.current(), kAgent);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(KeepAwakeModelTest, AgentFlagRepeatedDoesNothingAtAll)
{
    auto &keepAwake = makeModel();
    int stateChanges = 0;
    auto stateConnection = keepAwake.onStateChange.connect([&] { ++stateChanges; });
    keepAwake.setClaudeIsWorking(false);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stateChanges, 0);
    EXPECT_TRUE(power.applied.empty());
}

TEST_F(KeepAwakeModelTest, AgentHoldFollowsItsSetting)
{
    auto &keepAwake = makeModel();
    keepAwake.setClaudeIsWorking(true);
    EXPECT_EQ(power.current(), kAgent);

    keepAwake.setWhileClaudeWorks(false);
    EXPECT_EQ(settings.storedValue(SettingsKeys::keepAwakeWhileClaude), SettingValue(false));
    EXPECT_FALSE(keepAwake.whileClaudeWorks());
    EXPECT_EQ(power.current(), std::nullopt);

    settings.set(SettingsKeys::keepAwakeWhileClaude, true);
    EXPECT_EQ(power.current(), kAgent);

    // The display setting does not touch an agent hold, but re-takes a manual one.
    const auto applied = power.applied.size();
    settings.set(SettingsKeys::keepAwakeDisplay, true);
    EXPECT_EQ(power.applied.size(), applied);
    keepAwake.start(3600s);
    EXPECT_EQ(power.current(), kManualWithDisplay);
    settings.set(SettingsKeys::keepAwakeDisplay, false);
    EXPECT_EQ(power.current(), kManual);

    // Unrelated settings changes are not changes of the model.
    changes = 0;
    settings.set(SettingsKeys::timerSound, "Ping");
    EXPECT_EQ(changes, 0);
}

TEST_F(KeepAwakeModelTest, AdjustMovesTheEndButNeverThePowerHold)
{
    auto &keepAwake = makeModel();
    keepAwake.start(3600s);
    const auto applied = power.applied.size();
    changes = 0;
    keepAwake.adjust(4);
    EXPECT_EQ(keepAwake.remaining(), Seconds(7200));
    keepAwake.adjust(-100);
    EXPECT_EQ(keepAwake.remaining(), Seconds(900));
    EXPECT_EQ(power.applied.size(), applied);
    EXPECT_EQ(changes, 2);

    keepAwake.start(std::nullopt);
    changes = 0;
    keepAwake.adjust(1);
    EXPECT_TRUE(keepAwake.state().isIndefinite);
    EXPECT_EQ(changes, 1);
}

TEST_F(KeepAwakeModelTest, StepPlaysTheHapticOnlyWhenTheTimeLeftChanged)
{
    auto &keepAwake = makeModel();
    FakeHapticFeedback haptic;
    const struct {
        const char *name;
        std::optional<Seconds> duration;
        long long steps;
        std::optional<Seconds> after;
        int haptics;
    } rows[] = {
        {"at the floor", Seconds(900), -1, Seconds(900), 0},
        {"just under the floor", Seconds(899), -1, Seconds(900), 1},
        {"at the ceiling", Seconds(43200), 1, Seconds(43200), 0},
        {"four steps up", Seconds(3600), 4, Seconds(7200), 1},
        {"until stopped", std::nullopt, 1, std::nullopt, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        haptic.alignments = 0;
        keepAwake.start(row.duration);
        keepAwake.step(row.steps, haptic);
        EXPECT_EQ(keepAwake.remaining(), row.after);
        EXPECT_EQ(haptic.alignments, row.haptics);
    }
}

TEST_F(KeepAwakeModelTest, NewPresetReplacesTheTickLoop)
{
    auto &keepAwake = makeModel();
    keepAwake.start(1s);
    scheduler.advance(0.5s);
    keepAwake.start(7200s);
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    EXPECT_EQ(scheduler.nextDelay(), Seconds(1));
    scheduler.advance(1s);
    EXPECT_TRUE(keepAwake.isOn());
    EXPECT_EQ(keepAwake.remaining(), Seconds(7199));
}

TEST_F(KeepAwakeModelTest, ShutdownSequenceLeavesNothingHeld)
{
    auto &keepAwake = makeModel();
    keepAwake.setClaudeIsWorking(true);
    keepAwake.start(3600s);
    keepAwake.stop();
    keepAwake.setClaudeIsWorking(false);
    EXPECT_EQ(power.current(), std::nullopt);
    model.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    settings.set(SettingsKeys::keepAwakeDisplay, true); // must not reach the destroyed model
}

} // namespace
} // namespace brimlet
