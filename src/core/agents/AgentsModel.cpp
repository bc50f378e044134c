#include "core/agents/AgentsModel.h"

#include "core/agents/ClaudeMonitor.h"
#include "core/agents/ClaudeSessions.h"
#include "core/agents/CodexMonitor.h"

#include <algorithm>

namespace brimlet {
namespace {

std::optional<ClaudeSessionSummary> firstWith(
    const std::vector<ClaudeSessionSummary> &summaries, ClaudeSessionStatus::Kind kind)
{
    const auto found = std::find_if(summaries.begin(), summaries.end(),
        [&](const auto &each) { return each.status.kind == kind; });
    return found == summaries.end() ? std::nullopt : std::optional(*found);
}

} // namespace

AgentsModel::AgentsModel(ClaudeMonitor &claude, CodexMonitor &codex)
    : m_claude(claude), m_codex(codex)
{
    m_claudeChange = m_claude.onChange.connect([this] { onChange(); });
    m_codexChange = m_codex.onChange.connect([this] { onChange(); });
    m_claudeHooksChange = m_claude.onHooksChange.connect([this] { onHooksChange(); });
    m_codexHooksChange = m_codex.onHooksChange.connect([this] { onHooksChange(); });
}

std::vector<ClaudeSessionSummary> AgentsModel::summaries() const
{
    std::vector<ClaudeSessionSummary> all = m_claude.summaries();
    const auto &codex = m_codex.summaries();
    all.insert(all.end(), codex.begin(), codex.end());
    return ClaudeSessions::ordered(std::move(all));
}

std::vector<ClaudeSessionSummary> AgentsModel::waitingForApproval() const
{
    auto all = summaries();
    std::erase_if(all, [](const auto &each) {
        return each.status.kind != ClaudeSessionStatus::Kind::NeedsApproval;
    });
    return all;
}

std::optional<ClaudeSessionSummary> AgentsModel::latestFinished() const
{
    return firstWith(summaries(), ClaudeSessionStatus::Kind::Finished);
}

std::optional<ClaudeSessionSummary> AgentsModel::longestWorking() const
{
    return firstWith(summaries(), ClaudeSessionStatus::Kind::Working);
}

std::vector<ClaudePermissionRequest> AgentsModel::pendingRequests() const
{
    std::vector<ClaudePermissionRequest> all = m_claude.pendingRequests();
    const auto &codex = m_codex.pendingRequests();
    all.insert(all.end(), codex.begin(), codex.end());
    std::stable_sort(all.begin(), all.end(),
        [](const auto &a, const auto &b) { return a.receivedAt < b.receivedAt; });
    return all;
}

bool AgentsModel::anyHooksInstalled() const
{
    return m_claude.hooksInstalled() || m_codex.hooksInstalled();
}

void AgentsModel::start()
{
    m_claude.start();
    m_codex.start();
}

void AgentsModel::stop()
{
    m_claude.stop();
    m_codex.stop();
}

bool AgentsModel::codexHasSession(std::string_view sessionId) const
{
    const auto &sessions = m_codex.summaries();
    return std::any_of(
        sessions.begin(), sessions.end(), [&](const auto &each) { return each.id == sessionId; });
}

void AgentsModel::answer(const ClaudePermissionRequest &request, ClaudeDecision decision)
{
    answer(request.agent, request.id, decision);
}

void AgentsModel::answer(AgentKind agent, std::string_view id, ClaudeDecision decision)
{
    // The two agents' request ids come from different spools and may coincide.
    switch (agent) {
    case AgentKind::Codex:
        m_codex.answer(id, decision);
        return;
    case AgentKind::Claude:
        m_claude.answer(id, decision);
        return;
    }
}

std::vector<ApprovalWait> AgentsModel::approvalWaits() const
{
    std::vector<ApprovalWait> waits;
    for (const auto &session : waitingForApproval()) {
        waits.push_back({session.id, session.status.time});
    }
    return waits;
}

bool AgentsModel::hasPendingRequests() const
{
    return !m_claude.pendingRequests().empty() || !m_codex.pendingRequests().empty();
}

void AgentsModel::jump(std::string_view sessionId)
{
    if (codexHasSession(sessionId)) {
        m_codex.jump(sessionId);
    } else {
        m_claude.jump(sessionId);
    }
}

void AgentsModel::dismissApproval(std::string_view sessionId)
{
    if (codexHasSession(sessionId)) {
        m_codex.dismissApproval(sessionId);
    } else {
        m_claude.dismissApproval(sessionId);
    }
}

} // namespace brimlet
