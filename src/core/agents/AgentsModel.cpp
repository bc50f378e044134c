/*
 * Combines the Claude and Codex monitors into one model. merge rebuilds three lists from both
 * desks: the ordered session summaries, the sessions waiting for approval, and the pending
 * requests. It runs once at construction and again on each monitor's change signal before onChange
 * fires, so listeners read fresh lists. Questions about a single agent go to that agent's desk,
 * and support-folder and status-line questions go to Claude's side. Answers go through only while
 * the request is still listed and has not passed its wait.
 */
#include "core/agents/AgentsModel.h"

#include "core/agents/ApprovalAlert.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/ClaudeSessions.h"
#include "core/agents/CodexMonitor.h"

#include <algorithm>
#include <filesystem>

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

// Holds references to both monitors, so they must outlive the model; the Connection members
// disconnect the handlers when the model ends.
AgentsModel::AgentsModel(ClaudeMonitor &claude, CodexMonitor &codex)
    : m_claude(claude), m_codex(codex)
{
    // Merged before connecting, so the lists are filled even if no change ever arrives.
    merge();
    m_claudeChange = m_claude.onChange.connect([this] {
        merge();
        onChange();
    });
    m_codexChange = m_codex.onChange.connect([this] {
        merge();
        onChange();
    });
    m_claudeHooksChange = m_claude.onHooksChange.connect([this] { onHooksChange(); });
    m_codexHooksChange = m_codex.onHooksChange.connect([this] { onHooksChange(); });
}

void AgentsModel::merge()
{
    std::vector<ClaudeSessionSummary> all = m_claude.desk().summaries();
    const auto &codex = m_codex.desk().summaries();
    all.insert(all.end(), codex.begin(), codex.end());
    // Codex summaries use the Claude summary type, so both lists are joined and ordered together.
    m_summaries = ClaudeSessions::ordered(std::move(all));

    m_waiting.clear();
    std::copy_if(m_summaries.begin(), m_summaries.end(), std::back_inserter(m_waiting),
        [](const auto &each) {
            return each.status.kind == ClaudeSessionStatus::Kind::NeedsApproval;
        });

    m_pending = m_claude.desk().pendingRequests();
    const auto &codexRequests = m_codex.desk().pendingRequests();
    m_pending.insert(m_pending.end(), codexRequests.begin(), codexRequests.end());
    // Oldest first. Because the sort is stable, Claude's requests stay ahead of Codex's when they
    // were received at the same time.
    std::stable_sort(m_pending.begin(), m_pending.end(),
        [](const auto &a, const auto &b) { return a.receivedAt < b.receivedAt; });
}

RequestDesk &AgentsModel::desk(AgentKind agent) const
{
    switch (agent) {
    case AgentKind::Codex:
        return m_codex.desk();
    case AgentKind::Claude:
        return m_claude.desk();
    }
    return m_claude.desk();
}

std::optional<ClaudeSessionSummary> AgentsModel::latestFinished() const
{
    // Returns the first Finished summary in the merged order, so which session it is depends on
    // the order ClaudeSessions::ordered gives.
    return firstWith(m_summaries, ClaudeSessionStatus::Kind::Finished);
}

std::optional<ClaudeSessionSummary> AgentsModel::longestWorking() const
{
    return firstWith(m_summaries, ClaudeSessionStatus::Kind::Working);
}

std::size_t AgentsModel::sessionCount(AgentKind agent) const
{
    // Reads the desk directly rather than m_summaries, so the count does not wait for a merge.
    return desk(agent).summaries().size();
}

bool AgentsModel::anyHooksInstalled() const
{
    return hooksInstalled(AgentKind::Claude) || hooksInstalled(AgentKind::Codex);
}

bool AgentsModel::hooksInstalled(AgentKind agent) const
{
    return desk(agent).hooksInstalled();
}

bool AgentsModel::hooksOutdated(AgentKind agent) const
{
    return desk(agent).hooksOutdated();
}

HookState AgentsModel::hookState(AgentKind agent) const
{
    return desk(agent).hookState();
}

const std::filesystem::path &AgentsModel::supportDirectory() const
{
    return m_claude.locations().supportDirectory;
}

std::optional<SupportFolderFault> AgentsModel::supportFolderFault() const
{
    // A Claude fault is reported in preference to a Codex one; Codex's is reported only when
    // Claude has none.
    if (const auto &claude = desk(AgentKind::Claude).supportFolderFault()) {
        return claude;
    }
    return desk(AgentKind::Codex).supportFolderFault();
}

std::vector<std::filesystem::path> AgentsModel::setAsideFiles() const
{
    // Only Claude Code has a status line; both desks check the same folder.
    const auto &desk = m_claude.desk();
    std::vector<std::filesystem::path> paths;
    // The desk gives bare names, which are joined to Claude's support directory.
    for (const auto &name : desk.setAsideFiles()) {
        paths.push_back(m_claude.locations().supportDirectory / name);
    }
    return paths;
}

std::optional<std::filesystem::path> AgentsModel::savedStatusLine() const
{
    if (!m_claude.desk().hasSavedStatusLine()) {
        return std::nullopt;
    }
    return m_claude.locations().supportDirectory / SupportDirectory::kStatusLineOriginal;
}

std::optional<std::filesystem::path> AgentsModel::unreadSavedStatusLine() const
{
    return m_claude.unreadSavedStatusLine();
}

OthersSetAside AgentsModel::setAsideOfOthers() const
{
    // Both desks check the same folder.
    return m_claude.desk().setAsideOfOthers();
}

HookScriptsOwner AgentsModel::hookScriptsOwner() const
{
    const auto mayRunAnotherUsersFiles = [](const std::optional<SupportFolderFault> &fault,
                                             const std::filesystem::path &supportDirectory) {
        return fault && SupportDirectory::hooksMayRunAnotherUsersFiles(*fault, supportDirectory);
    };
    // A fault on either agent's side is enough to report AnotherUser.
    return mayRunAnotherUsersFiles(
               desk(AgentKind::Claude).supportFolderFault(), m_claude.locations().supportDirectory)
            || mayRunAnotherUsersFiles(
                desk(AgentKind::Codex).supportFolderFault(), m_codex.locations().supportDirectory)
        ? HookScriptsOwner::AnotherUser
        : HookScriptsOwner::User;
}

bool AgentsModel::hooksAvoidTheConfiguredPath() const
{
    // With no support-folder fault there is nothing to avoid, so the answer is false.
    if (!supportFolderFault()) {
        return false;
    }
    // For example, Claude avoiding the path while Codex's hooks are NotInstalled gives true; if
    // neither avoids it, the result is false whatever the hook states are.
    const bool claude = m_claude.hooksAvoidTheConfiguredPath();
    const bool codex = m_codex.hooksAvoidTheConfiguredPath();
    // An agent without hooks of ours runs nothing of anyone's.
    return (claude || codex) && (claude || hookState(AgentKind::Claude) == HookState::NotInstalled)
        && (codex || hookState(AgentKind::Codex) == HookState::NotInstalled);
}

ClaudeUsageMonitor &AgentsModel::claudeUsage()
{
    return m_claude.usage();
}

CodexUsageMonitor &AgentsModel::codexUsage()
{
    return m_codex.usage();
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

void AgentsModel::refresh()
{
    m_claude.refresh();
    m_codex.refresh();
}

void AgentsModel::installHooks(AgentKind agent)
{
    // Any value other than Claude is sent to Codex.
    agent == AgentKind::Claude ? m_claude.installHooks() : m_codex.installHooks();
}

void AgentsModel::removeHooks(AgentKind agent)
{
    agent == AgentKind::Claude ? m_claude.removeHooks() : m_codex.removeHooks();
}

// A linear scan of Codex's summaries by id.
bool AgentsModel::codexHasSession(std::string_view sessionId) const
{
    const auto &sessions = m_codex.desk().summaries();
    return std::any_of(
        sessions.begin(), sessions.end(), [&](const auto &each) { return each.id == sessionId; });
}

bool AgentsModel::answer(const ClaudePermissionRequest &request, ClaudeDecision decision)
{
    return answer(request.agent, request.id, decision);
}

bool AgentsModel::answer(AgentKind agent, std::string_view id, ClaudeDecision decision)
{
    // The two agents' request ids come from different spools and may coincide.
    return desk(agent).answer(id, decision);
}

std::string AgentsModel::answerNotSentNotice() const
{
    // Only the oldest pending request is checked; with none pending, the notice is empty.
    if (m_pending.empty()) {
        return {};
    }
    const ClaudePermissionRequest &first = m_pending.front();
    const auto failure = answerFailure(first.agent, first.id);
    return failure ? ApprovalAlert::answerFailureText(*failure) : std::string();
}

std::optional<AnswerFailure> AgentsModel::answerFailure(AgentKind agent, std::string_view id) const
{
    return desk(agent).answerFailure(id);
}

bool AgentsModel::mayAnswer(AgentKind agent, std::string_view id, Date now) const
{
    // Matches on both agent and id, since ids from the two agents may coincide.
    const auto request = std::find_if(m_pending.begin(), m_pending.end(),
        [&](const auto &each) { return each.agent == agent && each.id == id; });
    // A request past its wait may still be listed until the monitor looks again, but its
    // script has already handed the question to the terminal.
    return request != m_pending.end() && !ApprovalAlert::isExpired(request->receivedAt, now);
}

bool AgentsModel::answerWhileOpen(
    AgentKind agent, std::string_view id, ClaudeDecision decision, Date now)
{
    if (!mayAnswer(agent, id, now)) {
        return false;
    }
    return answer(agent, id, decision);
}

bool AgentsModel::passAndJump(AgentKind agent, std::string_view id, Date now)
{
    if (!mayAnswer(agent, id, now)) {
        return false;
    }
    // mayAnswer has just found this request in m_pending, so the iterator is not end.
    const auto request = std::find_if(m_pending.begin(), m_pending.end(),
        [&](const auto &each) { return each.agent == agent && each.id == id; });
    // Copied out so the jump does not depend on m_pending staying unchanged while the answer is
    // given.
    const std::string sessionId = request->sessionId;
    // The terminal asks next, so it must hear "pass" before its window comes forward. Without
    // it the terminal asks only once the script's wait is over: the alert stays and says why.
    if (!answer(agent, id, ClaudeDecision::Pass)) {
        return false;
    }
    jump(sessionId);
    return true;
}

std::vector<ApprovalWait> AgentsModel::approvalWaits() const
{
    std::vector<ApprovalWait> waits;
    for (const auto &session : m_waiting) {
        // Each wait is timed from the moment its session's status was set.
        waits.push_back({session.id, session.status.time});
    }
    return waits;
}

void AgentsModel::jump(std::string_view sessionId)
{
    // Any session id not among Codex's summaries, including an unknown one, goes to Claude's desk.
    if (codexHasSession(sessionId)) {
        m_codex.desk().jump(sessionId);
    } else {
        m_claude.desk().jump(sessionId);
    }
}

void AgentsModel::dismissApproval(std::string_view sessionId)
{
    // Routed the same way as jump: Codex's desk when Codex lists the session, otherwise Claude's.
    if (codexHasSession(sessionId)) {
        m_codex.desk().dismissApproval(sessionId);
    } else {
        m_claude.desk().dismissApproval(sessionId);
    }
}

} // namespace brimlet
