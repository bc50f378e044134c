#pragma once

#include "core/Clock.h"
#include "core/usage/ClaudeTokenTotals.h"
#include "core/usage/CodexUsageLine.h"
#include "core/usage/DayCalendar.h"
#include "core/usage/LatestPerKey.h"

namespace brimlet {

/// Today's Codex CLI token totals; the last record seen for a response stands for it.
class CodexUsageTally : public DayTally
{
public:
    using DayTally::DayTally;

    /// Counts a tokens reading of this day; other readings and days change nothing.
    void add(const CodexUsageLine &line);
    void add(const CodexTokens &tokens) { count(tokens.key, tokens.totals, tokens.at); }
};

} // namespace brimlet
