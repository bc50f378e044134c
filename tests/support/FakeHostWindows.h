#pragma once

#include "core/agents/HostWindows.h"

#include <map>
#include <vector>

namespace brimlet {

/// Windows owned by processes, set by the test; activations are recorded instead of performed.
class FakeHostWindows final : public HostWindows
{
public:
    void setWindow(ProcessId pid, WindowId window) { m_windows[pid] = window; }
    void removeWindow(ProcessId pid) { m_windows.erase(pid); }
    void setActiveProcess(std::optional<ProcessId> pid) { m_active = pid; }
    /// Every window passed to activate(), in order.
    const std::vector<WindowId> &activations() const { return m_activations; }
    /// How many windowOf() lookups were made.
    int lookups() const { return m_lookups; }

    std::optional<WindowId> windowOf(ProcessId pid) const override;
    std::optional<ProcessId> activeProcess() const override { return m_active; }
    void activate(WindowId window) override { m_activations.push_back(window); }

private:
    std::map<ProcessId, WindowId> m_windows;
    std::optional<ProcessId> m_active;
    std::vector<WindowId> m_activations;
    mutable int m_lookups = 0;
};

} // namespace brimlet
