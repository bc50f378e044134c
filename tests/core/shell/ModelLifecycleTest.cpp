#include "core/shell/ModelLifecycle.h"

#include "core/settings/MemorySettingsStore.h"
#include "support/IslandTestModels.h"
#include "support/RegisteredSettings.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

class ModelLifecycleTest : public ::testing::Test
{
protected:
    FakeClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    MemorySettingsStore m_settings;
    IslandTestModels m_live{m_clock, m_scheduler, registered(m_settings)};
    FakeShellAgents &m_agents = m_live.agents;
    KeepAwakeModel &m_keepAwake = m_live.keepAwake;
    ModelLifecycle m_lifecycle{m_live.models()};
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
    EXPECT_EQ(m_scheduler.pendingCount(), 0u);

    // An agent working after the end no longer holds the machine awake.
    m_agents.publish();
    EXPECT_FALSE(m_keepAwake.claudeIsWorking());
}

} // namespace
} // namespace brimlet
