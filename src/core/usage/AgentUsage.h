#pragma once

#include "core/Clock.h"
#include "core/agents/AgentKind.h"
#include "core/usage/ClaudeLimit.h"
#include "core/usage/ClaudeStatusSnapshot.h"
#include "core/usage/ClaudeTokenTotals.h"
#include "core/usage/CodexUsageLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brimlet {

/// One agent's usage readings as the usage widget shows them, rebuilt at every look.
struct AgentUsage {
    /// Readings older than this look stale; the monitors use the same bound.
    static constexpr std::chrono::seconds kStaleAfter{900};

    AgentKind agent = AgentKind::Claude;
    std::optional<ClaudeLimit> fiveHour;
    std::optional<ClaudeLimit> week;
    /// False when the agent says no plan limits apply.
    bool limitsAvailable = true;
    std::optional<Date> limitsAt;
    bool limitsStale = false;
    std::optional<double> contextPercent;
    /// "Opus 4 · of 200K"; empty when nothing is known about the context window.
    std::string contextDetail;
    std::optional<Date> contextAt;
    bool contextStale = false;
    /// Today's tokens of every kind.
    std::int64_t today = 0;

    /// The later of the limits' and the context's times; token counts do not count.
    std::optional<Date> lastActivity() const;

    /// \p now is the monitor's clock reading the staleness is judged by.
    static AgentUsage claude(const std::optional<ClaudeStatusSnapshot> &limits,
        const std::optional<ClaudeStatusSnapshot> &context, const ClaudeTokenTotals &today,
        Date now);
    static AgentUsage codex(const std::optional<CodexLimits> &limits,
        const std::optional<CodexContext> &context, const ClaudeTokenTotals &today, Date now);

    friend bool operator==(const AgentUsage &, const AgentUsage &) = default;
};

/// Which agents' usage to show.
struct AgentUsageChoice {
    /// The agents with an activity date, newest first; on equal dates Claude comes first.
    static std::vector<AgentKind> pick(std::optional<Date> claude, std::optional<Date> codex);
};

} // namespace brimlet
