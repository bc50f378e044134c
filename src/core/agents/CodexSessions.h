#pragma once

#include "core/Clock.h"
#include "core/agents/ClaudeSessionSummary.h"
#include "core/agents/CodexHookEvent.h"
#include "core/agents/ProcessQueries.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// Codex CLI sessions, known from hook events alone and checked against the running clients,
/// since Codex leaves no session file and a killed client sends no closing event.
class CodexSessions
{
public:
    /// How long a session without a running client survives after its last event.
    static constexpr Seconds kClientGrace{60.0};
    static constexpr Seconds kFinishedExpiry{5.0};
    static constexpr Seconds kStaleAfter{600.0};

    /// Creates, changes or (for a session end) removes the record of the event's session.
    void apply(const CodexHookEvent &event);
    /// The session waits for an answer to a permission request since \p at.
    void needsApproval(std::string_view sessionId, std::string message, Date at);
    void approvalAnswered(std::string_view sessionId);
    /// How long after its client started a Codex thread may begin and still be told to be that
    /// client's: a client makes its first thread as it starts (seconds on a busy machine, some
    /// more when it first starts the shared hook daemon), while one made later by an open client
    /// ("/new") would otherwise be given to another client that started before it.
    static constexpr Seconds kThreadStartWindow{60.0};

    /// Keeps sessions whose client runs and drops finished or idle ones without a client after
    /// kClientGrace. A session whose events come from another process (Codex's shared hook
    /// daemon) is held by the client that started its thread: in its folder, the newest client
    /// not held by another session that started before the thread did (its id is a UUIDv7,
    /// which says when), taking the newest threads first. Once held, it goes as soon as that
    /// client is no longer among \p clients. A session whose client cannot be told that way is
    /// kept while any client in its folder runs.
    void reconcile(const std::vector<CodexClient> &clients, Date now);
    /// Drops sessions whose client process has ended; sessions with no known process stay.
    void removeDead(const std::function<bool(ProcessId)> &isAlive);
    void markSeen(std::string_view sessionId);
    void dismissApproval(std::string_view sessionId);

    /// One summary per session, in the shared order.
    std::vector<ClaudeSessionSummary> summaries(Date now) const;

private:
    struct Approval {
        std::string message;
        Date since{};
    };
    struct Record {
        /// The process that ran the hooks of the latest event that named one.
        std::optional<ProcessId> pid;
        /// The client the session is kept alive by, when its hooks run in another process.
        std::optional<ProcessId> client;
        /// Whether that client started the session's thread, rather than only working in its
        /// folder.
        bool clientIsOwn = false;
        std::string cwd;
        std::optional<Date> workingSince;
        std::optional<Approval> approval;
        bool approvalDismissed = false;
        std::optional<Date> finishedAt;
        bool seen = false;
        std::optional<std::string> activity;
        Date lastEventAt = Date::min();
    };

    static ClaudeSessionStatus status(const Record &record, Date now);
    /// Gives each session whose hooks run apart from its client the client that started its
    /// thread, where that can be told; \p held are the clients already running sessions.
    void pairWithClients(const std::vector<CodexClient> &clients, std::set<ProcessId> held);

    std::map<std::string, Record, std::less<>> m_records;
};

} // namespace brimlet
