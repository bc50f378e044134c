#include "core/agents/CodexSessions.h"

#include "core/agents/ClaudePermissions.h"
#include "core/agents/ClaudeSessions.h"
#include "core/text/PathText.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <tuple>
#include <utility>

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

bool holds(const std::vector<CodexClient> &clients, const CodexClient &client)
{
    return std::find(clients.begin(), clients.end(), client) != clients.end();
}

// \p time moved on by \p by, stopping at the last moment the clock holds: a thread's id may
// name that moment's millisecond.
Date laterBy(Date time, Date::duration by)
{
    return time > Date::max() - by ? Date::max() : time + by;
}

// Whether \p client had started by \p time; a start that cannot be read may have been.
bool startedBy(const CodexClient &client, Date time)
{
    return !client.startedAt || *client.startedAt <= time;
}

// Whether \p client could have made a thread made at \p threadStart. A thread's id gives only the
// millisecond it was made in: a client that started within that millisecond could have. A start
// is read up to a tick early, which may count a client that started within a tick after the
// thread too but never leaves out one that started before it; and late only by the moment
// between two clock reads, far less than a client takes to make its first thread.
bool couldHaveMade(const CodexClient &client, std::optional<Date> threadStart)
{
    return threadStart && startedBy(client, laterBy(*threadStart, std::chrono::milliseconds(1)));
}

// Whether \p a started before \p b, an unreadable start counting as the earliest.
bool startedBefore(const CodexClient &a, const CodexClient &b)
{
    return a.startedAt ? b.startedAt && *a.startedAt < *b.startedAt : b.startedAt.has_value();
}

// Forgets the remembered clients no longer \p running that can no longer matter. Those that
// started by \p threadStart could have made the thread and stay: they are few, as no client
// started later joins them. Of the others, which could only have taken the thread up later, the
// earliest started tells all that any of them does (that a client which started by some time
// was seen), so a long run of clients coming and going leaves one behind. A client whose start
// could not be read (it ended as it was listed) might have started at any time, even before the
// thread: it counts as the earliest of the others, as it tells all that any of them does, so
// that a run of such clients leaves one behind too.
void forgetEnded(std::vector<CodexClient> &seen, const std::vector<CodexClient> &running,
    std::optional<Date> threadStart)
{
    const auto forgettable = [&](const CodexClient &client) {
        return !holds(running, client)
            && (!client.startedAt || !couldHaveMade(client, threadStart));
    };
    std::optional<CodexClient> earliest;
    for (const auto &client : seen) {
        if (forgettable(client) && (!earliest || startedBefore(client, *earliest))) {
            earliest = client;
        }
    }
    if (!earliest) {
        return;
    }
    const CodexClient kept = *earliest;
    std::erase_if(
        seen, [&](const CodexClient &client) { return forgettable(client) && client != kept; });
}

} // namespace

void CodexSessions::apply(const CodexHookEvent &event)
{
    if (event.kind == CodexHookEvent::Kind::End) {
        m_records.erase(event.sessionId);
        return;
    }
    Record &record = recordOf(event.sessionId);
    if (event.pid) {
        // Another process runs its hooks now: a client resumed it.
        if (record.pid != event.pid) {
            record.ownClient.reset();
        }
        record.pid = event.pid;
        record.pidNamedAt = std::max(record.pidNamedAt, event.time);
    }
    if (!event.cwd.empty() && event.cwd != record.cwd) {
        // The clients seen were those of another folder.
        record.seenClients.clear();
        record.runningClients.clear();
        record.shownClient.reset();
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

CodexSessions::Record &CodexSessions::recordOf(std::string_view sessionId)
{
    auto found = m_records.find(sessionId);
    if (found == m_records.end()) {
        Record record;
        record.threadStart = threadStart(sessionId);
        found = m_records.emplace(std::string(sessionId), std::move(record)).first;
    }
    return found->second;
}

void CodexSessions::needsApproval(std::string_view sessionId, std::string message, Date at)
{
    Record &record = recordOf(sessionId);
    record.approval = Approval{std::move(message), at};
    record.askedAt = std::max(record.askedAt.value_or(at), at);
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

std::vector<CodexClient> CodexSessions::possibleClients(const Record &record)
{
    std::vector<CodexClient> makers;
    std::vector<CodexClient> senders;
    for (const auto &client : record.seenClients) {
        if (couldHaveMade(client, record.threadStart)) {
            makers.push_back(client);
        }
        if (startedBy(client, record.lastEventAt)) {
            senders.push_back(client);
        }
    }
    // No client seen could have made the thread: it was resumed, or made by a client that had
    // ended before the session was first heard of.
    return makers.empty() ? senders : makers;
}

void CodexSessions::reconcile(const std::vector<CodexClient> &clients, Date now)
{
    const auto runningOwnHooks = takeOwnClients(clients);
    rememberClients(clients, runningOwnHooks);
    auto possible = daemonSessions();
    ruleOutClientsOfOthers(possible);
    addPossibleAskers(possible);

    auto ended = settleOwnHookSessions(runningOwnHooks);
    for (const auto &mine : possible) {
        if (!settleDaemonSession(mine, clients, now)) {
            ended.push_back(*mine.id);
        }
    }
    for (const auto &id : ended) {
        m_records.erase(id);
    }
    showWithClients();
}

std::vector<CodexClient> CodexSessions::takeOwnClients(const std::vector<CodexClient> &clients)
{
    // A client that runs its hooks itself names itself in its events, and is no other
    // session's.
    std::vector<CodexClient> runningOwnHooks;
    for (auto &entry : m_records) {
        Record &record = entry.second;
        const auto own =
            std::find_if(clients.begin(), clients.end(), [&](const CodexClient &client) {
                return record.pid && client.pid == *record.pid
                    && startedBy(client, record.pidNamedAt);
            });
        if (own != clients.end()) {
            record.ownClient = *own;
            runningOwnHooks.push_back(*own);
        }
    }
    return runningOwnHooks;
}

void CodexSessions::rememberClients(
    const std::vector<CodexClient> &clients, const std::vector<CodexClient> &runningOwnHooks)
{
    for (auto &entry : m_records) {
        Record &record = entry.second;
        if (record.ownClient) {
            continue;
        }
        std::erase_if(record.seenClients,
            [&](const CodexClient &client) { return holds(runningOwnHooks, client); });
        forgetEnded(record.seenClients, clients, record.threadStart);
        for (const auto &client : clients) {
            const bool couldMake = couldHaveMade(client, record.threadStart);
            if (client.cwd == record.cwd && !holds(runningOwnHooks, client)
                && !holds(record.seenClients, client)
                && (couldMake || startedBy(client, record.lastEventAt))) {
                record.seenClients.push_back(client);
            }
        }
    }
}

std::vector<CodexSessions::Possible> CodexSessions::daemonSessions()
{
    std::vector<Possible> possible;
    for (auto &entry : m_records) {
        if (!entry.second.ownClient) {
            possible.push_back({&entry.first, &entry.second, possibleClients(entry.second), {}});
        }
    }
    return possible;
}

void CodexSessions::ruleOutClientsOfOthers(std::vector<Possible> &possible)
{
    // A client works on one thread at a time: one that can only be another session's, which
    // still had events after this session's thread was made, did not make this thread. It is
    // ruled out only where another client is left, so that a client running several threads
    // at once never leaves one of them without a client.
    for (bool ruledOut = true; ruledOut;) {
        ruledOut = false;
        for (auto &mine : possible) {
            for (const auto &theirs : possible) {
                if (&theirs == &mine || theirs.candidates.size() != 1 || mine.candidates.size() < 2
                    || !mine.record->threadStart
                    || theirs.record->lastEventAt <= *mine.record->threadStart) {
                    continue;
                }
                const CodexClient certain = theirs.candidates.front();
                ruledOut |= std::erase_if(mine.candidates, [&](const CodexClient &client) {
                    return client == certain;
                }) > 0;
            }
        }
    }
}

void CodexSessions::addPossibleAskers(std::vector<Possible> &possible)
{
    // A request may have been asked by any client of the folder that had started by then, one
    // that resumed the thread included, unless it is certainly another session's.
    for (auto &mine : possible) {
        const Record &record = *mine.record;
        mine.keepers = mine.candidates;
        if (!record.askedAt) {
            continue;
        }
        for (const auto &client : record.seenClients) {
            if (!startedBy(client, *record.askedAt) || holds(mine.keepers, client)) {
                continue;
            }
            const bool another =
                std::any_of(possible.begin(), possible.end(), [&](const Possible &theirs) {
                    return theirs.record != &record && theirs.candidates.size() == 1
                        && theirs.candidates.front() == client;
                });
            if (!another) {
                mine.keepers.push_back(client);
            }
        }
    }
}

std::vector<std::string> CodexSessions::settleOwnHookSessions(
    const std::vector<CodexClient> &runningOwnHooks)
{
    std::vector<std::string> ended;
    for (auto &entry : m_records) {
        Record &record = entry.second;
        if (!record.ownClient) {
            continue;
        }
        record.clientIsCertain = true;
        // Killed with its terminal, a client lingers a second or more before it is reaped,
        // still answering signals but no longer listed.
        if (!holds(runningOwnHooks, *record.ownClient)) {
            ended.push_back(entry.first);
        } else {
            record.runningClients = {*record.ownClient};
        }
    }
    return ended;
}

bool CodexSessions::settleDaemonSession(
    const Possible &mine, const std::vector<CodexClient> &clients, Date now)
{
    Record &record = *mine.record;
    record.clientIsCertain = mine.keepers.size() == 1;
    record.runningClients.clear();
    for (const auto &client : clients) {
        if (holds(mine.keepers, client)) {
            record.runningClients.push_back(client);
        }
    }
    if (!record.runningClients.empty()) {
        return true;
    }
    // Every client that could be its own has ended.
    if (!mine.keepers.empty()) {
        return false;
    }
    // No client that could be its own was ever seen: it stays while it works and while its
    // request can be answered.
    const auto current = status(record, now);
    switch (current.kind) {
    case ClaudeSessionStatus::Kind::NeedsApproval:
        return !longerAgoThan(current.time, now, ClaudePermissions::kWait);
    case ClaudeSessionStatus::Kind::Working:
        return true;
    case ClaudeSessionStatus::Kind::Finished:
    case ClaudeSessionStatus::Kind::Idle:
        return !longerAgoThan(record.lastEventAt, now, kClientGrace);
    }
    return false;
}

std::size_t CodexSessions::rememberedClients() const
{
    std::size_t count = 0;
    for (const auto &entry : m_records) {
        count += entry.second.seenClients.size();
    }
    return count;
}

void CodexSessions::showWithClients()
{
    std::vector<CodexClient> shown;
    std::vector<Record *> unshown;
    for (auto &[id, record] : m_records) {
        if (record.ownClient) {
            record.shownClient = record.ownClient;
        } else if (record.shownClient && holds(record.runningClients, *record.shownClient)) {
            // A session shown with a running client is never handed to another.
            shown.push_back(*record.shownClient);
        } else {
            record.shownClient.reset();
            if (!record.runningClients.empty()) {
                unshown.push_back(&record);
            }
        }
    }
    // The newest thread first: a client started between an older thread's client and that
    // thread is then left to the newer thread it more likely made.
    std::stable_sort(unshown.begin(), unshown.end(), [](const Record *a, const Record *b) {
        return a->threadStart && (!b->threadStart || *a->threadStart > *b->threadStart);
    });
    for (Record *record : unshown) {
        // Clients shown with no other session first; of those, the one that started about as
        // long before the thread as a client takes to make its first; then the first listed.
        const auto rank = [&](const CodexClient &client) {
            const auto makingTime = record->threadStart && client.startedAt
                ? std::optional<Seconds>(*record->threadStart - *client.startedAt)
                : std::nullopt;
            const bool asItStarted =
                makingTime && *makingTime >= Seconds::zero() && *makingTime <= kThreadStartWindow;
            return std::tuple(record->threadStart && holds(shown, client), !asItStarted,
                asItStarted ? std::chrono::abs(*makingTime - kUsualThreadMakingTime)
                            : Seconds::zero());
        };
        const auto best =
            std::min_element(record->runningClients.begin(), record->runningClients.end(),
                [&](const CodexClient &a, const CodexClient &b) { return rank(a) < rank(b); });
        record->shownClient = *best;
        shown.push_back(*best);
    }
}

void CodexSessions::removeDead(const std::function<bool(ProcessId)> &isAlive)
{
    std::erase_if(m_records, [&](const auto &entry) {
        const auto &record = entry.second;
        if (!record.runningClients.empty()) {
            return std::none_of(record.runningClients.begin(), record.runningClients.end(),
                [&](const CodexClient &client) { return isAlive(client.pid); });
        }
        return record.pid && !isAlive(*record.pid);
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
        summary.pid = record.shownClient ? record.shownClient->pid : record.pid.value_or(0);
        summary.pidIsGuess = !record.clientIsCertain;
        summary.status = status(record, now);
        summary.activity = record.activity;
        summary.agent = AgentKind::Codex;
        result.push_back(std::move(summary));
    }
    return ClaudeSessions::ordered(std::move(result));
}

} // namespace brimlet
