#pragma once

#include "core/agents/ProcessTable.h"

#include <cstdint>
#include <optional>

namespace brimlet {

/// A top-level window as the window system names it (an X11 window id).
using WindowId = std::uint32_t;

/// The window-system questions the agent monitors ask about the applications that host agents:
/// which window a process owns, which process owns the active window, and bringing a window
/// forward. Without a window system every lookup gives nothing and activation does nothing.
class HostWindows
{
public:
    HostWindows() = default;
    HostWindows(const HostWindows &) = delete;
    HostWindows &operator=(const HostWindows &) = delete;
    virtual ~HostWindows() = default;

    /// The topmost of the top-level windows the window manager manages (its clients) whose owner
    /// is \p pid; nothing when the process owns none. Panels, docks and our own island do not
    /// count.
    virtual std::optional<WindowId> windowOf(ProcessId pid) const = 0;
    /// The owner of the active window; nothing when no window is active or its owner is unknown.
    virtual std::optional<ProcessId> activeProcess() const = 0;
    /// Asks the window manager to raise \p window and give it the focus (switching desktops if
    /// needed). A window that has gone is ignored.
    virtual void activate(WindowId window) = 0;
};

} // namespace brimlet
