/*
 * Tests how closedIslandActivity picks one live activity for the closed island from an
 * IslandReadings snapshot, the settings and the current time, and what wing width it reports;
 * readIsland builds that snapshot from live models. The fixture registers default settings on
 * construction, so keys a test does not set read as their defaults. Widths are measured through a
 * LiveActivityMetrics built on FakeTextMeasure, and the tests compare them against that same
 * metrics object. The helpers playing and withAgents build readings for playing music and for a
 * given agent state.
 */
#include "core/shell/ClosedIslandActivity.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/shell/LiveActivityMetrics.h"
#include "support/FakeClock.h"
#include "support/FakeTextMeasure.h"
#include "support/IslandTestModels.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;
using Kind = LiveActivityKind;

class ClosedIslandActivityTest : public ::testing::Test
{
protected:
    ClosedIslandActivityTest() { SettingsKeys::registerDefaults(m_settings); }

    ClosedIslandActivity choose(const IslandReadings &readings)
    {
        return closedIslandActivity(readings, m_settings, m_clock.now(), m_metrics);
    }

    FakeClock m_clock;
    MemorySettingsStore m_settings;
    FakeTextMeasure m_measure;
    // Members are built in declaration order, so m_measure exists before m_metrics takes it.
    LiveActivityMetrics m_metrics{m_measure};
};

IslandReadings playing()
{
    IslandReadings readings;
    readings.musicTrackIsPlaying = true;
    return readings;
}

// Replaces only the agents of the readings passed in (empty by default), so an agent state can be
// layered over other readings.
IslandReadings withAgents(IslandReadings::Agents agents, IslandReadings readings = {})
{
    readings.agents = agents;
    return readings;
}

TEST_F(ClosedIslandActivityTest, SettingsDecideWhichModelsMayWin)
{
    IslandReadings musicAndTimer = playing();
    musicAndTimer.countdownDuration = 25min;
    // Going by the row names below, the four agent flags stand for an approval wait, a pending
    // request, a finished run and a working agent, in that order.
    IslandReadings doneAndApproval = withAgents({true, true, false, false});
    doneAndApproval.timerShowingDone = true;
    IslandReadings agentHoldOnly = withAgents({false, false, false, true});
    // Keep-awake is explicitly off here, so the only thing left active is the agent's own work;
    // the row below expects None, not KeepAwake.
    agentHoldOnly.manualKeepAwake = false;
    IslandReadings manualHold;
    manualHold.manualKeepAwake = true;

    // The priority text is matched exactly, so "Timer" falls back to music. A finished timer's
    // alert outranks an approval wait, and a pending request alerts even without a wait.
    const struct {
        const char *name;
        IslandReadings readings;
        SettingsDictionary settings;
        Kind kind;
    } rows[] = {
        {"defaults prefer music", musicAndTimer, {}, Kind::Music},
        {"timer priority", musicAndTimer, {{"liveActivityPriority", std::string("timer")}},
            Kind::Timer},
        {"unknown priority text is music", musicAndTimer,
            {{"liveActivityPriority", std::string("Timer")}}, Kind::Music},
        {"music activity off", musicAndTimer, {{"musicLiveActivity", false}}, Kind::Timer},
        {"done alert over approval", doneAndApproval, {}, Kind::TimerAlert},
        {"approval alerts off", withAgents({true, true, false, false}),
            {{"claudeApprovalAlerts", false}}, Kind::None},
        {"pending request alone alerts", withAgents({false, true, false, false}), {},
            Kind::ClaudeAlert},
        {"finished activity off", withAgents({false, false, true, false}),
            {{"claudeFinishedActivity", false}}, Kind::None},
        {"working agent", withAgents({false, false, false, true}), {}, Kind::ClaudeWorking},
        {"working activity off", withAgents({false, false, false, true}),
            {{"claudeWorkingActivity", false}}, Kind::None},
        {"agent hold is not keep-awake", agentHoldOnly, {{"claudeWorkingActivity", false}},
            Kind::None},
        {"manual keep-awake", manualHold, {}, Kind::KeepAwake},
        {"keep-awake activity off", manualHold, {{"keepAwakeLiveActivity", false}}, Kind::None},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MemorySettingsStore settings(row.settings);
        // Defaults are registered after the row's values; rows such as "timer priority" pass only
        // if registration keeps values already stored.
        SettingsKeys::registerDefaults(settings);
        EXPECT_EQ(
            closedIslandActivity(row.readings, settings, m_clock.now(), m_metrics).kind, row.kind);
    }
}

// A default IslandReadings carries no agents, and the choice still reaches the keep-awake
// activity.
TEST_F(ClosedIslandActivityTest, NoAgentsModelMeansNoAgentActivity)
{
    IslandReadings readings;
    readings.manualKeepAwake = true;
    EXPECT_EQ(choose(readings).kind, Kind::KeepAwake);
}

TEST_F(ClosedIslandActivityTest, WingWidthFollowsTheKind)
{
    IslandReadings timer;
    timer.countdownDuration = 2h;
    IslandReadings metronome = playing();
    metronome.metronomeRunning = true;
    IslandReadings done;
    done.timerShowingDone = true;

    EXPECT_EQ(choose(timer).wingWidth, m_metrics.wingWidth(2h));
    EXPECT_EQ(choose(metronome).wingWidth, m_metrics.metronomeWing());
    // Plain music uses a fixed 37-point wing rather than a measured one, while a running metronome
    // over music takes the metronome's wing.
    EXPECT_EQ(choose(playing()).wingWidth, 37);
    EXPECT_EQ(
        choose(withAgents({false, false, true, false})).wingWidth, m_metrics.claudeFinishedWing());
    // Alert kinds report no wing width, and empty readings equal a default ClosedIslandActivity.
    EXPECT_EQ(choose(done).wingWidth, std::nullopt);
    EXPECT_EQ(choose(withAgents({true, false, false, false})).wingWidth, std::nullopt);
    EXPECT_EQ(choose({}), ClosedIslandActivity{});
}

TEST_F(ClosedIslandActivityTest, MusicDropsOutTenSecondsAfterAPause)
{
    IslandReadings readings;
    readings.musicTrackIsPlaying = false;
    // The cutoff is inclusive: paused 9.9 s ago music still wins, at exactly 10 s nothing does.
    readings.musicPausedSince = m_clock.now() - toDateDuration(9.9s);
    EXPECT_EQ(choose(readings).kind, Kind::Music);
    readings.musicPausedSince = m_clock.now() - toDateDuration(10s);
    EXPECT_EQ(choose(readings).kind, Kind::None);
}

// Fresh live models read as idle. After starting, each reading follows its model, and pausing
// stamps musicPausedSince with the time of the pause.
TEST_F(ClosedIslandActivityTest, ReadsTheLiveModels)
{
    ManualScheduler scheduler(m_clock);
    IslandTestModels live(m_clock, scheduler, m_settings);
    const IslandModels models = live.models();

    EXPECT_EQ(readIsland(models, m_clock.now()),
        (IslandReadings{false, std::nullopt, std::nullopt, std::nullopt, false,
            IslandReadings::Agents{}, false}));
    live.timer.select(25);
    live.timer.start();
    live.keepAwake.start(std::nullopt);
    live.agents.ask("s1", m_clock.now());
    live.music.startObservingSpotify();
    live.playMusic();
    live.metronome.start();
    auto readings = readIsland(models, m_clock.now());
    EXPECT_EQ(readings.countdownDuration, Seconds(25min));
    EXPECT_EQ(readings.manualKeepAwake, true);
    // The wait has only begun: its request is given a moment to arrive.
    EXPECT_FALSE(readings.agents->waitingForApproval);
    EXPECT_TRUE(readings.agents->hasPendingRequests);
    // The approval wait appears once the time read reaches kRequestGrace after the ask.
    EXPECT_TRUE(readIsland(models, m_clock.now() + toDateDuration(ApprovalWait::kRequestGrace))
                    .agents->waitingForApproval);
    EXPECT_EQ(readings.musicTrackIsPlaying, true);
    EXPECT_TRUE(readings.metronomeRunning);

    // The clock moves first so the pause time differs from the start time.
    m_clock.advance(1s);
    live.pauseMusic();
    readings = readIsland(models, m_clock.now());
    EXPECT_EQ(readings.musicTrackIsPlaying, false);
    EXPECT_EQ(readings.musicPausedSince, m_clock.now());
    live.metronome.stop();

    // Without agents or keep-awake models, the matching readings are nullopt rather than false or
    // empty.
    const IslandModels preview{live.timer, live.rack, live.music, live.metronome, nullptr, nullptr};
    EXPECT_EQ(readIsland(preview, m_clock.now()).agents, std::nullopt);
    EXPECT_EQ(readIsland(preview, m_clock.now()).manualKeepAwake, std::nullopt);
}

} // namespace
} // namespace brimlet
