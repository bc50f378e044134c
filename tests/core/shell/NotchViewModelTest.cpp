/*
 * Checks NotchViewModel, which turns the island's models, the settings and a clock it is handed
 * into one island state, the sizes to draw and a change signal. The state is the closed-island
 * activity the picker would choose, unless the island is set open. Time-dependent choices are
 * judged at the model's own clock, so they move only when setClock is called. onChange fires only
 * when something it reports actually differs.
 */
#include "core/shell/NotchViewModel.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeTextMeasure.h"
#include "support/IslandTestModels.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

class NotchViewModelTest : public ::testing::Test
{
protected:
    // The defaults must be registered and the music model must follow the player before any test
    // plays music, or playMusic would reach no model.
    NotchViewModelTest()
    {
        SettingsKeys::registerDefaults(m_settings);
        m_live.music.startObservingSpotify();
    }

    FakeClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    MemorySettingsStore m_settings;
    FakeTextMeasure m_measure;
    IslandTestModels m_live{m_clock, m_scheduler, m_settings};
    TimerModel &m_timer = m_live.timer;
    KeepAwakeModel &m_keepAwake = m_live.keepAwake;
    FakeShellRack &m_rack = m_live.rack;
    FakeShellAgents &m_agents = m_live.agents;
    // A plain 1920 x 1080 screen with a 24-point menu bar and no side areas, which gives the
    // made-up 200 x 24 notch.
    NotchGeometry m_geometry{{{0, 0, 1920, 1080}, 0, std::nullopt, std::nullopt, 24}};
    NotchViewModel m_model{m_geometry, m_live.models(), m_settings, m_measure, m_clock};
};

// Each step adds one activity that outranks the ones already on, so the state climbs the
// precedence one level at a time.
TEST_F(NotchViewModelTest, StateFollowsTheClosedIslandChoice)
{
    EXPECT_EQ(m_model.state(), IslandState::Closed);
    m_keepAwake.start(std::nullopt);
    EXPECT_EQ(m_model.state(), IslandState::KeepAwakeActivity);
    m_agents.working = true;
    // The fake agents are read when the state is asked for, so setting a flag needs no publish
    // here.
    EXPECT_EQ(m_model.state(), IslandState::ClaudeWorkingActivity);
    m_live.playMusic();
    EXPECT_EQ(m_model.state(), IslandState::MusicActivity);
    m_live.metronome.start();
    EXPECT_EQ(m_model.state(), IslandState::MetronomeActivity);
    m_agents.finished = true;
    EXPECT_EQ(m_model.state(), IslandState::ClaudeActivity);
    m_agents.ask("s1", m_clock.now());
    EXPECT_EQ(m_model.state(), IslandState::ClaudeAlert);
}

TEST_F(NotchViewModelTest, TimerStatesAndTheOpenIslandHidingThem)
{
    m_timer.select(5);
    m_timer.start();
    EXPECT_EQ(m_model.state(), IslandState::LiveActivity);
    m_scheduler.advance(5min);
    ASSERT_TRUE(m_timer.isShowingDone());
    EXPECT_EQ(m_model.state(), IslandState::Alert);
    // Opening the island hides the done alert only while it is open; closing shows the alert
    // again.
    m_model.setExpanded(true);
    EXPECT_EQ(m_model.state(), IslandState::Expanded);
    m_model.setExpanded(false);
    EXPECT_EQ(m_model.state(), IslandState::Alert);
}

TEST_F(NotchViewModelTest, EvaluatesAtItsOwnClock)
{
    m_live.playMusic();
    m_live.pauseMusic();
    EXPECT_EQ(m_model.state(), IslandState::MusicActivity);
    // The pause is past its 10-second grace on the fake clock, but the model still judges at the
    // time it was last given.
    m_clock.advance(20s);
    EXPECT_EQ(m_model.state(), IslandState::MusicActivity);
    m_model.setClock(m_clock.now());
    EXPECT_EQ(m_model.state(), IslandState::Closed);
}

TEST_F(NotchViewModelTest, ReportsOnlyRealChanges)
{
    int changes = 0;
    const auto connection = m_model.onChange.connect([&] { ++changes; });
    const Date later = m_clock.now() + toDateDuration(1s);
    // The second identical clock and the second identical open call change nothing, so only two
    // changes are counted.
    m_model.setClock(later);
    m_model.setClock(later);
    m_model.setExpanded(true);
    m_model.setExpanded(true);
    EXPECT_EQ(changes, 2);
}

TEST_F(NotchViewModelTest, KeepsTheGeometrySizesAndClampsTheOpenWidth)
{
    EXPECT_EQ(m_model.notchSize(), (Size{200, 24}));
    EXPECT_EQ(m_model.alertSize(), (Size{360, 100}));
    EXPECT_EQ(m_model.expandedSize(), (Size{520, 180}));
    m_rack.width = 5000;
    // A rack asking for 5000 points is clamped to the widest island, and editing adds the 44-point
    // tray.
    EXPECT_EQ(m_model.openSize(), (Size{1134, 180}));
    m_rack.editing = true;
    EXPECT_EQ(m_model.openSize(), (Size{1134, 224}));
}

TEST_F(NotchViewModelTest, RequestAlertSizeOnlyWhileTheApprovalAlertHoldsARequest)
{
    const std::string oneLine =
        "Answer not sent: the disk is full. Answer again or in the terminal.";
    const std::string twoLines = "Answer not sent: Brimlet's codex-answers/41825-aB3xQz may be "
                                 "another user's and can't be removed. Answer again or in the "
                                 "terminal.";
    // A held request gives 520 x 104. A notice that the answer was not sent adds 19 for one line
    // and 34 for two. No size is given while no request is held or approval alerts are off.
    const struct {
        const char *what;
        bool waiting;
        int requests;
        bool alerts;
        bool timerDone;
        std::string notice;
        std::optional<Size> expected;
    } rows[] = {
        {"nothing waits", false, 0, true, false, "", std::nullopt},
        {"a session waits without a request", true, 0, true, false, "", std::nullopt},
        {"a held request", true, 1, true, false, "", Size{520, 104}},
        {"an answer not sent, said on one line", true, 1, true, false, oneLine, Size{520, 123}},
        {"an answer not sent, said on two lines", true, 1, true, false, twoLines, Size{520, 138}},
        {"approval alerts turned off", true, 1, false, false, oneLine, std::nullopt},
        {"the timer's done alert comes first", true, 1, true, true, oneLine, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        m_agents.waiting.clear();
        if (row.waiting) {
            m_agents.waiting.push_back({"s1", m_clock.now()});
        }
        m_agents.pendingRequests = row.requests;
        m_agents.notice = row.notice;
        m_settings.set(SettingsKeys::claudeApprovalAlerts, row.alerts);
        // Once the timer is done, its alert takes the island and no request size is given.
        if (row.timerDone) {
            m_timer.select(1);
            m_timer.start();
            m_scheduler.advance(1min);
            ASSERT_TRUE(m_timer.isShowingDone());
        }
        const auto size = m_model.requestAlertSize();
        EXPECT_EQ(size, row.expected);
        // Drawn open, the island still knows what the alert would be once it closes.
        m_model.setExpanded(true);
        EXPECT_EQ(m_model.requestAlertSize(), size);
        m_model.setExpanded(false);
    }
}

} // namespace
} // namespace brimlet
