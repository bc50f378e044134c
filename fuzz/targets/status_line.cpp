// Claude Code status-line files: no crash, and an accepted snapshot holds percentages from 0 to
// 100 and reset times a Date holds safely.

#include "FuzzSupport.h"

#include "core/usage/ClaudeStatusSnapshot.h"

using namespace brimlet;
using fuzz::checkLimit;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto snapshot = ClaudeStatusSnapshot::parse(fuzz::textOf(data, size), fuzz::kNow);
    if (!snapshot) {
        return 0;
    }
    require(!snapshot->sessionId.empty(), "a snapshot names its session");
    require(!snapshot->contextPercent
            || (*snapshot->contextPercent >= 0 && *snapshot->contextPercent <= 100),
        "the context share is 0 to 100");
    require(!snapshot->contextSize || *snapshot->contextSize > 0, "a context size is positive");
    checkLimit(snapshot->fiveHour);
    checkLimit(snapshot->week);
    return 0;
}
