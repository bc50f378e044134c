#pragma once

#include "core/Clock.h"
#include "core/agents/AgentKind.h"
#include "core/agents/ClaudeSessionSummary.h"
#include "core/rack/WidgetLayout.h"

#include <optional>
#include <string>
#include <vector>

namespace brimlet {

/// The colour roles of the sessions widget; the view maps them to the accent and the style.
enum class SessionTone { Urgent, Accent, Secondary, Unlit };

/// One session's row in the sessions widget.
struct SessionsWidgetRow {
    std::string id;
    std::string name;
    /// Only when sessions of both agents could be listed together.
    std::optional<AgentKind> mark;
    std::string label;
    SessionTone labelTone = SessionTone::Secondary;
    SessionTone lampTone = SessionTone::Unlit;
    /// The working session's tool, in the wide size only.
    std::optional<std::string> activity;
    std::string help;

    friend bool operator==(const SessionsWidgetRow &, const SessionsWidgetRow &) = default;
};

/// What the sessions widget draws at one moment: header and one row per session, in order.
struct SessionsWidgetFace {
    /// What the widget is told about the agents' state.
    struct Input {
        std::vector<ClaudeSessionSummary> summaries;
        bool claudeHooksInstalled = false;
        bool codexHooksInstalled = false;
        std::size_t codexSessionCount = 0;
    };

    std::string title;
    /// Empty when there is nothing to note.
    std::string note;
    /// The "no hooks" warning is dimmed; the working count takes the accent.
    SessionTone noteTone = SessionTone::Secondary;
    bool noteDimmed = false;
    std::vector<SessionsWidgetRow> rows;

    static SessionsWidgetFace make(const Input &input, WidgetSize size, Date now);
    /// A working session's lamp is lit for the first half of every second.
    static SessionTone lampTone(const ClaudeSessionStatus &status, Date now);

    friend bool operator==(const SessionsWidgetFace &, const SessionsWidgetFace &) = default;
};

} // namespace brimlet
