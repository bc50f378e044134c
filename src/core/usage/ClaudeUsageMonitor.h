#pragma once

#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/Scheduler.h"
#include "core/Signal.h"
#include "core/usage/ClaudeStatusSnapshot.h"
#include "core/usage/ClaudeTokenTotals.h"
#include "core/usage/ClaudeUsageTally.h"
#include "core/usage/DayCalendar.h"
#include "core/usage/TranscriptFiles.h"
#include "core/usage/TranscriptListing.h"
#include "core/usage/TranscriptReader.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace brimlet {

/// Claude Code's usage figures: the newest status line (model and context), the newest status
/// line that speaks of plan limits, and today's token totals from the transcripts.
///
/// It has no timer or watcher: its owner calls refresh() from each of its own refreshes and, once
/// after the first refresh, loadToday(). Until that first read has been applied, refresh() keeps
/// only the snapshots current and counts no tokens. Main thread only.
class ClaudeUsageMonitor
{
public:
    using Position = TranscriptPosition;
    /// Ids of the Claude Code sessions that exist now; nothing when that cannot be told.
    using LiveSessionIds = std::function<std::optional<std::set<std::string>>()>;

    static constexpr std::chrono::seconds kStaleAfter{900};
    /// How long the snapshot of an ended session is kept after its last write.
    static constexpr std::chrono::seconds kEndedSessionGrace{300};

    /// \p statusDirectory holds one saved status line per session; \p projectsDirectory is the
    /// root of Claude Code's transcripts. The ports must outlive the monitor, and
    /// \p transcriptFiles also any read the monitor started in the background.
    ClaudeUsageMonitor(std::filesystem::path statusDirectory,
        std::filesystem::path projectsDirectory, FileSystem &fileSystem,
        TranscriptFiles &transcriptFiles, Clock &clock, Scheduler &scheduler, DayCalendar calendar,
        LiveSessionIds liveSessionIds);
    ClaudeUsageMonitor(const ClaudeUsageMonitor &) = delete;
    ClaudeUsageMonitor &operator=(const ClaudeUsageMonitor &) = delete;

    /// Re-reads the snapshots and, once loaded, what the transcripts gained since.
    void refresh();
    /// Reads today's transcripts whole in the background, then counts them and marks the monitor
    /// loaded. \p done runs on the main thread afterwards (later on every path, also when a load
    /// was already done or under way); it is dropped if the monitor goes away first.
    void loadToday(std::function<void()> done = {});
    bool isLoaded() const { return m_loaded; }

    /// True when \p snapshot is more than kStaleAfter old.
    bool isStale(const ClaudeStatusSnapshot &snapshot) const;

    /// Newest snapshot that has a plan limit or says none apply.
    const std::optional<ClaudeStatusSnapshot> &limits() const { return m_limits; }
    /// Newest snapshot of all.
    const std::optional<ClaudeStatusSnapshot> &context() const { return m_context; }
    const ClaudeTokenTotals &today() const { return m_today; }

    /// After limits(), context() or today() changed.
    Signal<> onChange;

private:
    struct FirstRead;

    bool readSnapshots();
    void startFirstRead(const std::filesystem::path &file);
    void applyFirstRead(FirstRead result);
    bool publishToday();

    const std::filesystem::path m_statusDirectory;
    const std::filesystem::path m_projectsDirectory;
    FileSystem &m_fileSystem;
    TranscriptFiles &m_transcriptFiles;
    Clock &m_clock;
    Scheduler &m_scheduler;
    const DayCalendar m_calendar;
    const LiveSessionIds m_liveSessionIds;

    std::optional<ClaudeStatusSnapshot> m_limits;
    std::optional<ClaudeStatusSnapshot> m_context;
    ClaudeTokenTotals m_today;
    ClaudeUsageTally m_tally;
    TranscriptListing m_listing;
    std::unordered_map<std::string, Position> m_offsets;
    bool m_loaded = false;
    Task m_loadTask;
    std::vector<std::function<void()>> m_loadWaiters;
    std::unordered_map<std::string, Task> m_pending;
    std::vector<Task> m_notices;
};

} // namespace brimlet
