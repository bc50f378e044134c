#pragma once

#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/Scheduler.h"
#include "core/Signal.h"
#include "core/usage/ClaudeStatusSnapshot.h"
#include "core/usage/ClaudeTokenTotals.h"
#include "core/usage/ClaudeUsageTally.h"
#include "core/usage/DayCalendar.h"
#include "core/usage/FolderTreeWatcher.h"
#include "core/usage/TranscriptFiles.h"
#include "core/usage/TranscriptFollower.h"
#include "core/usage/TranscriptReader.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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
    /// \p transcriptFiles also any read the monitor started in the background. Without
    /// \p watcher every refresh lists the transcript folders again.
    ClaudeUsageMonitor(std::filesystem::path statusDirectory,
        std::filesystem::path projectsDirectory, FileSystem &fileSystem,
        TranscriptFiles &transcriptFiles, Clock &clock, Scheduler &scheduler, DayCalendar calendar,
        LiveSessionIds liveSessionIds, FolderTreeWatcher *watcher = nullptr);
    ClaudeUsageMonitor(const ClaudeUsageMonitor &) = delete;
    ClaudeUsageMonitor &operator=(const ClaudeUsageMonitor &) = delete;

    /// Re-reads the snapshots and, once loaded, what the transcripts gained since.
    void refresh();
    /// Reads today's transcripts whole in the background, then counts them and marks the monitor
    /// loaded. \p done runs on the main thread afterwards (later on every path, also when a load
    /// was already done or under way); it is dropped if the monitor goes away first.
    void loadToday(std::function<void()> done = {});
    bool isLoaded() const { return m_transcripts.isLoaded(); }

    /// True when \p snapshot is more than kStaleAfter old.
    bool isStale(const ClaudeStatusSnapshot &snapshot) const;

    /// Newest snapshot that has a plan limit or says none apply.
    const std::optional<ClaudeStatusSnapshot> &limits() const { return m_limits; }
    /// Newest snapshot of all.
    const std::optional<ClaudeStatusSnapshot> &context() const { return m_context; }
    const ClaudeTokenTotals &today() const { return m_today; }

    /// After limits(), context() or today() changed.
    Signal<> onChange;

    /// The records of many lines, keeping only the last one per message and local day: that is
    /// all the tally would keep of them, so memory grows with messages, not with file size.
    class Records
    {
    public:
        explicit Records(DayCalendar calendar) : m_latest(calendar) {}
        void add(std::string_view line);
        void applyTo(ClaudeUsageTally &tally) const;

    private:
        LatestPerDay<ClaudeUsageRecord> m_latest;
    };

private:
    bool readSnapshots();
    /// Keeps the snapshot in \p name, when it is one and can be read.
    void readSnapshot(const std::string &name);
    /// Rolls the day, then counts \p records; true when today's totals changed.
    bool apply(const Records &records);

    const std::filesystem::path m_statusDirectory;
    const std::filesystem::path m_projectsDirectory;
    FileSystem &m_fileSystem;
    Clock &m_clock;
    const DayCalendar m_calendar;
    const LiveSessionIds m_liveSessionIds;
    FolderTreeWatcher *const m_watcher;

    std::optional<ClaudeStatusSnapshot> m_limits;
    std::optional<ClaudeStatusSnapshot> m_context;
    /// The snapshots read, by file name.
    std::map<std::string, ClaudeStatusSnapshot> m_snapshots;
    std::unique_ptr<FolderTreeWatch> m_snapshotWatch;
    bool m_snapshotsListed = false;
    ClaudeTokenTotals m_today;
    ClaudeUsageTally m_tally;
    TranscriptFollower<Records> m_transcripts;
};

} // namespace brimlet
