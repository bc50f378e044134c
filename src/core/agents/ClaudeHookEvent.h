#pragma once

#include "core/Clock.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brimlet {

/// One hook event of Claude Code, as its event script spooled it.
struct ClaudeHookEvent {
    enum class Kind {
        /// A tool is about to run; the detail is its activity label.
        ToolStart,
        /// Claude Code asks the user something; the detail is its message.
        NeedsYou,
        Prompt,
        Stop,
        ToolDone,
        Ignored,
    };

    std::string sessionId;
    Date time{};
    Kind kind = Kind::Ignored;
    /// The label of ToolStart or the message of NeedsYou; empty otherwise.
    std::string detail;

    /// Nothing unless \p payload is a JSON object with a non-empty "session_id" and a text
    /// "hook_event_name". \p time is stamped on the event (the spool file's time).
    static std::optional<ClaudeHookEvent> parse(std::string_view payload, Date time);

    /// Kind and message of a "Notification" payload: only permission prompts and questions
    /// need the user.
    static std::pair<Kind, std::string> notificationKind(const nlohmann::json &payload);

    friend bool operator==(const ClaudeHookEvent &, const ClaudeHookEvent &) = default;
};

} // namespace brimlet
