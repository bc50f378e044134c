#pragma once

#include "core/Clock.h"
#include "core/usage/ClaudeLimit.h"
#include "core/usage/ClaudeTokenTotals.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brimlet {

/// Codex CLI's plan limits as one token-count event reported them.
struct CodexLimits {
    std::optional<ClaudeLimit> fiveHour;
    std::optional<ClaudeLimit> week;
    Date receivedAt;

    friend bool operator==(const CodexLimits &, const CodexLimits &) = default;
};

/// How much of the model's context window the last turn's input took.
struct CodexContext {
    /// 0 to 100.
    double percent = 0;
    /// Tokens, at least 1.
    std::int64_t window = 1;
    Date receivedAt;

    friend bool operator==(const CodexContext &, const CodexContext &) = default;
};

/// The tokens of one model response.
struct CodexTokens {
    /// The response id, or the turn id when the record has none.
    std::string key;
    ClaudeTokenTotals totals;
    Date at;

    friend bool operator==(const CodexTokens &, const CodexTokens &) = default;
};

/// One reading taken from a Codex CLI transcript line.
struct CodexUsageLine {
    std::variant<CodexLimits, CodexContext, CodexTokens> reading;

    /// A token-count event gives limits, context, both (limits first) or nothing; a token usage
    /// record gives one tokens reading or nothing; anything else gives nothing.
    static std::vector<CodexUsageLine> parse(std::string_view line);

    friend bool operator==(const CodexUsageLine &, const CodexUsageLine &) = default;
};

} // namespace brimlet
