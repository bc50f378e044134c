#pragma once

#include "core/Clock.h"
#include "core/agents/AgentKind.h"
#include "core/agents/ProcessTable.h"

#include <optional>
#include <string>

namespace brimlet {

/// What an agent session is doing, as shown. The order of the kinds is their precedence when
/// sessions are listed.
struct ClaudeSessionStatus {
    enum class Kind { NeedsApproval, Finished, Working, Idle };

    Kind kind = Kind::Idle;
    /// What the session asks for; empty unless it needs approval.
    std::string message;
    /// Since when it needs approval or works, or when it finished; unused while idle.
    Date time{};

    static ClaudeSessionStatus needsApproval(std::string message, Date since)
    {
        return {Kind::NeedsApproval, std::move(message), since};
    }
    static ClaudeSessionStatus finished(Date at) { return {Kind::Finished, {}, at}; }
    static ClaudeSessionStatus working(Date since) { return {Kind::Working, {}, since}; }
    static ClaudeSessionStatus idle() { return {}; }

    friend bool operator==(const ClaudeSessionStatus &, const ClaudeSessionStatus &) = default;
};

/// One agent session as the rest of the program sees it, for either agent.
struct ClaudeSessionSummary {
    std::string id;
    std::string name;
    ProcessId pid = 0;
    ClaudeSessionStatus status;
    /// The label of the tool in use, if any.
    std::optional<std::string> activity;
    AgentKind agent = AgentKind::Claude;
    /// Whether pid is only the likeliest of several processes that could be the session's
    /// client: good enough to bring forward on Jump, never to hand a request back to.
    bool pidIsGuess = false;

    friend bool operator==(const ClaudeSessionSummary &, const ClaudeSessionSummary &) = default;
};

} // namespace brimlet
