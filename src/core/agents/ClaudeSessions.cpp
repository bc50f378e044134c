#include "core/agents/ClaudeSessions.h"

#include "core/text/PathText.h"

#include <algorithm>
#include <set>

namespace brimlet {
namespace {

// Stands for "no time" where a missing time must still compare: earlier than every real time.
constexpr Date kDistantPast = Date::min();

int precedence(ClaudeSessionStatus::Kind kind)
{
    switch (kind) {
    case ClaudeSessionStatus::Kind::NeedsApproval:
        return 0;
    case ClaudeSessionStatus::Kind::Finished:
        return 1;
    case ClaudeSessionStatus::Kind::Working:
        return 2;
    case ClaudeSessionStatus::Kind::Idle:
        return 3;
    }
    return 3;
}

// Negative when a comes first, positive when b does, zero for a tie.
int compareKeys(const ClaudeSessionStatus &a, const ClaudeSessionStatus &b)
{
    switch (a.kind) {
    case ClaudeSessionStatus::Kind::NeedsApproval:
    case ClaudeSessionStatus::Kind::Working:
        return a.time < b.time ? -1 : (b.time < a.time ? 1 : 0);
    case ClaudeSessionStatus::Kind::Finished:
        return b.time < a.time ? -1 : (a.time < b.time ? 1 : 0);
    case ClaudeSessionStatus::Kind::Idle:
        return 0;
    }
    return 0;
}

bool comesBefore(const ClaudeSessionSummary &a, const ClaudeSessionSummary &b)
{
    const int rankA = precedence(a.status.kind);
    const int rankB = precedence(b.status.kind);
    if (rankA != rankB) {
        return rankA < rankB;
    }
    if (const int byKey = compareKeys(a.status, b.status); byKey != 0) {
        return byKey < 0;
    }
    // Byte order of UTF-8 is code-point order.
    return a.name < b.name;
}

} // namespace

void ClaudeSessions::update(const std::vector<ClaudeSessionFile> &files, Date now)
{
    std::set<std::string_view> ids;
    for (const auto &file : files) {
        ids.insert(file.sessionId);
    }
    for (auto &[id, record] : m_records) {
        if (!ids.contains(id)) {
            record.file.reset();
        }
    }
    for (const auto &file : files) {
        Record &record = m_records[file.sessionId];
        const Date stamp = file.statusSince.value_or(now);
        const bool active = file.isBusy || file.waitingFor.has_value();
        // A file that left its wait after a hook approval was announced has moved past it.
        if (record.approval && !file.waitingFor && file.statusSince
            && *file.statusSince > record.approval->since) {
            record.approval.reset();
        }
        if (active && record.finishedAt && stamp > *record.finishedAt) {
            record.finishedAt.reset();
        } else if (!active && record.wasBusy
            && (!record.finishedAt || *record.finishedAt < stamp)) {
            record.finishedAt = stamp;
            record.seen = false;
        }
        if (!file.waitingFor) {
            record.answeredAt.reset();
        }
        record.wasBusy = active;
        record.file = file;
        record.lastFile = file;
    }
}

void ClaudeSessions::apply(const ClaudeHookEvent &event)
{
    Record &record = m_records[event.sessionId];
    record.lastEventAt = std::max(record.lastEventAt.value_or(kDistantPast), event.time);
    switch (event.kind) {
    case ClaudeHookEvent::Kind::ToolStart:
        record.activity = event.detail;
        break;
    case ClaudeHookEvent::Kind::NeedsYou:
        record.approval = Approval{event.detail, event.time};
        record.approvalDismissed = false;
        break;
    case ClaudeHookEvent::Kind::Prompt:
        record.lastPromptAt = event.time;
        record.approval.reset();
        record.finishedAt.reset();
        record.activity.reset();
        break;
    case ClaudeHookEvent::Kind::Stop:
        record.finishedAt = event.time;
        record.seen = false;
        record.approval.reset();
        record.activity.reset();
        break;
    case ClaudeHookEvent::Kind::ToolDone:
        record.approval.reset();
        break;
    case ClaudeHookEvent::Kind::Ignored:
        break;
    }
}

void ClaudeSessions::markSeen(std::string_view sessionId)
{
    if (const auto it = m_records.find(sessionId); it != m_records.end()) {
        it->second.seen = true;
    }
}

void ClaudeSessions::dismissApproval(std::string_view sessionId)
{
    const auto it = m_records.find(sessionId);
    if (it == m_records.end()) {
        return;
    }
    Record &record = it->second;
    record.approvalDismissed = true;
    if (record.file && record.file->waitingFor) {
        record.dismissedWait = record.file->statusSince.value_or(kDistantPast);
    }
}

void ClaudeSessions::requestAnswered(std::string_view sessionId, Date at)
{
    const auto it = m_records.find(sessionId);
    if (it == m_records.end()) {
        return;
    }
    it->second.answeredAt = at;
    it->second.approval.reset();
}

void ClaudeSessions::requestArrived(std::string_view sessionId)
{
    // Claude Code may ask again without a new status time; the new question must show.
    if (const auto it = m_records.find(sessionId); it != m_records.end()) {
        it->second.answeredAt.reset();
    }
}

bool ClaudeSessions::hasEnded(std::string_view sessionId) const
{
    const auto it = m_records.find(sessionId);
    return it != m_records.end() && it->second.lastFile && !it->second.file;
}

ClaudeSessionStatus ClaudeSessions::status(
    const Record &record, const ClaudeSessionFile &file, Date now)
{
    // Until Claude Code reads the island's answer its file goes on saying it waits; the card
    // for that wait would flash up as the alert closes.
    const bool answered = file.waitingFor && record.answeredAt
        && file.statusSince.value_or(kDistantPast) <= *record.answeredAt;
    if (file.waitingFor && !answered
        && record.dismissedWait != file.statusSince.value_or(kDistantPast)) {
        std::string message;
        if (record.approval) {
            message = record.approval->message;
        } else if (!file.waitingFor->empty()) {
            message = *file.waitingFor;
        } else {
            message = "Waiting for you";
        }
        const Date since = file.statusSince ? *file.statusSince
            : record.approval               ? record.approval->since
                                            : now;
        return ClaudeSessionStatus::needsApproval(std::move(message), since);
    }
    if (record.approval && !file.waitingFor && !record.approvalDismissed) {
        return ClaudeSessionStatus::needsApproval(record.approval->message, record.approval->since);
    }
    if (record.finishedAt && !record.seen
        && now - *record.finishedAt < toDateDuration(kFinishedExpiry)) {
        return ClaudeSessionStatus::finished(*record.finishedAt);
    }
    if (file.isBusy || answered) {
        // An answered session goes on with the answer from the moment it was given.
        const std::optional<Date> since = answered ? record.answeredAt : file.statusSince;
        const Date latest =
            std::max(since.value_or(kDistantPast), record.lastEventAt.value_or(kDistantPast));
        const bool stale = latest != kDistantPast && now - latest > toDateDuration(kStaleAfter);
        if (!stale) {
            return ClaudeSessionStatus::working(since ? *since : record.lastPromptAt.value_or(now));
        }
    }
    return ClaudeSessionStatus::idle();
}

std::vector<ClaudeSessionSummary> ClaudeSessions::summaries(Date now) const
{
    std::vector<ClaudeSessionSummary> result;
    for (const auto &[id, record] : m_records) {
        std::optional<ClaudeSessionFile> ended;
        if (!record.file) {
            // Claude Code deletes a session's file as it exits, often within milliseconds of the
            // end of its last turn; that finish still shows for its full time.
            const bool showingFinish = record.finishedAt && !record.seen
                && now - *record.finishedAt < toDateDuration(kFinishedExpiry);
            if (!record.lastFile || !showingFinish) {
                continue;
            }
            ended = record.lastFile;
            ended->isBusy = false;
            ended->waitingFor.reset();
        }
        const ClaudeSessionFile &file = record.file ? *record.file : *ended;
        ClaudeSessionSummary summary;
        summary.id = id;
        summary.name = file.name.empty() ? std::string(lastPathComponent(file.cwd)) : file.name;
        summary.pid = file.pid;
        summary.status = status(record, file, now);
        summary.activity = record.activity;
        summary.agent = AgentKind::Claude;
        result.push_back(std::move(summary));
    }
    return ordered(std::move(result));
}

std::vector<ClaudeSessionSummary> ClaudeSessions::ordered(
    std::vector<ClaudeSessionSummary> summaries)
{
    std::stable_sort(summaries.begin(), summaries.end(), comesBefore);
    return summaries;
}

} // namespace brimlet
