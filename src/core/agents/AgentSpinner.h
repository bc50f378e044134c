#pragma once

#include "core/Clock.h"
#include "core/TextMeasure.h"
#include "core/agents/AgentKind.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace brimlet {

/// The glyph an agent's working activity spins through. A spinner has no state: the glyph
/// depends only on the time asked about, so every view of it agrees.
class AgentSpinner
{
public:
    AgentSpinner() = delete;

    /// Out and back through six stars, so each end glyph shows for two frames running.
    static constexpr std::array<std::string_view, 12> kClaudeFrames{"\u00B7", "\u2722", "\u2733",
        "\u2736", "\u273B", "\u273D", "\u273D", "\u273B", "\u2736", "\u2733", "\u2722", "\u00B7"};
    static constexpr std::array<std::string_view, 10> kCodexFrames{"\u280B", "\u2819", "\u2839",
        "\u2838", "\u283C", "\u2834", "\u2826", "\u2827", "\u2807", "\u280F"};

    /// How long each frame of \p agent's spinner shows.
    static Seconds period(AgentKind agent);
    /// The frame index at \p time: whole periods since 1 January 2001 (UTC), modulo the count.
    static std::size_t frameIndex(AgentKind agent, Date time);
    static std::string_view frame(AgentKind agent, Date time);
    /// Claude's stars in a 14-point semibold face, Codex's braille in a 20-point one.
    static FontSpec font(AgentKind agent);
};

} // namespace brimlet
