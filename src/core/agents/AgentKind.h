#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace brimlet {

/// The two coding agents whose sessions and requests the island shows.
enum class AgentKind { Claude, Codex };

inline constexpr std::array<AgentKind, 2> kAllAgentKinds{AgentKind::Claude, AgentKind::Codex};

/// The stored form: "claude" or "codex".
constexpr std::string_view rawValue(AgentKind kind)
{
    switch (kind) {
    case AgentKind::Claude:
        return "claude";
    case AgentKind::Codex:
        return "codex";
    }
    return "claude";
}

/// Nothing for any text but the two raw values.
constexpr std::optional<AgentKind> agentKindFromRawValue(std::string_view text)
{
    for (const AgentKind kind : kAllAgentKinds) {
        if (rawValue(kind) == text) {
            return kind;
        }
    }
    return std::nullopt;
}

/// The name shown to people: "Claude" or "Codex".
constexpr std::string_view displayName(AgentKind kind)
{
    switch (kind) {
    case AgentKind::Claude:
        return "Claude";
    case AgentKind::Codex:
        return "Codex";
    }
    return "Claude";
}

/// The agent's small typographic mark.
constexpr std::string_view mark(AgentKind kind)
{
    switch (kind) {
    case AgentKind::Claude:
        return "\u273B";
    case AgentKind::Codex:
        return ">_";
    }
    return "\u273B";
}

} // namespace brimlet
