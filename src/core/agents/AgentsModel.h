#pragma once

#include "core/Signal.h"
#include "core/agents/ClaudeDecision.h"
#include "core/agents/ClaudePermissionRequest.h"
#include "core/agents/ClaudeSessionSummary.h"
#include "core/shell/IslandModels.h"

#include <optional>
#include <string_view>
#include <vector>

namespace brimlet {

class ClaudeMonitor;
class CodexMonitor;

/// Both coding agents as one: their sessions and pending requests merged and ordered, and the
/// user's answers, jumps and dismissals routed to the monitor that owns them. Every list is
/// computed from the monitors when read. The island reads it through ShellAgents. Main thread
/// only.
class AgentsModel final : public ShellAgents
{
public:
    /// \p claude and \p codex must outlive the model.
    AgentsModel(ClaudeMonitor &claude, CodexMonitor &codex);
    AgentsModel(const AgentsModel &) = delete;
    AgentsModel &operator=(const AgentsModel &) = delete;

    ClaudeMonitor &claude() { return m_claude; }
    CodexMonitor &codex() { return m_codex; }

    /// Sessions of both agents in the shared order.
    std::vector<ClaudeSessionSummary> summaries() const;
    std::vector<ClaudeSessionSummary> waitingForApproval() const;
    /// The session that finished most recently, if any.
    std::optional<ClaudeSessionSummary> latestFinished() const;
    /// The session working the longest, if any: "an agent is working" means there is one.
    std::optional<ClaudeSessionSummary> longestWorking() const;
    /// Requests of both agents, earliest first; at equal times Claude's before Codex's.
    std::vector<ClaudePermissionRequest> pendingRequests() const;
    bool anyHooksInstalled() const;

    /// Starts the Claude monitor, then the Codex monitor.
    void start() override;
    /// Stops the Claude monitor, then the Codex monitor.
    void stop() override;
    /// Goes to the monitor of the request's own agent.
    void answer(const ClaudePermissionRequest &request, ClaudeDecision decision);
    /// Answers request \p id of \p agent's monitor.
    void answer(AgentKind agent, std::string_view id, ClaudeDecision decision);
    /// Goes to the Codex monitor when it knows session \p sessionId, otherwise to Claude's.
    void jump(std::string_view sessionId);
    void dismissApproval(std::string_view sessionId);

    // What the island reads.
    std::vector<ApprovalWait> approvalWaits() const override;
    bool hasPendingRequests() const override;
    bool hasFinishedSession() const override { return latestFinished().has_value(); }
    bool hasWorkingSession() const override { return longestWorking().has_value(); }
    [[nodiscard]] Connection connectChange(std::function<void()> handler) override
    {
        return onChange.connect(std::move(handler));
    }

    /// After either monitor published a change.
    Signal<> onChange;
    /// After either monitor's hook installation state changed.
    Signal<> onHooksChange;

private:
    bool codexHasSession(std::string_view sessionId) const;

    ClaudeMonitor &m_claude;
    CodexMonitor &m_codex;
    Connection m_claudeChange;
    Connection m_codexChange;
    Connection m_claudeHooksChange;
    Connection m_codexHooksChange;
};

} // namespace brimlet
