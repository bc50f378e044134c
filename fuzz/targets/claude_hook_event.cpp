// Claude Code hook payloads: no crash, and an accepted event names its session and carries a
// label that shows as plain text once made visible.

#include "FuzzSupport.h"

#include "core/agents/ClaudeHookEvent.h"
#include "core/agents/ClaudeRequestText.h"

using namespace brimlet;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto event = ClaudeHookEvent::parse(fuzz::textOf(data, size), fuzz::kNow);
    if (!event) {
        return 0;
    }
    require(!event->sessionId.empty(), "an event names its session");
    require(event->time == fuzz::kNow, "an event keeps the spool time");
    require(fuzz::isPlainVisibleText(ClaudeRequestText::display(event->detail).text),
        "the event's detail displays as plain text");
    return 0;
}
