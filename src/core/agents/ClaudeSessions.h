#pragma once

#include "core/Clock.h"
#include "core/agents/ClaudeHookEvent.h"
#include "core/agents/ClaudeSessionFile.h"
#include "core/agents/ClaudeSessionSummary.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// Claude Code sessions as known from their session files and the hook events, one record per
/// session id. Records are never removed, so hook state survives a session file that is
/// briefly absent.
class ClaudeSessions
{
public:
    /// How long a session that ended its turn shows as finished.
    static constexpr Seconds kFinishedExpiry{5.0};
    /// How long a busy session may go without a sign of life before it counts as idle.
    static constexpr Seconds kStaleAfter{600.0};

    /// Takes in the live session files read now; sessions missing from them lose their file
    /// (and are no longer shown) but keep their hook state.
    void update(const std::vector<ClaudeSessionFile> &files, Date now);
    void apply(const ClaudeHookEvent &event);
    /// The user has looked at the session: it no longer shows as finished.
    void markSeen(std::string_view sessionId);
    /// Hides the session's current approval, file wait or hook approval, until a new one comes.
    void dismissApproval(std::string_view sessionId);
    /// The island allowed or denied a request of the session at \p at. Claude Code leaves its
    /// file waiting until it has read the answer, but that wait, and any hook approval, are over:
    /// the session works on. A wait begun after \p at, a wait after the file has left this one,
    /// and a new request of the session show again.
    void requestAnswered(std::string_view sessionId, Date at);
    /// A permission request of the session has come in.
    void requestArrived(std::string_view sessionId);
    /// Whether the session had a live file and has none now: its process ended or its file was
    /// removed. A session never seen with a file has not ended; one whose file comes back has not
    /// either.
    bool hasEnded(std::string_view sessionId) const;

    /// Every session with a file, and every session showing its finish whose file has gone, in
    /// the shared order.
    std::vector<ClaudeSessionSummary> summaries(Date now) const;

    /// The one order of sessions of both agents: needs approval (longest waiting first), then
    /// finished (latest first), then working (longest working first), then idle; ties by name.
    /// Stable.
    static std::vector<ClaudeSessionSummary> ordered(std::vector<ClaudeSessionSummary> summaries);

private:
    struct Approval {
        std::string message;
        Date since{};
    };
    struct Record {
        std::optional<ClaudeSessionFile> file;
        /// The file as last seen, kept after it is gone.
        std::optional<ClaudeSessionFile> lastFile;
        bool wasBusy = false;
        std::optional<Date> lastPromptAt;
        std::optional<Approval> approval;
        bool approvalDismissed = false;
        /// The status time of the file wait the user dismissed (Date::min() for one without).
        std::optional<Date> dismissedWait;
        /// When the island last answered a request of the session, while the file still waits.
        std::optional<Date> answeredAt;
        std::optional<Date> finishedAt;
        bool seen = false;
        std::optional<std::string> activity;
        std::optional<Date> lastEventAt;
    };

    static ClaudeSessionStatus status(
        const Record &record, const ClaudeSessionFile &file, Date now);

    std::map<std::string, Record, std::less<>> m_records;
};

} // namespace brimlet
