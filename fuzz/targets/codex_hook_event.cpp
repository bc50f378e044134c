// Codex CLI hook payloads: no crash, and an accepted event has a plain session id (it becomes
// part of file names) and keeps the process it was given.

#include "FuzzSupport.h"

#include "core/agents/ClaudeRequestText.h"
#include "core/agents/CodexHookEvent.h"

using namespace brimlet;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<ProcessId> pid =
        size > 0 && data[0] % 2 == 1 ? std::optional<ProcessId>(4242) : std::nullopt;
    const auto event = CodexHookEvent::parse(fuzz::textOf(data, size), fuzz::kNow, pid);
    if (!event) {
        return 0;
    }
    require(CodexHookEvent::isPlainId(event->sessionId), "a session id is plain");
    require(event->pid == pid, "an event keeps its process");
    require(fuzz::isPlainVisibleText(ClaudeRequestText::display(event->label).text),
        "the event's label displays as plain text");
    return 0;
}
