/*
 * Picks the glyph an agent's spinner shows at a given moment without keeping any state. frameIndex
 * counts whole periods since the reference date in integer milliseconds and wraps the count into
 * the agent's frame array. frame looks that index up in the same array that framesOf measured, and
 * period and font give fixed values for each agent.
 */
#include "core/agents/AgentSpinner.h"

#include <cmath>

namespace brimlet {
namespace {

// 1 January 2001, 00:00 UTC, in seconds since 1970.
constexpr std::chrono::seconds kReferenceDate{978307200};

// Must give the size of the same array frame() indexes for the agent, or frameIndex could return
// an index past its end.
std::size_t framesOf(AgentKind agent)
{
    switch (agent) {
    case AgentKind::Claude:
        return AgentSpinner::kClaudeFrames.size();
    case AgentKind::Codex:
        return AgentSpinner::kCodexFrames.size();
    }
    // An agent value outside the enum falls back to Claude's count, which matches the Claude
    // frames frame() falls back to.
    return AgentSpinner::kClaudeFrames.size();
}

} // namespace

Seconds AgentSpinner::period(AgentKind agent)
{
    switch (agent) {
    case AgentKind::Claude:
        return Seconds(0.12);
    case AgentKind::Codex:
        return Seconds(0.1);
    }
    return Seconds(0.12);
}

std::size_t AgentSpinner::frameIndex(AgentKind agent, Date time)
{
    const Seconds sinceReference = time - Date(kReferenceDate);
    // Divided in milliseconds, so that 0.36 s is three Claude frames and not 2.9999.
    const auto milliseconds = std::llround(sinceReference.count() * 1000);
    const auto periodMilliseconds = std::llround(period(agent).count() * 1000);
    // Truncated toward zero, as counting from the reference date does on either side of it.
    const long long step = milliseconds / periodMilliseconds;
    const auto count = static_cast<long long>(framesOf(agent));
    // The double modulo keeps negative steps in range: 0.36 s after the reference gives step 360 /
    // 120 = 3 and index 3, while 0.25 s before it gives step -250 / 120 = -2 and index ((-2 % 12)
    // + 12) % 12 = 10.
    return static_cast<std::size_t>(((step % count) + count) % count);
}

std::string_view AgentSpinner::frame(AgentKind agent, Date time)
{
    const std::size_t index = frameIndex(agent, time);
    switch (agent) {
    case AgentKind::Claude:
        return kClaudeFrames[index];
    case AgentKind::Codex:
        return kCodexFrames[index];
    }
    return kClaudeFrames[index];
}

FontSpec AgentSpinner::font(AgentKind agent)
{
    switch (agent) {
    case AgentKind::Claude:
        return {{}, 14, FontWeight::Semibold, false};
    case AgentKind::Codex:
        return {{}, 20, FontWeight::Semibold, false};
    }
    return {{}, 14, FontWeight::Semibold, false};
}

} // namespace brimlet
