/*
 * Checks that ModelLifecycle starts and stops the models the island shows. Start starts the agents
 * and makes the music model follow the player's reports. A working agent is passed on to
 * keep-awake. Music data stays needed while the rack layout holds a music widget or the music
 * activity setting is on. Stop must leave no model running and no scheduled task pending, and no
 * later change may take effect.
 */
#include "core/shell/ModelLifecycle.h"

#include "core/rack/RackModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/IslandTestModels.h"
#include "support/RegisteredSettings.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Members are built in declaration order, so the settings and the models exist before the
// lifecycle that subscribes to them.
class ModelLifecycleTest : public ::testing::Test
{
protected:
    FakeClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    MemorySettingsStore m_settings;
    IslandTestModels m_live{m_clock, m_scheduler, registered(m_settings)};
    FakeShellAgents &m_agents = m_live.agents;
    KeepAwakeModel &m_keepAwake = m_live.keepAwake;
    ModelLifecycle m_lifecycle{m_live.models(), m_settings};
};

TEST_F(ModelLifecycleTest, StartsTheAgentsAndFollowsSpotify)
{
    m_live.music.setNeeded(true);
    m_live.playMusic();
    EXPECT_FALSE(m_live.music.track()) << "Spotify is not followed before the start";
    m_lifecycle.start();
    EXPECT_EQ(m_agents.calls, std::vector<std::string>{"start"});
    m_live.playMusic();
    EXPECT_TRUE(m_live.music.track());
}

TEST_F(ModelLifecycleTest, WorkingAgentKeepsTheMachineAwake)
{
    m_lifecycle.start();
    m_agents.working = true;
    m_agents.publish();
    EXPECT_TRUE(m_keepAwake.claudeIsWorking());
    m_agents.working = false;
    m_agents.publish();
    EXPECT_FALSE(m_keepAwake.claudeIsWorking());
}

TEST_F(ModelLifecycleTest, MusicDataIsNeededForTheWidgetOrTheActivityFromStartToStop)
{
    EXPECT_FALSE(m_live.music.isNeeded()) << "nothing runs before the start";
    m_lifecycle.start();
    EXPECT_TRUE(m_live.music.isNeeded()) << "the music activity is on by default";

    const struct {
        const char *name;
        const char *layout;
        bool activity;
        bool needed;
    } rows[] = {
        {"neither", "clock", false, false},
        {"the widget", "clock,music", false, true},
        {"the activity", "clock", true, true},
        {"both", "music", true, true},
        {"neither again", "meters", false, false},
    };
    // Each row changes the layout and the setting together and reads the need at once, so the
    // lifecycle must react to either change with no further start call.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_live.rack.widgets = WidgetLayout::fromStoredValue(row.layout);
        m_settings.set(SettingsKeys::musicLiveActivity, row.activity);
        EXPECT_EQ(m_live.music.isNeeded(), row.needed);
    }

    m_lifecycle.stop();
    m_settings.set(SettingsKeys::musicLiveActivity, true);
    EXPECT_FALSE(m_live.music.isNeeded()) << "a settings change after the stop starts nothing";
}

// Uses a real RackModel built from the stored settings rather than the fake rack, so the need
// follows the layout that adding and removing widgets in edit mode produces.
TEST_F(ModelLifecycleTest, TheRackModelsLayoutDecidesTheMusicNeed)
{
    m_settings.set(SettingsKeys::musicLiveActivity, false);
    m_settings.set(SettingsKeys::widgetLayout, "clock,meters");
    RackModel rack(m_settings, m_live.haptic);
    ModelLifecycle lifecycle(
        {m_live.timer, rack, m_live.music, m_live.metronome, &m_agents, &m_keepAwake}, m_settings);
    lifecycle.start();
    EXPECT_FALSE(m_live.music.isNeeded()); // no music widget and no music activity: no adapter

    rack.enterEditing();
    rack.add(WidgetID::Music, WidgetSize::Wide);
    EXPECT_TRUE(m_live.music.isNeeded());
    // Removing the only music widget drops the need again, because the activity setting is off.
    rack.remove(WidgetID::Music);
    EXPECT_FALSE(m_live.music.isNeeded());
    lifecycle.stop();
}

TEST_F(ModelLifecycleTest, StopLeavesNoModelRunning)
{
    m_lifecycle.start();
    m_keepAwake.start(std::nullopt);
    m_agents.working = true;
    m_agents.publish();
    m_live.metronome.start();
    m_live.music.setNeeded(true);

    m_lifecycle.stop();
    EXPECT_EQ(m_agents.calls, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(m_live.metronome.isRunning());
    EXPECT_FALSE(m_live.music.isNeeded());
    EXPECT_FALSE(m_keepAwake.isOn());
    EXPECT_FALSE(m_keepAwake.claudeIsWorking());
    // Nothing may stay scheduled, so no task left by the models runs after the stop.
    EXPECT_EQ(m_scheduler.pendingCount(), 0u);

    // An agent working after the end no longer holds the machine awake.
    m_agents.publish();
    EXPECT_FALSE(m_keepAwake.claudeIsWorking());
}

} // namespace
} // namespace brimlet
