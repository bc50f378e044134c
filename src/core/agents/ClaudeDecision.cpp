#include "core/agents/ClaudeDecision.h"

namespace brimlet {

std::string_view rawValue(ClaudeDecision decision)
{
    switch (decision) {
    case ClaudeDecision::Allow:
        return "allow";
    case ClaudeDecision::Deny:
        return "deny";
    case ClaudeDecision::Pass:
        return "pass";
    }
    return "pass";
}

std::optional<ClaudeDecision> claudeDecisionFromRawValue(std::string_view text)
{
    for (const auto decision :
        {ClaudeDecision::Allow, ClaudeDecision::Deny, ClaudeDecision::Pass}) {
        if (text == rawValue(decision)) {
            return decision;
        }
    }
    return std::nullopt;
}

} // namespace brimlet
