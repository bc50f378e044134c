#pragma once

#include "core/Clock.h"
#include "core/agents/ProcessTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// One hook event of Codex CLI, as its event script spooled it.
struct CodexHookEvent {
    enum class Kind {
        /// A tool is about to run; the label is its activity text.
        ToolStart,
        Start,
        Prompt,
        ToolDone,
        Stop,
        Interrupt,
        End,
        Ignored,
    };

    /// Only ASCII letters, digits and "-", so it is safe in file names.
    std::string sessionId;
    Date time{};
    /// The client that sent it, from the spool file's name.
    std::optional<ProcessId> pid;
    /// The client's working folder, or empty.
    std::string cwd;
    Kind kind = Kind::Ignored;
    /// The activity label of ToolStart; empty otherwise.
    std::string label;

    /// Nothing unless \p payload is a JSON object with a plain, non-empty "session_id" and a
    /// text "hook_event_name".
    static std::optional<CodexHookEvent> parse(
        std::string_view payload, Date time, std::optional<ProcessId> pid);
    /// True when every character is an ASCII letter, digit or "-" (the empty text passes).
    static bool isPlainId(std::string_view text);

    friend bool operator==(const CodexHookEvent &, const CodexHookEvent &) = default;
};

} // namespace brimlet
