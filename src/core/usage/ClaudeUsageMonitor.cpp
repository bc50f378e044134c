#include "core/usage/ClaudeUsageMonitor.h"

#include <algorithm>
#include <utility>

namespace brimlet {

namespace {

constexpr std::string_view kSnapshotExtension = ".json";

/// The records of a whole-file read, keeping only the last one per message and local day: that
/// is all the tally would keep of them, so memory grows with messages, not with file size.
class RecordBatch
{
public:
    explicit RecordBatch(DayCalendar calendar) : m_calendar(calendar) {}

    void add(std::string_view line)
    {
        auto record = ClaudeUsageRecord::parse(line);
        if (!record) {
            return;
        }
        const auto day = m_calendar.startOfDay(record->at).time_since_epoch().count();
        std::string key = record->key;
        key += '\n';
        key += std::to_string(day);
        m_records.insert_or_assign(std::move(key), std::move(*record));
    }
    void applyTo(ClaudeUsageTally &tally) const
    {
        for (const auto &[key, record] : m_records) {
            tally.add(record);
        }
    }

private:
    DayCalendar m_calendar;
    std::unordered_map<std::string, ClaudeUsageRecord> m_records;
};

} // namespace

struct ClaudeUsageMonitor::FirstRead {
    RecordBatch records;
    std::vector<std::pair<std::string, Position>> positions;
};

ClaudeUsageMonitor::ClaudeUsageMonitor(std::filesystem::path statusDirectory,
    std::filesystem::path projectsDirectory, FileSystem &fileSystem,
    TranscriptFiles &transcriptFiles, Clock &clock, Scheduler &scheduler, DayCalendar calendar,
    LiveSessionIds liveSessionIds)
    : m_statusDirectory(std::move(statusDirectory)),
      m_projectsDirectory(std::move(projectsDirectory)), m_fileSystem(fileSystem),
      m_transcriptFiles(transcriptFiles), m_clock(clock), m_scheduler(scheduler),
      m_calendar(calendar), m_liveSessionIds(std::move(liveSessionIds)),
      m_tally(clock.now(), calendar)
{
}

void ClaudeUsageMonitor::refresh()
{
    bool changed = readSnapshots();
    if (m_loaded) {
        const Date now = m_clock.now();
        m_tally.roll(now);
        const auto files = m_listing.transcripts(
            m_transcriptFiles, m_projectsDirectory, m_calendar.startOfDay(now), now);
        for (const auto &file : files) {
            const std::string key = file.path.string();
            if (const auto known = m_offsets.find(key); known != m_offsets.end()) {
                if (file.isUnchangedSince(known->second)) {
                    continue; // nothing new: spare the open
                }
                known->second = TranscriptReader::readLines(m_transcriptFiles, file.path,
                    known->second, TranscriptReader::defaultMarkers(),
                    [this](std::string_view line) { m_tally.add(line); });
            } else if (!m_pending.contains(key)) {
                startFirstRead(file.path);
            }
        }
        changed = publishToday() || changed;
    }
    if (changed) {
        onChange();
    }
}

void ClaudeUsageMonitor::loadToday(std::function<void()> done)
{
    if (done) {
        if (m_loaded) {
            m_notices.push_back(m_scheduler.after(Seconds(0), std::move(done)));
        } else {
            m_loadWaiters.push_back(std::move(done));
        }
    }
    if (m_loaded || m_loadTask.isActive()) {
        return;
    }
    const auto files = TranscriptReader::transcripts(
        m_transcriptFiles, m_projectsDirectory, m_calendar.startOfDay(m_clock.now()));
    std::vector<std::filesystem::path> paths;
    for (const auto &file : files) {
        paths.push_back(file.path);
    }
    m_loadTask = m_scheduler.background(
        [&transcriptFiles = m_transcriptFiles, calendar = m_calendar, paths = std::move(paths)] {
            FirstRead result{RecordBatch(calendar), {}};
            for (const auto &path : paths) {
                auto position = TranscriptReader::readLines(transcriptFiles, path, std::nullopt,
                    TranscriptReader::defaultMarkers(),
                    [&](std::string_view line) { result.records.add(line); });
                result.positions.emplace_back(path.string(), position);
            }
            return result;
        },
        [this](FirstRead result) {
            for (auto &[key, position] : result.positions) {
                m_offsets.insert_or_assign(key, position);
            }
            // Rolled first, so lines written after a midnight the read ran across count for
            // the new day instead of being dropped.
            m_tally.roll(m_clock.now());
            result.records.applyTo(m_tally);
            m_loaded = true;
            const bool changed = publishToday();
            auto waiters = std::exchange(m_loadWaiters, {});
            for (auto &waiter : waiters) {
                waiter();
            }
            if (changed) {
                onChange();
            }
        });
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

void ClaudeUsageMonitor::startFirstRead(const std::filesystem::path &file)
{
    std::string key = file.string();
    m_pending[key] = m_scheduler.background(
        [&transcriptFiles = m_transcriptFiles, calendar = m_calendar, file] {
            FirstRead result{RecordBatch(calendar), {}};
            auto position = TranscriptReader::readLines(transcriptFiles, file, std::nullopt,
                TranscriptReader::defaultMarkers(),
                [&](std::string_view line) { result.records.add(line); });
            result.positions.emplace_back(file.string(), position);
            return result;
        },
        [this](FirstRead result) { applyFirstRead(std::move(result)); });
}

void ClaudeUsageMonitor::applyFirstRead(FirstRead result)
{
    m_tally.roll(m_clock.now());
    result.records.applyTo(m_tally);
    for (auto &[key, position] : result.positions) {
        // A position stored meanwhile is newer than this read.
        m_offsets.try_emplace(key, position);
        m_pending.erase(key);
    }
    if (publishToday()) {
        onChange();
    }
}

bool ClaudeUsageMonitor::publishToday()
{
    const auto totals = m_tally.totals();
    if (totals == m_today) {
        return false;
    }
    m_today = totals;
    return true;
}

} // namespace brimlet
