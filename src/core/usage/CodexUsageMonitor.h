#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/Signal.h"
#include "core/usage/ClaudeTokenTotals.h"
#include "core/usage/CodexUsageLine.h"
#include "core/usage/CodexUsageTally.h"
#include "core/usage/DayCalendar.h"
#include "core/usage/FolderTreeWatcher.h"
#include "core/usage/LatestPerKey.h"
#include "core/usage/TranscriptFiles.h"
#include "core/usage/TranscriptFollower.h"
#include "core/usage/TranscriptReader.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brimlet {

/// Codex CLI's usage figures from its transcripts: the newest plan limits, the newest context
/// reading and today's token totals.
///
/// It has no timer or watcher: its owner calls refresh() from each of its own refreshes and, once
/// when it starts, loadToday(). refresh() does nothing until that first read has been applied.
/// Main thread only.
class CodexUsageMonitor
{
public:
    using Position = TranscriptPosition;

    static constexpr std::chrono::seconds kStaleAfter{900};

    /// The quoted words that mark the two line kinds that carry usage.
    static const TranscriptReader::Markers &markers();

    /// \p sessionsDirectory is the root of Codex CLI's transcripts. The ports must outlive the
    /// monitor, and \p transcriptFiles also any read the monitor started in the background.
    /// Without \p watcher every refresh lists the transcript folders again.
    CodexUsageMonitor(std::filesystem::path sessionsDirectory, TranscriptFiles &transcriptFiles,
        Clock &clock, Scheduler &scheduler, DayCalendar calendar,
        FolderTreeWatcher *watcher = nullptr);
    CodexUsageMonitor(const CodexUsageMonitor &) = delete;
    CodexUsageMonitor &operator=(const CodexUsageMonitor &) = delete;

    /// Reads what the known transcripts gained and starts first reads of new ones; nothing
    /// before loadToday() has completed.
    void refresh();
    /// Reads today's transcripts whole in the background, then applies them and marks the
    /// monitor loaded. \p done runs on the main thread afterwards (later on every path, also when a
    /// load was already done or under way); it is dropped if the monitor goes away first.
    void loadToday(std::function<void()> done = {});
    bool isLoaded() const { return m_transcripts.isLoaded(); }

    /// True when \p receivedAt lies more than kStaleAfter in the past.
    bool isStale(Date receivedAt) const;

    const std::optional<CodexLimits> &limits() const { return m_limits; }
    const std::optional<CodexContext> &context() const { return m_context; }
    const ClaudeTokenTotals &today() const { return m_today; }

    /// After limits(), context() or today() changed.
    Signal<> onChange;

    /// Readings gathered from many lines, reduced to what applying them in order would leave.
    class Batch
    {
    public:
        explicit Batch(DayCalendar calendar) : m_tokens(calendar) {}
        void add(std::string_view line);
        void add(const CodexUsageLine &line);

        std::optional<CodexLimits> limits;
        std::optional<CodexContext> context;
        std::vector<CodexTokens> tokens() const;

    private:
        // The tally keeps only the last record of a response on its day; so does the batch.
        LatestPerDay<CodexTokens> m_tokens;
    };

private:
    /// Rolls the day, then applies \p batch; true when a published value changed.
    bool apply(const Batch &batch);

    Clock &m_clock;

    std::optional<CodexLimits> m_limits;
    std::optional<CodexContext> m_context;
    ClaudeTokenTotals m_today;
    CodexUsageTally m_tally;
    TranscriptFollower<Batch> m_transcripts;
};

} // namespace brimlet
