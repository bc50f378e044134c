/*
 * Turns each agent's monitor readings into the AgentUsage values the widget shows, and orders the
 * agents for display. claude() and codex() both go through takeLimits and takeContext. These copy
 * a reading's values and time and mark it stale against the one `now` the caller passed, so limits
 * and context can be stale on their own. pick() then ranks whichever agents have an activity date,
 * newest first.
 */
#include "core/usage/AgentUsage.h"

#include "core/usage/ClaudeUsageMonitor.h"
#include "core/usage/ClaudeUsageText.h"
#include "core/usage/CodexUsageMonitor.h"

#include <algorithm>
#include <utility>

namespace brimlet {
namespace {

// Keeps the widget's staleness bound equal to both monitors', so a reading never looks fresh here
// and stale there.
static_assert(AgentUsage::kStaleAfter == ClaudeUsageMonitor::kStaleAfter
    && AgentUsage::kStaleAfter == CodexUsageMonitor::kStaleAfter);

// The monitors' own rule, judged by the same clock they read.
bool isStale(Date at, Date now)
{
    // Strictly later than the bound: a reading exactly 900 seconds old is still fresh.
    return now - at > AgentUsage::kStaleAfter;
}

/// The plan limits both agents report, in the same shape.
template <typename Limits> void takeLimits(AgentUsage &usage, const Limits &limits, Date now)
{
    usage.fiveHour = limits.fiveHour;
    usage.week = limits.week;
    usage.limitsAt = limits.receivedAt;
    usage.limitsStale = isStale(limits.receivedAt, now);
}

void takeContext(
    AgentUsage &usage, std::optional<double> percent, std::string detail, Date at, Date now)
{
    usage.contextPercent = percent;
    usage.contextDetail = std::move(detail);
    usage.contextAt = at;
    usage.contextStale = isStale(at, now);
}

} // namespace

std::optional<Date> AgentUsage::lastActivity() const
{
    if (limitsAt && contextAt) {
        return std::max(*limitsAt, *contextAt);
    }
    // When only one time is known it stands alone; with neither the result is empty.
    return limitsAt ? limitsAt : contextAt;
}

AgentUsage AgentUsage::claude(const std::optional<ClaudeStatusSnapshot> &limits,
    const std::optional<ClaudeStatusSnapshot> &context, const ClaudeTokenTotals &today, Date now)
{
    AgentUsage usage;
    usage.agent = AgentKind::Claude;
    if (limits) {
        takeLimits(usage, *limits, now);
        // Copied only when there is a limits snapshot; without one the default true stays.
        usage.limitsAvailable = limits->limitsAvailable;
    }
    if (context) {
        // Joins what is known with a middle dot. Model and size give "<model> · of <size>", size
        // alone gives "of <size>", and neither gives an empty detail.
        std::vector<std::string> parts;
        if (context->model) {
            parts.push_back(*context->model);
        }
        if (context->contextSize) {
            parts.push_back("of " + ClaudeUsageText::tokens(*context->contextSize));
        }
        std::string detail;
        for (std::size_t index = 0; index < parts.size(); ++index) {
            detail += (index > 0 ? " \u00B7 " : "") + parts[index];
        }
        takeContext(usage, context->contextPercent, std::move(detail), context->receivedAt, now);
    }
    // The clamped sum of the four counters, so an absurd count cannot overflow here.
    usage.today = today.total();
    return usage;
}

AgentUsage AgentUsage::codex(const std::optional<CodexLimits> &limits,
    const std::optional<CodexContext> &context, const ClaudeTokenTotals &today, Date now)
{
    AgentUsage usage;
    usage.agent = AgentKind::Codex;
    if (limits) {
        takeLimits(usage, *limits, now);
    }
    if (context) {
        // The Codex context always has a window, so the detail is only its size; limitsAvailable
        // keeps its default true.
        takeContext(usage, context->percent, "of " + ClaudeUsageText::tokens(context->window),
            context->receivedAt, now);
    }
    usage.today = today.total();
    return usage;
}

std::vector<AgentKind> AgentUsageChoice::pick(std::optional<Date> claude, std::optional<Date> codex)
{
    std::vector<std::pair<AgentKind, Date>> present;
    if (claude) {
        present.emplace_back(AgentKind::Claude, *claude);
    }
    if (codex) {
        present.emplace_back(AgentKind::Codex, *codex);
    }
    // Newest first, and stable, so on equal dates Claude, pushed first, stays ahead. Absent dates
    // never enter the list, so with neither the result is empty.
    std::stable_sort(present.begin(), present.end(),
        [](const auto &left, const auto &right) { return left.second > right.second; });
    std::vector<AgentKind> agents;
    for (const auto &[agent, date] : present) {
        agents.push_back(agent);
    }
    return agents;
}

} // namespace brimlet
