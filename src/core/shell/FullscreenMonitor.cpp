/*
 * Keeps a cached full-screen flag for one screen and calls back only when it flips. start stores
 * the screen source, subscribes to window arrangement changes and runs recheck. recheck evaluates
 * at once and again after the settle delay. stop drops the subscription and the pending settle
 * task.
 */
#include "core/shell/FullscreenMonitor.h"

#include "core/shell/FullscreenDetector.h"
#include "core/shell/WindowList.h"

namespace brimlet {

FullscreenMonitor::FullscreenMonitor(
    WindowList &windows, Scheduler &scheduler, std::function<void(bool)> onChange)
    : m_windows(windows), m_scheduler(scheduler), m_onChange(std::move(onChange))
{
}

void FullscreenMonitor::start(ScreenProvider screen)
{
    m_screen = std::move(screen);
    m_arrangementConnection = m_windows.onArrangementChange([this] { recheck(); });
    recheck();
}

void FullscreenMonitor::recheck()
{
    update();
    // The delayed pass catches windows that settle after the arrangement signal.
    m_settleTask = m_scheduler.after(kSettleDelay, [this] { update(); });
}

void FullscreenMonitor::stop()
{
    m_arrangementConnection.disconnect();
    m_settleTask.cancel();
}

void FullscreenMonitor::update()
{
    // With no provider, or a provider giving no screen, the pass ends here and neither the flag
    // nor the callback is touched.
    const auto screen = m_screen ? m_screen() : std::nullopt;
    if (!screen) {
        return;
    }
    // Trimming first keeps a top panel mapped under a covering window from vetoing full screen.
    const auto windows =
        FullscreenDetector::visibleAbove(m_windows.onScreenWindows(), screen->frame);
    // Top panels on this desktop do not hide themselves the way an auto-hiding menu bar does.
    const bool result =
        FullscreenDetector::isFullscreen(windows, screen->frame, screen->menuBarHeight,
            /*menuBarAutoHides=*/false);
    // The callback fires only on a change, so a first pass that finds no full screen reports
    // nothing.
    if (result == m_isFullscreen) {
        return;
    }
    m_isFullscreen = result;
    if (m_onChange) {
        m_onChange(result);
    }
}

} // namespace brimlet
