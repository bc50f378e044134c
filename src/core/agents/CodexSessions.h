#pragma once

#include "core/Clock.h"
#include "core/agents/ClaudeSessionSummary.h"
#include "core/agents/CodexHookEvent.h"
#include "core/agents/ProcessQueries.h"

#include <cstddef>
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
    /// How long a session none of whose possible clients was ever seen survives its last event.
    static constexpr Seconds kClientGrace{60.0};
    static constexpr Seconds kFinishedExpiry{5.0};
    static constexpr Seconds kStaleAfter{600.0};
    /// How long after its client started a Codex thread may begin and still count as the one
    /// the client made as it started; one made later ("/new") could be any older client's.
    static constexpr Seconds kThreadStartWindow{60.0};
    /// How long a client usually takes from its start to its first thread while the shared hook
    /// daemon runs (1.6 s measured at a load of 4, up to 4.8 s on busier machines): of several
    /// clients that could have made a thread, the one that started about this long before it is
    /// taken for its maker.
    static constexpr Seconds kUsualThreadMakingTime{3.0};

    /// Creates, changes or (for a session end) removes the record of the event's session.
    void apply(const CodexHookEvent &event);
    /// The session waits for an answer to a permission request since \p at.
    void needsApproval(std::string_view sessionId, std::string message, Date at);
    void approvalAnswered(std::string_view sessionId);

    /// Keeps each session while a client that could be its client runs, and drops the others.
    ///
    /// A session whose hooks its client runs itself goes with that client. One whose hooks run
    /// in another process (Codex's shared hook daemon) could be any client of its folder that
    /// started before its thread was made (its id is a UUIDv7, which says when) and is not
    /// certainly another session's; where no such client was ever seen (a resumed thread, an id
    /// of another form), any client of its folder that started before its latest event. Once it
    /// asked for permission, any client of its folder that had started by then could be the one
    /// that asked (a resumed thread's client too), unless it is certainly another session's.
    /// Clients are told apart by pid and the start the kernel fixed, and are remembered after
    /// they end as far as they still matter, so that a session goes as soon as every client that
    /// could be its own has ended, and stays while one runs. A session none of whose possible
    /// clients was ever seen stays while it works or while its request can still be answered,
    /// and idle for kClientGrace after its last event.
    ///
    /// Each session is shown with one of its running possible clients (for Jump and the
    /// frontmost test): the one it was shown with while that one runs and is not found to be
    /// certainly another session's, otherwise the most likely maker of its thread. Its summary
    /// says whether that client is a guess: unless the client runs the session's hooks or is
    /// the only one that could be its, it is.
    void reconcile(const std::vector<CodexClient> &clients, Date now);
    /// Drops sessions none of whose clients is alive; a session whose client is unknown goes
    /// when the process that ran its hooks has ended, and one with no known process stays.
    void removeDead(const std::function<bool(ProcessId)> &isAlive);
    void markSeen(std::string_view sessionId);
    void dismissApproval(std::string_view sessionId);

    /// One summary per session, in the shared order.
    std::vector<ClaudeSessionSummary> summaries(Date now) const;
    /// How many clients the sessions remember, running and ended: bounded by the running
    /// clients, however many came and went.
    std::size_t rememberedClients() const;

private:
    struct Approval {
        std::string message;
        Date since{};
    };
    struct Record {
        /// The process that ran the hooks of the latest event that named one.
        std::optional<ProcessId> pid;
        /// When an event last named that process: a process of that id started later is
        /// another one.
        Date pidNamedAt = Date::min();
        /// When its latest permission request was made; kept once it is answered, as the client
        /// that asked it may work on.
        std::optional<Date> askedAt;
        /// Whether its client is known for certain (it runs the hooks itself, or one client
        /// alone could be its) rather than the likeliest of several.
        bool clientIsCertain = false;
        /// When the session's thread was made, where its id says.
        std::optional<Date> threadStart;
        /// The client that runs the session's hooks itself, once listed.
        std::optional<CodexClient> ownClient;
        /// Every listed client that could have been the session's; of those that ended, the
        /// ones that could have made its thread and the earliest of the others.
        std::vector<CodexClient> seenClients;
        /// Those that could be its client and still ran at the last reconcile, in list order.
        std::vector<CodexClient> runningClients;
        /// The one of them the session is shown with.
        std::optional<CodexClient> shownClient;
        std::string cwd;
        std::optional<Date> workingSince;
        std::optional<Approval> approval;
        bool approvalDismissed = false;
        std::optional<Date> finishedAt;
        bool seen = false;
        std::optional<std::string> activity;
        Date lastEventAt = Date::min();
    };

    /// A session whose hooks its client does not run itself, and the clients that could be its.
    struct Possible {
        const std::string *id;
        Record *record;
        /// The seen clients that could be its, less those certainly another session's.
        std::vector<CodexClient> candidates;
        /// The candidates, and the clients that could have asked its latest request.
        std::vector<CodexClient> keepers;
    };

    Record &recordOf(std::string_view sessionId);
    static ClaudeSessionStatus status(const Record &record, Date now);
    /// The seen clients that could be the record's client, before ruling out those certainly
    /// another session's.
    static std::vector<CodexClient> possibleClients(const Record &record);
    /// Gives each session whose hooks a listed client runs itself that client; the listed
    /// clients that run their own hooks.
    std::vector<CodexClient> takeOwnClients(const std::vector<CodexClient> &clients);
    /// Remembers for each other session the listed clients of its folder that could be its,
    /// and forgets the ended ones that no longer matter.
    void rememberClients(
        const std::vector<CodexClient> &clients, const std::vector<CodexClient> &runningOwnHooks);
    /// The sessions without a client of their own, each with the seen clients that could be
    /// its.
    std::vector<Possible> daemonSessions();
    /// Rules out of each session's candidates the clients certainly another session's.
    static void ruleOutClientsOfOthers(std::vector<Possible> &possible);
    /// Sets each session's keepers: its candidates and the clients that could have asked its
    /// latest request.
    static void addPossibleAskers(std::vector<Possible> &possible);
    /// Gives each session with a client of its own that client as its running one while it is
    /// listed; the ids of those whose client ended.
    std::vector<std::string> settleOwnHookSessions(const std::vector<CodexClient> &runningOwnHooks);
    /// Gives \p mine the keepers \p clients lists as its running clients, and says whether its
    /// client is certain; whether the session stays.
    static bool settleDaemonSession(
        const Possible &mine, const std::vector<CodexClient> &clients, Date now);
    /// Shows each session with a running possible client: the one it was shown with while that
    /// one runs, otherwise the most likely maker of its thread.
    void showWithClients();

    std::map<std::string, Record, std::less<>> m_records;
};

} // namespace brimlet
