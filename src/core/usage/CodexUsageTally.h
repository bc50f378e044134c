#pragma once

#include "core/Clock.h"
#include "core/usage/ClaudeTokenTotals.h"
#include "core/usage/CodexUsageLine.h"
#include "core/usage/DayCalendar.h"
#include "core/usage/LatestPerKey.h"

namespace brimlet {

/// Today's Codex CLI token totals; the last record seen for a response stands for it.
class CodexUsageTally
{
public:
    CodexUsageTally(Date day, DayCalendar calendar);

    /// Counts a tokens reading of this day; other readings and days change nothing.
    void add(const CodexUsageLine &line);
    void add(const CodexTokens &tokens);
    /// Starts over when \p now lies on another day than the one being counted.
    void roll(Date now);

    ClaudeTokenTotals totals() const { return m_counts.totals(); }
    Date day() const { return m_day; }

private:
    LatestCountsPerKey m_counts;
    Date m_day;
    DayCalendar m_calendar;
};

} // namespace brimlet
