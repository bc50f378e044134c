#include "core/agents/CodexSessions.h"

#include "core/agents/ClaudeSessions.h"
#include "core/text/PathText.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace brimlet {
namespace {

// How long ago \p then was, without overflowing when \p then is the "never" of a new record.
bool longerAgoThan(Date then, Date now, Seconds limit)
{
    return then == Date::min() || now - then > toDateDuration(limit);
}

// A Codex session id is its thread's id, a UUIDv7: the first 48 bits are when the thread was
// made, in milliseconds since 1970. Nothing for an id of another form.
std::optional<Date> threadStart(std::string_view id)
{
    if (id.size() != 36 || id[8] != '-' || id[13] != '-' || id[18] != '-' || id[23] != '-'
        || id[14] != '7') {
        return std::nullopt;
    }
    std::uint64_t milliseconds = 0;
    for (const std::string_view part : {id.substr(0, 8), id.substr(9, 4)}) {
        for (const char digit : part) {
            int value = 0;
            if (digit >= '0' && digit <= '9') {
                value = digit - '0';
            } else if (digit >= 'a' && digit <= 'f') {
                value = digit - 'a' + 10;
            } else if (digit >= 'A' && digit <= 'F') {
                value = digit - 'A' + 10;
            } else {
                return std::nullopt;
            }
            milliseconds = milliseconds * 16 + static_cast<std::uint64_t>(value);
        }
    }
    // 48 bits of milliseconds reach past what the clock can hold (the year 2262): such a time
    // is unknown.
    const auto latest =
        std::chrono::duration_cast<std::chrono::milliseconds>(Date::duration::max()).count();
    if (milliseconds > static_cast<std::uint64_t>(latest)) {
        return std::nullopt;
    }
    return Date(std::chrono::duration_cast<Date::duration>(
        std::chrono::milliseconds(static_cast<std::int64_t>(milliseconds))));
}

bool isRunning(const std::vector<CodexClient> &clients, std::optional<ProcessId> pid)
{
    return pid && std::any_of(clients.begin(), clients.end(), [&](const auto &client) {
        return client.pid == *pid;
    });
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
    // A client that runs its hooks itself names itself in every event.
    std::set<ProcessId> held;
    for (auto &[id, record] : m_records) {
        if (isRunning(clients, record.pid)) {
            record.client.reset();
            record.clientIsOwn = false;
            held.insert(*record.pid);
        }
    }
    pairWithClients(clients, std::move(held));
    for (auto it = m_records.begin(); it != m_records.end();) {
        Record &record = it->second;
        // Its own client ended. Killed with its terminal, a client lingers a second or more
        // before it is reaped, still answering signals but no longer listed.
        if (record.clientIsOwn && !isRunning(clients, record.client)) {
            it = m_records.erase(it);
            continue;
        }
        if (isRunning(clients, record.pid) || record.clientIsOwn) {
            ++it;
            continue;
        }
        const auto sameFolder = std::find_if(clients.begin(), clients.end(),
            [&](const auto &client) { return client.cwd == record.cwd; });
        if (sameFolder != clients.end()) {
            record.client = sameFolder->pid;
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

void CodexSessions::pairWithClients(
    const std::vector<CodexClient> &clients, std::set<ProcessId> held)
{
    struct Thread {
        Date start;
        Record *record = nullptr;
    };
    std::vector<Thread> threads;
    for (auto &[id, record] : m_records) {
        const bool ownClientEnded =
            record.clientIsOwn && record.client && !isRunning(clients, record.client);
        if (isRunning(clients, record.pid) || ownClientEnded) {
            continue;
        }
        if (const auto start = threadStart(id)) {
            threads.push_back({*start, &record});
        }
    }
    // The newest thread first: a client started between an older thread's client and that
    // thread is then left to the newer thread it more likely made.
    std::stable_sort(threads.begin(), threads.end(),
        [](const Thread &a, const Thread &b) { return a.start > b.start; });
    for (const Thread &thread : threads) {
        const CodexClient *newest = nullptr;
        for (const auto &client : clients) {
            const bool mayHaveStarted = client.startedAt && *client.startedAt <= thread.start
                && thread.start - *client.startedAt <= toDateDuration(kThreadStartWindow);
            if (client.cwd == thread.record->cwd && !held.contains(client.pid) && mayHaveStarted
                && (!newest || *client.startedAt > *newest->startedAt)) {
                newest = &client;
            }
        }
        if (newest) {
            thread.record->client = newest->pid;
            thread.record->clientIsOwn = true;
            held.insert(newest->pid);
        } else if (thread.record->clientIsOwn) {
            thread.record->client.reset();
            thread.record->clientIsOwn = false;
        }
    }
}

void CodexSessions::removeDead(const std::function<bool(ProcessId)> &isAlive)
{
    std::erase_if(m_records, [&](const auto &entry) {
        const auto &record = entry.second;
        const auto process = record.client ? record.client : record.pid;
        return process && !isAlive(*process);
    });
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
        summary.pid = record.client.value_or(record.pid.value_or(0));
        summary.status = status(record, now);
        summary.activity = record.activity;
        summary.agent = AgentKind::Codex;
        result.push_back(std::move(summary));
    }
    return ClaudeSessions::ordered(std::move(result));
}

} // namespace brimlet
