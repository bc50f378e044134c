// Permission requests of both agents (Codex CLI's are read by the same parser) and the text the
// approval alert shows: whatever the payload, what is displayed holds no raw control, format or
// separator character and is valid UTF-8, so what the user approves is what will run.

#include "FuzzSupport.h"

#include "core/agents/ClaudePermissionRequest.h"
#include "core/agents/ClaudeRequestText.h"

using namespace brimlet;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view payload = fuzz::textOf(data, size);

    // The display rule alone, over any bytes at all.
    const DisplayText raw = ClaudeRequestText::display(payload);
    require(fuzz::isPlainVisibleText(raw.text), "displayed bytes are plain text");
    require(payload.empty() == raw.text.empty(), "display drops nothing whole");

    const auto request = ClaudePermissionRequest::parse(payload, "Ab3xZ9", fuzz::kNow, "/home/ann");
    if (!request) {
        return 0;
    }
    require(
        !request->sessionId.empty() && !request->tool.empty(), "a request names session and tool");
    require(request->id == "Ab3xZ9" && request->receivedAt == fuzz::kNow,
        "a request keeps its id and time");
    require(fuzz::isPlainVisibleText(ClaudeRequestText::display(request->text).text),
        "a request's text displays as plain text");
    return 0;
}
