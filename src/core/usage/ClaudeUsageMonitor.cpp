#include "core/usage/ClaudeUsageMonitor.h"

#include <algorithm>
#include <utility>

namespace brimlet {

namespace {

constexpr std::string_view kSnapshotExtension = ".json";

} // namespace

void ClaudeUsageMonitor::Records::add(std::string_view line)
{
    if (auto record = ClaudeUsageRecord::parse(line)) {
        m_latest.add(std::move(*record));
    }
}

void ClaudeUsageMonitor::Records::applyTo(ClaudeUsageTally &tally) const
{
    m_latest.forEach([&](const ClaudeUsageRecord &record) { tally.add(record); });
}

ClaudeUsageMonitor::ClaudeUsageMonitor(std::filesystem::path statusDirectory,
    std::filesystem::path projectsDirectory, FileSystem &fileSystem,
    TranscriptFiles &transcriptFiles, Clock &clock, Scheduler &scheduler, DayCalendar calendar,
    LiveSessionIds liveSessionIds, FolderTreeWatcher *watcher)
    : m_statusDirectory(std::move(statusDirectory)),
      m_projectsDirectory(std::move(projectsDirectory)), m_fileSystem(fileSystem), m_clock(clock),
      m_calendar(calendar), m_liveSessionIds(std::move(liveSessionIds)),
      m_tally(clock.now(), calendar),
      m_transcripts(m_projectsDirectory, TranscriptReader::defaultMarkers(), transcriptFiles,
          watcher, clock, scheduler, calendar, [this](Records &records) {
              if (apply(records)) {
                  onChange();
              }
          })
{
}

void ClaudeUsageMonitor::refresh()
{
    bool changed = readSnapshots();
    if (m_transcripts.isLoaded()) {
        changed = apply(m_transcripts.refresh()) || changed;
    }
    if (changed) {
        onChange();
    }
}

void ClaudeUsageMonitor::loadToday(std::function<void()> done)
{
    m_transcripts.load(std::move(done));
}

bool ClaudeUsageMonitor::isStale(const ClaudeStatusSnapshot &snapshot) const
{
    return m_clock.now() - snapshot.receivedAt > kStaleAfter;
}

bool ClaudeUsageMonitor::readSnapshots()
{
    const auto names = m_fileSystem.list(m_statusDirectory);
    const auto live = m_liveSessionIds ? m_liveSessionIds() : std::nullopt;
    const Date now = m_clock.now();
    std::vector<ClaudeStatusSnapshot> retained;
    for (const auto &name : names) {
        if (!name.ends_with(kSnapshotExtension)) {
            continue;
        }
        const auto path = m_statusDirectory / name;
        const auto modified = m_fileSystem.modificationTime(path);
        if (!modified) {
            continue;
        }
        const auto bytes = m_fileSystem.read(path);
        if (!bytes) {
            continue;
        }
        auto snapshot = ClaudeStatusSnapshot::parse(*bytes, *modified);
        if (!snapshot) {
            continue;
        }
        if (!live || live->contains(snapshot->sessionId) || now - *modified <= kEndedSessionGrace) {
            retained.push_back(std::move(*snapshot));
        } else {
            m_fileSystem.remove(path);
        }
    }
    std::stable_sort(retained.begin(), retained.end(),
        [](const auto &a, const auto &b) { return a.receivedAt > b.receivedAt; });

    std::optional<ClaudeStatusSnapshot> context;
    if (!retained.empty()) {
        context = retained.front();
    }
    std::optional<ClaudeStatusSnapshot> limits;
    const auto withLimits =
        std::find_if(retained.begin(), retained.end(), [](const auto &snapshot) {
            return snapshot.fiveHour || snapshot.week || !snapshot.limitsAvailable;
        });
    if (withLimits != retained.end()) {
        limits = *withLimits;
    }
    bool changed = false;
    if (context != m_context) {
        m_context = std::move(context);
        changed = true;
    }
    if (limits != m_limits) {
        m_limits = std::move(limits);
        changed = true;
    }
    return changed;
}

bool ClaudeUsageMonitor::apply(const Records &records)
{
    // Rolled first, so lines written after a midnight a read ran across count for the new day
    // instead of being dropped by a tally still counting the old one.
    m_tally.roll(m_clock.now());
    records.applyTo(m_tally);
    const auto totals = m_tally.totals();
    if (totals == m_today) {
        return false;
    }
    m_today = totals;
    return true;
}

} // namespace brimlet
