#include "core/agents/CodexSessions.h"

#include "core/agents/ClaudeSessions.h"
#include "core/text/PathText.h"

#include <algorithm>

namespace brimlet {
namespace {

// How long ago \p then was, without overflowing when \p then is the "never" of a new record.
bool longerAgoThan(Date then, Date now, Seconds limit)
{
    return then == Date::min() || now - then > toDateDuration(limit);
}

} // namespace

void CodexSessions::apply(const CodexHookEvent &event)
{
    if (event.kind == CodexHookEvent::Kind::End) {
        m_records.erase(event.sessionId);
        return;
    }
    auto found = m_records.find(event.sessionId);
    if (found == m_records.end()) {
        found = m_records.emplace(event.sessionId, Record{}).first;
    }
    Record &record = found->second;
    if (event.pid) {
        record.pid = event.pid;
    }
    if (!event.cwd.empty()) {
        record.cwd = event.cwd;
    }
    record.lastEventAt = std::max(record.lastEventAt, event.time);
    switch (event.kind) {
    case CodexHookEvent::Kind::Start:
    case CodexHookEvent::Kind::Ignored:
    case CodexHookEvent::Kind::End:
        break;
    case CodexHookEvent::Kind::Prompt:
        record.workingSince = event.time;
        record.approval.reset();
        record.finishedAt.reset();
        record.activity.reset();
        break;
    case CodexHookEvent::Kind::ToolStart:
        record.activity = event.label;
        if (!record.workingSince) {
            record.workingSince = event.time;
        }
        break;
    case CodexHookEvent::Kind::ToolDone:
        record.approval.reset();
        break;
    case CodexHookEvent::Kind::Stop:
        record.workingSince.reset();
        record.finishedAt = event.time;
        record.seen = false;
        record.approval.reset();
        record.activity.reset();
        break;
    case CodexHookEvent::Kind::Interrupt:
        record.workingSince.reset();
        record.approval.reset();
        record.activity.reset();
        break;
    }
}

void CodexSessions::needsApproval(std::string_view sessionId, std::string message, Date at)
{
    auto found = m_records.find(sessionId);
    if (found == m_records.end()) {
        found = m_records.emplace(std::string(sessionId), Record{}).first;
    }
    Record &record = found->second;
    record.approval = Approval{std::move(message), at};
    record.approvalDismissed = false;
    record.lastEventAt = std::max(record.lastEventAt, at);
}

void CodexSessions::approvalAnswered(std::string_view sessionId)
{
    if (const auto it = m_records.find(sessionId); it != m_records.end()) {
        it->second.approval.reset();
    }
}

void CodexSessions::markSeen(std::string_view sessionId)
{
    if (const auto it = m_records.find(sessionId); it != m_records.end()) {
        it->second.seen = true;
    }
}

void CodexSessions::dismissApproval(std::string_view sessionId)
{
    if (const auto it = m_records.find(sessionId); it != m_records.end()) {
        it->second.approvalDismissed = true;
    }
}

void CodexSessions::reconcile(const std::vector<CodexClient> &clients, Date now)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        Record &record = it->second;
        const bool clientRuns = record.pid
            && std::any_of(clients.begin(), clients.end(),
                [&](const auto &client) { return client.pid == *record.pid; });
        if (clientRuns) {
            ++it;
            continue;
        }
        const auto sameFolder = std::find_if(clients.begin(), clients.end(),
            [&](const auto &client) { return client.cwd == record.cwd; });
        if (sameFolder != clients.end()) {
            record.pid = sameFolder->pid;
            ++it;
            continue;
        }
        const auto kind = status(record, now).kind;
        const bool busy = kind == ClaudeSessionStatus::Kind::NeedsApproval
            || kind == ClaudeSessionStatus::Kind::Working;
        if (!busy && longerAgoThan(record.lastEventAt, now, kClientGrace)) {
            it = m_records.erase(it);
        } else {
            ++it;
        }
    }
}

void CodexSessions::removeDead(const std::function<bool(ProcessId)> &isAlive)
{
    std::erase_if(m_records,
        [&](const auto &entry) { return entry.second.pid && !isAlive(*entry.second.pid); });
}

ClaudeSessionStatus CodexSessions::status(const Record &record, Date now)
{
    if (record.approval && !record.approvalDismissed) {
        return ClaudeSessionStatus::needsApproval(record.approval->message, record.approval->since);
    }
    if (record.finishedAt && !record.seen
        && now - *record.finishedAt < toDateDuration(kFinishedExpiry)) {
        return ClaudeSessionStatus::finished(*record.finishedAt);
    }
    if (record.workingSince && !longerAgoThan(record.lastEventAt, now, kStaleAfter)) {
        return ClaudeSessionStatus::working(*record.workingSince);
    }
    return ClaudeSessionStatus::idle();
}

std::vector<ClaudeSessionSummary> CodexSessions::summaries(Date now) const
{
    std::vector<ClaudeSessionSummary> result;
    for (const auto &[id, record] : m_records) {
        ClaudeSessionSummary summary;
        summary.id = id;
        summary.name = std::string(lastPathComponent(record.cwd.empty() ? id : record.cwd));
        summary.pid = record.pid.value_or(0);
        summary.status = status(record, now);
        summary.activity = record.activity;
        summary.agent = AgentKind::Codex;
        result.push_back(std::move(summary));
    }
    return ClaudeSessions::ordered(std::move(result));
}

} // namespace brimlet
