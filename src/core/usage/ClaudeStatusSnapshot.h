#pragma once

#include "core/Clock.h"
#include "core/usage/ClaudeLimit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// What one saved Claude Code status line says: model, context window and plan limits.
struct ClaudeStatusSnapshot {
    std::string sessionId;
    std::optional<std::string> model;
    /// Share of the context window in use, 0 to 100.
    std::optional<double> contextPercent;
    /// Size of the context window in whole tokens, at least 1.
    std::optional<std::int64_t> contextSize;
    /// False when the status line says no rate limits apply.
    bool limitsAvailable = true;
    std::optional<ClaudeLimit> fiveHour;
    std::optional<ClaudeLimit> week;
    /// When the status line was saved; two saves of the same line are different snapshots.
    Date receivedAt;

    /// Nothing unless \p bytes hold a JSON object with a non-empty text "session_id"; any other
    /// unusable value only leaves its field empty.
    static std::optional<ClaudeStatusSnapshot> parse(std::string_view bytes, Date receivedAt);

    friend bool operator==(const ClaudeStatusSnapshot &, const ClaudeStatusSnapshot &) = default;
};

} // namespace brimlet
