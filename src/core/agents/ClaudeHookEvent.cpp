#include "core/agents/ClaudeHookEvent.h"

#include "core/agents/ClaudeActivity.h"
#include "core/json/JsonFields.h"

#include <tuple>

namespace brimlet {

std::pair<ClaudeHookEvent::Kind, std::string> ClaudeHookEvent::notificationKind(
    const nlohmann::json &payload)
{
    std::string message = json_fields::textOrEmpty(payload, "message");
    if (const std::string *type = json_fields::text(payload, "notification_type")) {
        if (*type == "permission_prompt" || *type == "elicitation_dialog") {
            return {Kind::NeedsYou, std::move(message)};
        }
        return {Kind::Ignored, {}};
    }
    // Older Claude Code versions send no type; their permission prompts say so in the message.
    if (message.find("needs your permission") != std::string::npos) {
        return {Kind::NeedsYou, std::move(message)};
    }
    return {Kind::Ignored, {}};
}

std::optional<ClaudeHookEvent> ClaudeHookEvent::parse(std::string_view payload, Date time)
{
    const auto object = json_fields::parseObject(payload);
    if (!object) {
        return std::nullopt;
    }
    const std::string *sessionId = json_fields::text(*object, "session_id");
    const std::string *name = json_fields::text(*object, "hook_event_name");
    if (!sessionId || sessionId->empty() || !name) {
        return std::nullopt;
    }
    ClaudeHookEvent event;
    event.sessionId = *sessionId;
    event.time = time;
    if (*name == "UserPromptSubmit") {
        event.kind = Kind::Prompt;
    } else if (*name == "Stop") {
        event.kind = Kind::Stop;
    } else if (*name == "PreToolUse") {
        event.kind = Kind::ToolStart;
        event.detail = ClaudeActivity::describe(json_fields::textOrEmpty(*object, "tool_name"),
            json_fields::objectOrEmpty(*object, "tool_input"));
    } else if (*name == "PostToolUse") {
        event.kind = Kind::ToolDone;
    } else if (*name == "Notification") {
        std::tie(event.kind, event.detail) = notificationKind(*object);
    } else {
        event.kind = Kind::Ignored;
    }
    return event;
}

} // namespace brimlet
