#pragma once

#include <optional>
#include <string_view>

namespace brimlet {

/// The answer to one permission request, for both agents. The permission scripts print the
/// agent's allow or deny decision; for pass they print nothing and the agent asks in its terminal.
enum class ClaudeDecision {
    Allow,
    Deny,
    Pass,
};

/// "allow", "deny" or "pass": the exact content of an answer file.
std::string_view rawValue(ClaudeDecision decision);
/// Only the exact lower-case raw values give a decision.
std::optional<ClaudeDecision> claudeDecisionFromRawValue(std::string_view text);

} // namespace brimlet
