#include "core/usage/AgentUsage.h"

#include "core/usage/ClaudeUsageMonitor.h"
#include "core/usage/ClaudeUsageText.h"
#include "core/usage/CodexUsageMonitor.h"

#include <algorithm>

namespace brimlet {
namespace {

static_assert(AgentUsage::kStaleAfter == ClaudeUsageMonitor::kStaleAfter
    && AgentUsage::kStaleAfter == CodexUsageMonitor::kStaleAfter);

// The monitors' own rule, judged by the same clock they read.
bool isStale(Date at, Date now)
{
    return now - at > AgentUsage::kStaleAfter;
}

} // namespace

std::optional<Date> AgentUsage::lastActivity() const
{
    if (limitsAt && contextAt) {
        return std::max(*limitsAt, *contextAt);
    }
    return limitsAt ? limitsAt : contextAt;
}

AgentUsage AgentUsage::claude(const std::optional<ClaudeStatusSnapshot> &limits,
    const std::optional<ClaudeStatusSnapshot> &context, const ClaudeTokenTotals &today, Date now)
{
    AgentUsage usage;
    usage.agent = AgentKind::Claude;
    if (limits) {
        usage.fiveHour = limits->fiveHour;
        usage.week = limits->week;
        usage.limitsAvailable = limits->limitsAvailable;
        usage.limitsAt = limits->receivedAt;
        usage.limitsStale = isStale(limits->receivedAt, now);
    }
    if (context) {
        usage.contextPercent = context->contextPercent;
        std::vector<std::string> parts;
        if (context->model) {
            parts.push_back(*context->model);
        }
        if (context->contextSize) {
            parts.push_back("of " + ClaudeUsageText::tokens(*context->contextSize));
        }
        for (std::size_t index = 0; index < parts.size(); ++index) {
            usage.contextDetail += (index > 0 ? " \u00B7 " : "") + parts[index];
        }
        usage.contextAt = context->receivedAt;
        usage.contextStale = isStale(context->receivedAt, now);
    }
    usage.today = today.total();
    return usage;
}

AgentUsage AgentUsage::codex(const std::optional<CodexLimits> &limits,
    const std::optional<CodexContext> &context, const ClaudeTokenTotals &today, Date now)
{
    AgentUsage usage;
    usage.agent = AgentKind::Codex;
    if (limits) {
        usage.fiveHour = limits->fiveHour;
        usage.week = limits->week;
        usage.limitsAt = limits->receivedAt;
        usage.limitsStale = isStale(limits->receivedAt, now);
    }
    if (context) {
        usage.contextPercent = context->percent;
        usage.contextDetail = "of " + ClaudeUsageText::tokens(context->window);
        usage.contextAt = context->receivedAt;
        usage.contextStale = isStale(context->receivedAt, now);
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
    std::stable_sort(present.begin(), present.end(),
        [](const auto &left, const auto &right) { return left.second > right.second; });
    std::vector<AgentKind> agents;
    for (const auto &[agent, date] : present) {
        agents.push_back(agent);
    }
    return agents;
}

} // namespace brimlet
