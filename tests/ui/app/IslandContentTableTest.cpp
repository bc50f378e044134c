/*
 * Checks the island's content table against real models. Each island state that has a factory gets
 * its view built, placed into a NotchView at the area contentArea computes, driven until its
 * animation settles, and checked to fill that area and paint. The fixture builds the whole model
 * graph once per test, and the table is indexed by the numeric value of IslandState. A second test
 * pins the concrete view class that four of the states build.
 */
#include "app/IslandContentTable.h"

#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/rack/RackModel.h"
#include "core/rack/SystemSampler.h"
#include "core/settings/MemorySettingsStore.h"
#include "platform/QtTextMeasure.h"
#include "support/AgentMonitorHarness.h"
#include "support/FakeSystemProbes.h"
#include "support/IslandTestModels.h"
#include "support/NotchedScreen.h"
#include "support/RegisteredSettings.h"

#include <QPointer>

#include <memory>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Width the view is resized to and the width contentArea lays out against, so the checked geometry
// and the real view agree.
constexpr int kViewWidth = 1134;

// Every state the first test walks; a state left out of this list is not exercised there.
constexpr IslandState kStates[] = {IslandState::Closed, IslandState::LiveActivity,
    IslandState::MusicActivity, IslandState::MetronomeActivity, IslandState::ClaudeActivity,
    IslandState::ClaudeWorkingActivity, IslandState::KeepAwakeActivity, IslandState::Alert,
    IslandState::ClaudeAlert, IslandState::Expanded};

// Members are built in declaration order and several take earlier ones by reference (m_models
// needs clock, scheduler and settings; m_rack needs m_models.haptic; both monitors need
// m_agentFiles), so reordering them breaks construction.
class IslandContentTableTest : public ::testing::Test
{
protected:
    IslandContentTableTest() { m_view.resize(kViewWidth, 300); }

    IslandContentModels contentModels()
    {
        // Passing the agents model lets the agent-driven states get factories as well.
        return m_models.contentModels(m_rack, m_sampler, &m_agents);
    }

    FakeClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    MemorySettingsStore m_settings;
    QtTextMeasure m_measure;
    IslandTestModels m_models{m_clock, m_scheduler, registered(m_settings)};
    RackModel m_rack{m_settings, m_models.haptic};
    FakeSystemProbes m_system;
    SystemSampler m_sampler{m_system, m_scheduler};
    // The agents over a temporary home, never started.
    AgentMonitorHarness m_agentFiles;
    ClaudeMonitor m_claude{
        ClaudeMonitor::Locations::standard(m_agentFiles.home(), m_agentFiles.support(), {}),
        m_agentFiles.services};
    CodexMonitor m_codex{
        CodexMonitor::Locations::standard(m_agentFiles.home(), m_agentFiles.support(), {}),
        m_agentFiles.services};
    AgentsModel m_agents{m_claude, m_codex};
    NotchGeometry m_geometry{kNotchedScreen};
    NotchViewModel m_model{m_geometry, m_models.models(), m_settings, m_measure, m_clock};
    NotchView m_view;
};

TEST_F(IslandContentTableTest, EveryViewBuildsOverTheModelsAndFillsItsArea)
{
    const IslandContents contents = islandContentTable(contentModels());
    for (const IslandState state : kStates) {
        SCOPED_TRACE(static_cast<int>(state));
        const IslandContentFactory &factory = contents[static_cast<std::size_t>(state)];
        // An empty factory means the table has no view for that state.
        if (!factory) {
            continue;
        }
        const QRect area = contentArea(state, islandLook(state, m_model), m_model, kViewWidth);
        QPointer<QWidget> content = factory(m_model);
        if (!content) {
            continue; // nothing to show yet is allowed
        }
        m_view.setContent(content, contentTransition(state), area);
        // Caps the wait at 300 frames of 1/60 s, five simulated seconds, so an animation that
        // never settles ends the loop instead of hanging the test.
        for (int frame = 0; frame < 300 && m_view.isAnimating(); ++frame) {
            m_view.advanceForTesting(Seconds(1.0 / 60));
        }
        // ASSERT stops this state before content is used if the view holds some other widget.
        ASSERT_EQ(m_view.content(), content.data());
        EXPECT_EQ(content->geometry(), area);
        EXPECT_FALSE(m_view.grab().isNull());
        // Time passing with the view shown must not disturb it.
        m_scheduler.advance(5s);
        // Clearing with no transition and an empty area leaves the view empty for the next state.
        m_view.setContent(nullptr, NotchView::Transition::None, {});
    }
}

TEST_F(IslandContentTableTest, TimerMetronomeAndKeepAwakeStatesShowTheirOwnViews)
{
    const IslandContents contents = islandContentTable(contentModels());
    const struct {
        IslandState state;
        const char *view;
    } rows[] = {
        {IslandState::LiveActivity, "brimlet::TimerLiveActivityView"},
        {IslandState::Alert, "brimlet::TimerDoneAlertView"},
        {IslandState::MetronomeActivity, "brimlet::MetronomeLiveActivityView"},
        {IslandState::KeepAwakeActivity, "brimlet::KeepAwakeLiveActivityView"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.view);
        const IslandContentFactory &factory = contents[static_cast<std::size_t>(row.state)];
        ASSERT_TRUE(factory);
        // The unique_ptr owns the built widget, so each row's view is deleted before the next one
        // is built.
        const std::unique_ptr<QWidget> content(factory(m_model));
        ASSERT_TRUE(content);
        // className includes the namespace, hence the brimlet:: prefix in every row.
        EXPECT_STREQ(content->metaObject()->className(), row.view);
    }
}

} // namespace
} // namespace brimlet
