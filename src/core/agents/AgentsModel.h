#pragma once

#include "core/Clock.h"
#include "core/Signal.h"
#include "core/agents/AgentKind.h"
#include "core/agents/ClaudeDecision.h"
#include "core/agents/ClaudePermissionRequest.h"
#include "core/agents/ClaudeSessionSummary.h"
#include "core/agents/ProtocolFiles.h"
#include "core/agents/supportfolder/HookInstallation.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/shell/IslandModels.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

class ClaudeMonitor;
class ClaudeUsageMonitor;
class CodexMonitor;
class CodexUsageMonitor;
class RequestDesk;

/// Both coding agents as one: their sessions and pending requests merged and ordered, and the
/// user's answers, jumps and dismissals routed to the monitor that owns them. The merged lists
/// are made again each time either monitor publishes a change. The island reads it through
/// ShellAgents; every view reaches the agents through it. Main thread only.
class AgentsModel final : public ShellAgents
{
public:
    /// \p claude and \p codex must outlive the model.
    AgentsModel(ClaudeMonitor &claude, CodexMonitor &codex);
    AgentsModel(const AgentsModel &) = delete;
    AgentsModel &operator=(const AgentsModel &) = delete;

    // The lists come as copies: a reader may answer or jump while it walks one, and that
    // makes the lists again.

    /// Sessions of both agents in the shared order.
    std::vector<ClaudeSessionSummary> summaries() const { return m_summaries; }
    std::vector<ClaudeSessionSummary> waitingForApproval() const { return m_waiting; }
    /// The session that finished most recently, if any.
    std::optional<ClaudeSessionSummary> latestFinished() const;
    /// The session working the longest, if any: "an agent is working" means there is one.
    std::optional<ClaudeSessionSummary> longestWorking() const;
    /// Requests of both agents, earliest first; at equal times Claude's before Codex's.
    std::vector<ClaudePermissionRequest> pendingRequests() const { return m_pending; }
    /// How many sessions of \p agent are listed.
    std::size_t sessionCount(AgentKind agent) const;
    bool anyHooksInstalled() const;
    bool hooksInstalled(AgentKind agent) const;
    bool hooksOutdated(AgentKind agent) const;
    HookState hookState(AgentKind agent) const;
    /// The folder of the scripts, the spools and the answers.
    const std::filesystem::path &supportDirectory() const;
    /// Why the support folder carries no requests or answers, as the monitors last found it.
    std::optional<SupportFolderFault> supportFolderFault() const;
    /// The user's saved status-line files the folder's check set aside and that are still there.
    std::vector<std::filesystem::path> setAsideFiles() const;
    /// The status line an installation saved in the support folder, when it is there.
    std::optional<std::filesystem::path> savedStatusLine() const;
    /// Where the user's own status line would have been saved, when the last Claude removal
    /// could not read that folder to put it back (ClaudeMonitor::unreadSavedStatusLine()).
    std::optional<std::filesystem::path> unreadSavedStatusLine() const;
    /// What of other users' stands set aside in the support folder, as the monitors last found it.
    OthersSetAside setAsideOfOthers() const;
    /// Whose scripts the agents' hook commands lead to, as the monitors last found the support
    /// folder: another user's when they may lead to something another user wrote
    /// (SupportDirectory::hooksMayRunAnotherUsersFiles).
    HookScriptsOwner hookScriptsOwner() const;
    /// Whether, while the support folder is not used, every agent that has hooks of Brimlet's
    /// runs them by another path to the folder that avoids the fault (an XDG_DATA_HOME set since
    /// the installation may lead through another user's link to the same folder). Reads the
    /// agents' files; false while the folder is used.
    bool hooksAvoidTheConfiguredPath() const;
    ClaudeUsageMonitor &claudeUsage();
    CodexUsageMonitor &codexUsage();

    /// Starts the Claude monitor, then the Codex monitor.
    void start() override;
    /// Stops the Claude monitor, then the Codex monitor.
    void stop() override;
    /// Both monitors read their files again (Claude's first).
    void refresh();
    /// Installs \p agent's hooks. Throws InstallError.
    void installHooks(AgentKind agent);
    /// Removes \p agent's hooks. Throws InstallError.
    void removeHooks(AgentKind agent);

    /// Goes to the monitor of the request's own agent; whether the answer was written.
    bool answer(const ClaudePermissionRequest &request, ClaudeDecision decision);
    /// Answers request \p id of \p agent's monitor (RequestDesk::answer); whether the answer
    /// was written.
    bool answer(AgentKind agent, std::string_view id, ClaudeDecision decision);
    /// Why the last answer to pending request \p id of \p agent was not written; nothing when
    /// none failed.
    std::optional<AnswerFailure> answerFailure(AgentKind agent, std::string_view id) const;
    /// Whether request \p id of \p agent may still be answered at \p now: it is pending and its
    /// script has not given up waiting.
    bool mayAnswer(AgentKind agent, std::string_view id, Date now) const;
    /// Answers request \p id of \p agent with \p decision while it may still be answered;
    /// whether the answer was written.
    bool answerWhileOpen(AgentKind agent, std::string_view id, ClaudeDecision decision, Date now);
    /// Hands request \p id of \p agent back to the terminal and brings the terminal forward:
    /// "pass" first, since the terminal asks next, then the jump to the request's session.
    /// Nothing once the request may no longer be answered, and no jump when the pass could not
    /// be written (the request stays, with why); whether it was handed back.
    bool passAndJump(AgentKind agent, std::string_view id, Date now);
    /// Goes to the Codex monitor when it knows session \p sessionId, otherwise to Claude's.
    void jump(std::string_view sessionId);
    void dismissApproval(std::string_view sessionId);

    // What the island reads.
    std::vector<ApprovalWait> approvalWaits() const override;
    bool hasPendingRequests() const override { return !m_pending.empty(); }
    std::string answerNotSentNotice() const override;
    bool hasFinishedSession() const override { return latestFinished().has_value(); }
    bool hasWorkingSession() const override { return longestWorking().has_value(); }
    [[nodiscard]] Connection connectChange(std::function<void()> handler) override
    {
        return onChange.connect(std::move(handler));
    }

    /// After either monitor published a change, once the merged lists are made again.
    Signal<> onChange;
    /// After either monitor's hook installation state or support folder fault changed.
    Signal<> onHooksChange;

private:
    /// The desk of \p agent's monitor.
    RequestDesk &desk(AgentKind agent) const;
    bool codexHasSession(std::string_view sessionId) const;
    void merge();

    ClaudeMonitor &m_claude;
    CodexMonitor &m_codex;
    std::vector<ClaudeSessionSummary> m_summaries;
    std::vector<ClaudeSessionSummary> m_waiting;
    std::vector<ClaudePermissionRequest> m_pending;
    Connection m_claudeChange;
    Connection m_codexChange;
    Connection m_claudeHooksChange;
    Connection m_codexHooksChange;
};

} // namespace brimlet
