#include "core/agents/CodexHookEvent.h"

#include "core/agents/ClaudeActivity.h"
#include "core/json/JsonFields.h"

#include <algorithm>

namespace brimlet {

bool CodexHookEvent::isPlainId(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-';
    });
}

std::optional<CodexHookEvent> CodexHookEvent::parse(
    std::string_view payload, Date time, std::optional<ProcessId> pid)
{
    const auto object = json_fields::parseObject(payload);
    if (!object) {
        return std::nullopt;
    }
    const std::string *sessionId = json_fields::text(*object, "session_id");
    if (!sessionId || sessionId->empty() || !isPlainId(*sessionId)) {
        return std::nullopt;
    }
    const std::string *name = json_fields::text(*object, "hook_event_name");
    if (!name) {
        return std::nullopt;
    }
    CodexHookEvent event;
    event.sessionId = *sessionId;
    event.time = time;
    event.pid = pid;
    event.cwd = json_fields::textOrEmpty(*object, "cwd");
    if (*name == "SessionStart") {
        event.kind = Kind::Start;
    } else if (*name == "UserPromptSubmit") {
        event.kind = Kind::Prompt;
    } else if (*name == "PreToolUse") {
        event.kind = Kind::ToolStart;
        event.label = ClaudeActivity::describe(json_fields::textOrEmpty(*object, "tool_name"),
            json_fields::objectOrEmpty(*object, "tool_input"));
    } else if (*name == "PostToolUse") {
        event.kind = Kind::ToolDone;
    } else if (*name == "Stop") {
        event.kind = Kind::Stop;
    } else if (*name == "SessionEnd") {
        event.kind = Kind::End;
    } else if (*name == "Interrupt") {
        event.kind = Kind::Interrupt;
    } else {
        event.kind = Kind::Ignored;
    }
    return event;
}

} // namespace brimlet
