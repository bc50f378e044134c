/*
 * Publishes Codex CLI's newest limits, newest context reading and today's token totals.
 * TranscriptFollower feeds transcript lines into a Batch, which keeps only the newest limits and
 * context and the last token record per response and day. apply() rolls the tally's day and merges
 * a batch into the held values; onChange fires only when one of them differs. Both the follower's
 * background reads, through the constructor's callback, and refresh() go through apply().
 */
#include "core/usage/CodexUsageMonitor.h"

#include <utility>

namespace brimlet {

namespace {

/// Later readings win ties, as when lines are applied one after another.
template <typename Reading> void keepNewer(std::optional<Reading> &held, const Reading &reading)
{
    // An empty slot takes any reading; a held one is replaced only by one received no earlier.
    if (!held || reading.receivedAt >= held->receivedAt) {
        held = reading;
    }
}

} // namespace

const TranscriptReader::Markers &CodexUsageMonitor::markers()
{
    static const TranscriptReader::Markers markers{"\"token_count\"", "\"token_usage_record\""};
    return markers;
}

void CodexUsageMonitor::Batch::add(std::string_view line)
{
    // A token_count line can give limits and context together; each is folded in the order parse()
    // returned them.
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
        // Token readings are kept per response and local day, so a later record of the same
        // response replaces the earlier one.
        m_tokens.add(*reading);
    }
}

std::vector<CodexTokens> CodexUsageMonitor::Batch::tokens() const
{
    std::vector<CodexTokens> result;
    m_tokens.forEach([&](const CodexTokens &tokens) { result.push_back(tokens); });
    return result;
}

// m_tally is declared before m_transcripts, so it is built before the follower that holds the
// callback calling apply().
CodexUsageMonitor::CodexUsageMonitor(std::filesystem::path sessionsDirectory,
    TranscriptFiles &transcriptFiles, Clock &clock, Scheduler &scheduler, DayCalendar calendar,
    FolderTreeWatcher *watcher)
    : m_clock(clock), m_tally(clock.now(), calendar),
      m_transcripts(std::move(sessionsDirectory), markers(), transcriptFiles, watcher, clock,
          scheduler, calendar, [this](Batch &batch) {
              if (apply(batch)) {
                  onChange();
              }
          })
{
}

void CodexUsageMonitor::refresh()
{
    if (!m_transcripts.isLoaded()) {
        return;
    }
    // Applied even when empty: after midnight the roll alone publishes the emptied totals.
    if (apply(m_transcripts.refresh())) {
        onChange();
    }
}

void CodexUsageMonitor::loadToday(std::function<void()> done)
{
    m_transcripts.load(std::move(done));
}

bool CodexUsageMonitor::isStale(Date receivedAt) const
{
    return m_clock.now() - receivedAt > kStaleAfter;
}

bool CodexUsageMonitor::apply(const Batch &batch)
{
    // Rolled first, so lines written after midnight count for the new day instead of being
    // dropped by a tally still counting the old one.
    m_tally.roll(m_clock.now());
    bool changed = false;
    // Working on copies lets the comparisons below tell whether the batch changed anything; a
    // reading older than the held one leaves its copy as it was.
    auto limits = m_limits;
    auto context = m_context;
    if (batch.limits) {
        keepNewer(limits, *batch.limits);
    }
    if (batch.context) {
        keepNewer(context, *batch.context);
    }
    // The tally ignores tokens dated on a day other than the one it counts.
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
    // Totals are compared as a whole, so a batch that only repeats known counts publishes nothing.
    if (const auto totals = m_tally.totals(); totals != m_today) {
        m_today = totals;
        changed = true;
    }
    return changed;
}

} // namespace brimlet
