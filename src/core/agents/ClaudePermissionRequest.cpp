/*
 * Turns one spooled hook payload into a permission request, or into nothing when it is not a
 * usable PermissionRequest event; the tool input goes to ClaudeRequestText for the text people
 * read.
 */
#include "core/agents/ClaudePermissionRequest.h"

#include "core/agents/ClaudeRequestText.h"
#include "core/json/JsonFields.h"

namespace brimlet {

std::optional<ClaudePermissionRequest> ClaudePermissionRequest::parse(
    std::string_view payload, std::string id, Date receivedAt, std::string_view home)
{
    const auto object = json_fields::parseObject(payload);
    if (!object) {
        return std::nullopt;
    }
    // Checked first, so a payload of any other hook event yields nothing instead of a half-filled
    // request.
    const std::string *event = json_fields::text(*object, "hook_event_name");
    if (!event || *event != "PermissionRequest") {
        return std::nullopt;
    }
    const std::string *sessionId = json_fields::text(*object, "session_id");
    const std::string *tool = json_fields::text(*object, "tool_name");
    if (!sessionId || sessionId->empty() || !tool || tool->empty()) {
        return std::nullopt;
    }
    const nlohmann::json input = json_fields::objectOrEmpty(*object, "tool_input");
    ClaudePermissionRequest request;
    // The digest and spooledFile stay empty here; whoever read the spool file sets them.
    request.id = std::move(id);
    request.sessionId = *sessionId;
    request.cwd = json_fields::textOrEmpty(*object, "cwd");
    request.tool = *tool;
    request.text = ClaudeRequestText::describe(*tool, input, home);
    request.receivedAt = receivedAt;
    return request;
}

} // namespace brimlet
