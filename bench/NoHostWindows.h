#pragma once

#include "core/agents/HostWindows.h"

namespace brimlet {

/// A desktop without windows, for benchmarks of the agents that never look for a host.
class NoHostWindows final : public HostWindows
{
public:
    std::optional<WindowId> windowOf(ProcessId) const override { return std::nullopt; }
    std::optional<ProcessId> activeProcess() const override { return std::nullopt; }
    void activate(WindowId) override {}
};

} // namespace brimlet
