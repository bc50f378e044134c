#pragma once

#include "core/Clock.h"
#include "core/agents/ClaudeSessionSummary.h"
#include "core/agents/CodexHookEvent.h"
#include "core/agents/ProcessQueries.h"

#include <functional>
#include <map>
#include <optional>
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
    /// Keeps sessions whose client runs (adopting a client in the same folder when the
    /// session's own has gone) and drops finished or idle ones without a client after
    /// kClientGrace.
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
        std::optional<ProcessId> pid;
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

    std::map<std::string, Record, std::less<>> m_records;
};

} // namespace brimlet
