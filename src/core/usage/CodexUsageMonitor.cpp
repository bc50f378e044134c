#include "core/usage/CodexUsageMonitor.h"

#include <utility>

namespace brimlet {

namespace {

/// Later readings win ties, as when lines are applied one after another.
template <typename Reading> void keepNewer(std::optional<Reading> &held, const Reading &reading)
{
    if (!held || reading.receivedAt >= held->receivedAt) {
        held = reading;
    }
}

} // namespace

struct CodexUsageMonitor::FirstRead {
    Batch batch;
    std::vector<std::pair<std::string, Position>> positions;
};

const TranscriptReader::Markers &CodexUsageMonitor::markers()
{
    static const TranscriptReader::Markers markers{"\"token_count\"", "\"token_usage_record\""};
    return markers;
}

void CodexUsageMonitor::Batch::add(std::string_view line)
{
    for (const auto &reading : CodexUsageLine::parse(line)) {
        add(reading);
    }
}

void CodexUsageMonitor::Batch::add(const CodexUsageLine &line)
{
    if (const auto *reading = std::get_if<CodexLimits>(&line.reading)) {
        keepNewer(limits, *reading);
    } else if (const auto *reading = std::get_if<CodexContext>(&line.reading)) {
        keepNewer(context, *reading);
    } else if (const auto *reading = std::get_if<CodexTokens>(&line.reading)) {
        // The tally keeps only the last record of a response on its day; so does the batch, so
        // its memory grows with responses, not with file size.
        std::string key = reading->key;
        key += '\n';
        key += std::to_string(m_calendar.startOfDay(reading->at).time_since_epoch().count());
        m_tokens.insert_or_assign(std::move(key), *reading);
    }
}

std::vector<CodexTokens> CodexUsageMonitor::Batch::tokens() const
{
    std::vector<CodexTokens> result;
    result.reserve(m_tokens.size());
    for (const auto &[key, tokens] : m_tokens) {
        result.push_back(tokens);
    }
    return result;
}

CodexUsageMonitor::CodexUsageMonitor(std::filesystem::path sessionsDirectory,
    TranscriptFiles &transcriptFiles, Clock &clock, Scheduler &scheduler, DayCalendar calendar)
    : m_sessionsDirectory(std::move(sessionsDirectory)), m_transcriptFiles(transcriptFiles),
      m_clock(clock), m_scheduler(scheduler), m_calendar(calendar), m_tally(clock.now(), calendar)
{
}

void CodexUsageMonitor::refresh()
{
    if (!m_loaded) {
        return;
    }
    const Date now = m_clock.now();
    const auto files = m_listing.transcripts(
        m_transcriptFiles, m_sessionsDirectory, m_calendar.startOfDay(now), now);
    Batch batch(m_calendar);
    for (const auto &file : files) {
        const std::string key = file.path.string();
        if (const auto known = m_offsets.find(key); known != m_offsets.end()) {
            if (file.isUnchangedSince(known->second)) {
                continue; // nothing new: spare the open
            }
            known->second = TranscriptReader::readLines(m_transcriptFiles, file.path, known->second,
                markers(), [&](std::string_view line) { batch.add(line); });
        } else if (!m_pending.contains(key)) {
            startFirstRead(file.path);
        }
    }
    // Applied even when empty: after midnight the roll alone publishes the emptied totals.
    if (apply(batch)) {
        onChange();
    }
}

void CodexUsageMonitor::loadToday(std::function<void()> done)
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
        m_transcriptFiles, m_sessionsDirectory, m_calendar.startOfDay(m_clock.now()));
    std::vector<std::filesystem::path> paths;
    for (const auto &file : files) {
        paths.push_back(file.path);
    }
    m_loadTask = m_scheduler.background(
        [&transcriptFiles = m_transcriptFiles, calendar = m_calendar, paths = std::move(paths)] {
            FirstRead result{Batch(calendar), {}};
            for (const auto &path : paths) {
                auto position = TranscriptReader::readLines(transcriptFiles, path, std::nullopt,
                    markers(), [&](std::string_view line) { result.batch.add(line); });
                result.positions.emplace_back(path.string(), position);
            }
            return result;
        },
        [this](FirstRead result) {
            for (auto &[key, position] : result.positions) {
                m_offsets.insert_or_assign(key, position);
            }
            m_loaded = true;
            const bool changed = apply(result.batch);
            auto waiters = std::exchange(m_loadWaiters, {});
            for (auto &waiter : waiters) {
                waiter();
            }
            if (changed) {
                onChange();
            }
        });
}

bool CodexUsageMonitor::isStale(Date receivedAt) const
{
    return m_clock.now() - receivedAt > kStaleAfter;
}

void CodexUsageMonitor::startFirstRead(const std::filesystem::path &file)
{
    m_pending[file.string()] = m_scheduler.background(
        [&transcriptFiles = m_transcriptFiles, calendar = m_calendar, file] {
            FirstRead result{Batch(calendar), {}};
            auto position = TranscriptReader::readLines(transcriptFiles, file, std::nullopt,
                markers(), [&](std::string_view line) { result.batch.add(line); });
            result.positions.emplace_back(file.string(), position);
            return result;
        },
        [this](FirstRead result) {
            for (auto &[key, position] : result.positions) {
                // A position stored meanwhile is newer than this read.
                m_offsets.try_emplace(key, position);
                m_pending.erase(key);
            }
            if (apply(result.batch)) {
                onChange();
            }
        });
}

bool CodexUsageMonitor::apply(const Batch &batch)
{
    // Rolled first, so lines written after midnight count for the new day instead of being
    // dropped by a tally still counting the old one.
    m_tally.roll(m_clock.now());
    bool changed = false;
    auto limits = m_limits;
    auto context = m_context;
    if (batch.limits) {
        keepNewer(limits, *batch.limits);
    }
    if (batch.context) {
        keepNewer(context, *batch.context);
    }
    for (const auto &tokens : batch.tokens()) {
        m_tally.add(tokens);
    }
    if (limits != m_limits) {
        m_limits = std::move(limits);
        changed = true;
    }
    if (context != m_context) {
        m_context = std::move(context);
        changed = true;
    }
    if (const auto totals = m_tally.totals(); totals != m_today) {
        m_today = totals;
        changed = true;
    }
    return changed;
}

} // namespace brimlet
