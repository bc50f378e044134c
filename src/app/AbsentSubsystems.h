#pragma once

#include "core/shell/IslandModels.h"

namespace brimlet {

// The island reads the agents through a small interface. Until the agents are part of the
// program, this stands in for them: no agent runs.

class NoAgents final : public ShellAgents
{
public:
    std::vector<ApprovalWait> waitingForApproval() const override { return {}; }
    bool hasPendingRequests() const override { return false; }
    bool hasFinishedSession() const override { return false; }
    bool hasWorkingSession() const override { return false; }
    void start() override {}
    void stop() override {}
    Connection connectChange(std::function<void()> handler) override
    {
        return m_changed.connect(std::move(handler));
    }

private:
    Signal<> m_changed;
};

} // namespace brimlet
