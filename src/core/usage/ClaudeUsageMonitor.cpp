/*
 * Keeps Claude Code's usage figures current from two sources. One is the per-session status-line
 * files, read again on each refresh(). The other is the transcripts, which the TranscriptFollower
 * reads in the background after loadToday() and follows incrementally afterwards. Both paths end
 * by comparing the new state with the last published values, and onChange fires only when
 * limits(), context() or today() actually differ. Records holds each batch before it reaches the
 * tally, and apply() rolls the tally to the current day before counting a batch.
 */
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
      m_calendar(calendar), m_liveSessionIds(std::move(liveSessionIds)), m_watcher(watcher),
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
        // apply() is called first, so its batch is counted even when the snapshots already
        // changed.
        changed = apply(m_transcripts.refresh()) || changed;
    }
    if (changed) {
        onChange();
    }
}

void ClaudeUsageMonitor::readSnapshot(const std::string &name)
{
    // Other files in the status folder are ignored.
    if (!name.ends_with(kSnapshotExtension)) {
        return;
    }
    const auto path = m_statusDirectory / name;
    // The file's modification time becomes the snapshot's receivedAt, so staleness follows the
    // last write. A file that vanished or can't be read or parsed gets no entry.
    const auto modified = m_fileSystem.modificationTime(path);
    if (!modified) {
        return;
    }
    const auto bytes = m_fileSystem.read(path);
    if (!bytes) {
        return;
    }
    if (auto snapshot = ClaudeStatusSnapshot::parse(*bytes, *modified)) {
        m_snapshots.insert_or_assign(name, std::move(*snapshot));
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
    // Only the files the watch names are read again; without a watch, or when it cannot tell,
    // all of them are.
    if (m_watcher && !m_snapshotWatch) {
        // The watch is made on first use; it stays empty when there is no watcher.
        m_snapshotWatch = m_watcher->watch(m_statusDirectory, 1);
    }
    // Without a watch, every call is a full rescan.
    auto changes = m_snapshotWatch ? m_snapshotWatch->take() : FolderTreeChanges{true, {}};
    if (changes.rescan || !m_snapshotsListed) {
        m_snapshotsListed = true;
        m_snapshots.clear();
        for (const auto &name : m_fileSystem.list(m_statusDirectory)) {
            readSnapshot(name);
        }
    } else {
        for (const auto &path : changes.files) {
            const auto name = path.filename().string();
            // Erased before reading again, so a changed file that is gone or no longer parses
            // drops its old snapshot.
            m_snapshots.erase(name);
            readSnapshot(name);
        }
    }

    const auto live = m_liveSessionIds ? m_liveSessionIds() : std::nullopt;
    const Date now = m_clock.now();
    std::vector<ClaudeStatusSnapshot> retained;
    for (auto entry = m_snapshots.begin(); entry != m_snapshots.end();) {
        const auto &snapshot = entry->second;
        // A snapshot stays while live sessions can't be told, while its session is live, or within
        // 300 seconds of its last write. A snapshot last written 400 seconds ago by an ended
        // session loses its entry and its file.
        if (!live || live->contains(snapshot.sessionId)
            || now - snapshot.receivedAt <= kEndedSessionGrace) {
            retained.push_back(snapshot);
            ++entry;
        } else {
            m_fileSystem.remove(m_statusDirectory / entry->first);
            entry = m_snapshots.erase(entry);
        }
    }
    // Newest first, and stable, so equal times keep the map's file-name order.
    std::stable_sort(retained.begin(), retained.end(),
        [](const auto &a, const auto &b) { return a.receivedAt > b.receivedAt; });

    std::optional<ClaudeStatusSnapshot> context;
    if (!retained.empty()) {
        context = retained.front();
    }
    std::optional<ClaudeStatusSnapshot> limits;
    const auto withLimits =
        std::find_if(retained.begin(), retained.end(), [](const auto &snapshot) {
            // A snapshot saying no limits apply counts too, so an older limit is not shown over
            // it.
            return snapshot.fiveHour || snapshot.week || !snapshot.limitsAvailable;
        });
    if (withLimits != retained.end()) {
        limits = *withLimits;
    }
    bool changed = false;
    // Compared by value including receivedAt, so rewriting a file with the same content still
    // counts as a change.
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
    // Equal totals mean the batch added nothing that counts, so no change is reported.
    if (totals == m_today) {
        return false;
    }
    m_today = totals;
    return true;
}

} // namespace brimlet
