/*
 * Builds what the usage widget shows from the Claude and Codex readings. make() totals today's
 * tokens, then asks AgentUsageChoice::pick which agents to show and treats the first one returned
 * as the newest. It then chooses one of three bodies: a message when none is shown, one line per
 * agent when the widget is wide and two are shown, and otherwise three rows for the first agent.
 * limitMeter() and contextMeter() turn readings into meters through the public helpers
 * percentText(), limitDetail() and contextDetail().
 */
#include "core/usage/UsageWidgetFace.h"

#include "core/usage/ClaudeUsageText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace brimlet {
namespace {

constexpr std::chrono::seconds kOneDay{86400};

bool hasPercent(const std::optional<ClaudeLimit> &limit)
{
    // A NaN or infinite percent counts as no reading.
    return limit && std::isfinite(limit->percent);
}

double fraction(const std::optional<ClaudeLimit> &limit)
{
    // For example, 42 percent gives a fraction of 0.42.
    return hasPercent(limit) ? limit->percent / 100 : 0;
}

std::optional<ClaudeLimit> contextLimit(const AgentUsage &usage)
{
    if (!usage.contextPercent) {
        return std::nullopt;
    }
    // The context percent is wrapped as a limit with no reset time, so the same percent helpers
    // serve both kinds of meter.
    return ClaudeLimit{*usage.contextPercent, std::nullopt};
}

/// Both days' totals, held at the top of the range rather than wrapping.
std::int64_t sum(std::int64_t left, std::int64_t right)
{
    std::int64_t total = 0;
    // When the addition overflows, both operands have the same sign, so the sign of left tells
    // which end of the range to return; for example, max + 1 gives max.
    if (__builtin_add_overflow(left, right, &total)) {
        return left > 0 ? std::numeric_limits<std::int64_t>::max()
                        : std::numeric_limits<std::int64_t>::min();
    }
    return total;
}

UsageMeter limitMeter(std::string label, const std::optional<ClaudeLimit> &shownLimit,
    const AgentUsage &usage, Date now)
{
    // Without plan limits the shown limit is discarded, so the meter reads 0 with a dash, and its
    // detail becomes NoPlanLimits.
    const std::optional<ClaudeLimit> limit =
        usage.limitsAvailable ? shownLimit : std::optional<ClaudeLimit>();
    UsageMeter meter;
    meter.label = std::move(label);
    meter.fraction = fraction(limit);
    meter.percentText = UsageWidgetFace::percentText(limit);
    meter.detail = usage.limitsAvailable
        ? UsageWidgetFace::limitDetail(limit, usage.limitsStale, usage.limitsAt, now)
        : UsageDetail{UsageDetail::Kind::NoPlanLimits, {}, {}};
    meter.dimmed = usage.limitsStale;
    return meter;
}

UsageMeter contextMeter(const AgentUsage &usage)
{
    const auto limit = contextLimit(usage);
    UsageMeter meter;
    meter.label = "CTX";
    meter.fraction = fraction(limit);
    meter.percentText = UsageWidgetFace::percentText(limit);
    meter.detail = UsageWidgetFace::contextDetail(usage);
    meter.dimmed = usage.contextStale;
    return meter;
}

} // namespace

std::string UsageWidgetFace::percentText(const std::optional<ClaudeLimit> &limit)
{
    if (!hasPercent(limit)) {
        return "\u2014";
    }
    // Readings come from files anyone can write; keep the conversion defined for absurd values.
    const double rounded = std::round(std::clamp(limit->percent, -1e9, 1e9));
    return std::to_string(static_cast<long long>(rounded)) + "%";
}

UsageDetail UsageWidgetFace::limitDetail(
    const std::optional<ClaudeLimit> &limit, bool stale, std::optional<Date> at, Date now)
{
    // A stale reading with a known time shows "as of" before anything else is considered. A stale
    // reading without a time is treated like a fresh one.
    if (stale && at) {
        return {UsageDetail::Kind::AsOf, *at, {}};
    }
    if (!limit) {
        return {UsageDetail::Kind::Dash, {}, {}};
    }
    if (!limit->resetsAt) {
        // A limit with no reset time gets an empty detail.
        return {};
    }
    const Date resetsAt = *limit->resetsAt;
    // For example, a reset 23 hours ahead shows its time, and one exactly 24 hours ahead shows its
    // weekday. A reset already past gives a negative gap, so it also shows its time.
    if (resetsAt - now < kOneDay) {
        return {UsageDetail::Kind::ResetsAtTime, resetsAt, {}};
    }
    return {UsageDetail::Kind::ResetsOnWeekday, resetsAt, {}};
}

UsageDetail UsageWidgetFace::contextDetail(const AgentUsage &usage)
{
    // Without a context time the detail is a dash, even if a percent is present.
    if (!usage.contextAt) {
        return {UsageDetail::Kind::Dash, {}, {}};
    }
    if (usage.contextStale) {
        return {UsageDetail::Kind::AsOf, *usage.contextAt, {}};
    }
    if (usage.contextDetail.empty()) {
        return {};
    }
    return {UsageDetail::Kind::Text, {}, usage.contextDetail};
}

UsageWidgetFace UsageWidgetFace::make(WidgetSize size, const AgentUsage &claude,
    const AgentUsage &codex, bool anyHooksInstalled, Date now)
{
    const bool wide = size == WidgetSize::Wide;
    UsageWidgetFace face;
    // Today's total covers both agents, whichever ones are shown.
    face.todayTokens = ClaudeUsageText::tokens(sum(claude.today, codex.today));

    const auto shown = AgentUsageChoice::pick(claude.lastActivity(), codex.lastActivity());
    if (shown.empty()) {
        face.body = Body::Empty;
        // When no agent is shown, the message depends on whether any hooks are installed.
        face.message = anyHooksInstalled ? "No data yet" : "Install in Settings";
        return face;
    }
    const AgentUsage &newest = shown.front() == AgentKind::Claude ? claude : codex;
    // With one agent shown, the header is marked only when that agent is Codex. With two agents
    // shown, it is marked only when the widget is narrow, where just the first agent's rows
    // appear.
    if (shown.size() == 1 ? newest.agent == AgentKind::Codex : !wide) {
        face.headerMark = newest.agent;
    }
    if (shown.size() == 2 && wide) {
        face.body = Body::Both;
        for (const AgentKind agent : shown) {
            const AgentUsage &usage = agent == AgentKind::Claude ? claude : codex;
            UsageAgentLine line;
            line.agent = agent;
            line.fiveHour = limitMeter("5H", usage.fiveHour, usage, now);
            line.week = limitMeter("WK", usage.week, usage, now);
            // The whole line dims, not each of its meters again.
            line.dimmed = usage.limitsStale;
            line.fiveHour.dimmed = false;
            line.week.dimmed = false;
            face.lines.push_back(std::move(line));
        }
        // In the two-agent body only the first agent's context gets a row.
        face.rows.push_back(contextMeter(newest));
        return face;
    }
    face.body = Body::Rows;
    face.rows.push_back(limitMeter("5H", newest.fiveHour, newest, now));
    // The week label is spelled out only when the widget is wide.
    face.rows.push_back(limitMeter(wide ? "WEEK" : "WK", newest.week, newest, now));
    face.rows.push_back(contextMeter(newest));
    return face;
}

} // namespace brimlet
