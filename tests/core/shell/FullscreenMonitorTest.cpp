/*
 * Tests FullscreenMonitor, which reads FakeWindowList on start and on each arrangement change. It
 * checks again after a settle delay run by ManualScheduler and passes each change of the
 * full-screen state to its callback, which the fixture records in m_changes. The screen comes from
 * a provider the test can empty.
 */
#include "core/shell/FullscreenMonitor.h"

#include "support/FakeClock.h"
#include "support/FakeWindowList.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

constexpr Rect kScreen{0, 0, 1920, 1080};
const WindowFrame kFullscreenApp{kScreen, WindowFrame::kNormalLayer, false};
const WindowFrame kTopPanel{{0, 1056, 1920, 24}, WindowFrame::kStatusLayer, false};

class FullscreenMonitorTest : public ::testing::Test
{
protected:
    FullscreenMonitor::ScreenProvider provider()
    {
        // The lambda reads m_screen on each call, so resetting it later changes what the monitor
        // sees.
        return [this] { return m_screen; };
    }

    FakeClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    FakeWindowList m_windows;
    std::optional<FullscreenScreen> m_screen = FullscreenScreen{kScreen, 24};
    std::vector<bool> m_changes;
    // Declared last so the window list, scheduler and m_changes exist before the monitor takes
    // them.
    FullscreenMonitor m_monitor{
        m_windows, m_scheduler, [this](bool value) { m_changes.push_back(value); }};
};

// Reporting again with the same windows adds nothing; only the switch to a panel adds false.
TEST_F(FullscreenMonitorTest, ReportsEachChangeOnce)
{
    m_windows.setWindows({kFullscreenApp});
    m_monitor.start(provider());
    EXPECT_TRUE(m_monitor.isFullscreen());
    m_scheduler.advance(1s);
    m_windows.reportArrangementChange();
    m_scheduler.advance(1s);
    m_windows.setWindows({kTopPanel});
    m_windows.reportArrangementChange();
    EXPECT_EQ(m_changes, (std::vector<bool>{true, false}));
}

TEST_F(FullscreenMonitorTest, SettleCheckCatchesWindowsThatArriveLate)
{
    m_monitor.start(provider());
    m_windows.reportArrangementChange();
    // These windows arrive after the change was read, so only the settle check, 0.4 s later, sees
    // them.
    m_windows.setWindows({kFullscreenApp, kTopPanel}); // panel stacked below the full-screen window
    EXPECT_FALSE(m_monitor.isFullscreen());
    m_scheduler.advance(0.39s);
    EXPECT_FALSE(m_monitor.isFullscreen());
    m_scheduler.advance(0.01s);
    EXPECT_TRUE(m_monitor.isFullscreen());
    EXPECT_EQ(m_changes, (std::vector<bool>{true}));
}

TEST_F(FullscreenMonitorTest, EachRecheckReplacesThePendingSettleCheck)
{
    m_monitor.start(provider());
    // Two rechecks leave one pending settle check, not two.
    m_monitor.recheck();
    m_monitor.recheck();
    EXPECT_EQ(m_scheduler.pendingCount(), 1u);
}

// With no screen the monitor never reads the window list, even after the settle time.
TEST_F(FullscreenMonitorTest, WithoutAScreenNothingIsRead)
{
    m_screen.reset();
    m_windows.setWindows({kFullscreenApp});
    m_monitor.start(provider());
    m_scheduler.advance(1s);
    EXPECT_EQ(m_windows.reads(), 0);
    EXPECT_FALSE(m_monitor.isFullscreen());
}

// Stop cancels the pending check and drops the window list handlers, so later changes report
// nothing.
TEST_F(FullscreenMonitorTest, StopLeavesNothingRunning)
{
    m_monitor.start(provider());
    m_monitor.stop();
    EXPECT_EQ(m_scheduler.pendingCount(), 0u);
    EXPECT_FALSE(m_windows.hasHandlers());
    m_windows.setWindows({kFullscreenApp});
    m_windows.reportArrangementChange();
    m_scheduler.advance(1s);
    EXPECT_TRUE(m_changes.empty());
}

} // namespace
} // namespace brimlet
