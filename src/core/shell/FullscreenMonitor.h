#pragma once

#include "core/Scheduler.h"
#include "core/Signal.h"
#include "core/shell/Rect.h"

#include <functional>
#include <optional>

namespace brimlet {

class WindowList;

/// The screen the island lives on, as the full-screen test needs it.
struct FullscreenScreen {
    Rect frame;
    double menuBarHeight = 0;

    friend bool operator==(const FullscreenScreen &, const FullscreenScreen &) = default;
};

/// Watches whether a full-screen window covers the island's screen and reports each change.
class FullscreenMonitor
{
public:
    /// How long after a desktop switch or activation we look again, for windows that settle late.
    static constexpr Seconds kSettleDelay{0.4};

    using ScreenProvider = std::function<std::optional<FullscreenScreen>()>;

    /// \p windows and \p scheduler must outlive the monitor. \p onChange gets each new value.
    FullscreenMonitor(
        WindowList &windows, Scheduler &scheduler, std::function<void(bool)> onChange);

    /// Looks at the screen \p screen gives (nothing while it gives none), then again on every
    /// desktop switch or activation.
    void start(ScreenProvider screen);
    /// Evaluates now and once more after the settle delay.
    void recheck();
    void stop();
    bool isFullscreen() const { return m_isFullscreen; }

private:
    void update();

    WindowList &m_windows;
    Scheduler &m_scheduler;
    std::function<void(bool)> m_onChange;
    ScreenProvider m_screen;
    Connection m_arrangementConnection;
    Task m_settleTask;
    bool m_isFullscreen = false;
};

} // namespace brimlet
