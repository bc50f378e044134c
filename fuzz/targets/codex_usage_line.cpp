// Codex CLI transcript lines: no crash, and every reading holds shares from 0 to 100, token counts
// that are not negative and times a Date holds safely.

#include "FuzzSupport.h"

#include "core/usage/CodexUsageLine.h"

using namespace brimlet;
using fuzz::checkLimit;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    for (const auto &line : CodexUsageLine::parse(fuzz::textOf(data, size))) {
        if (const auto *limits = std::get_if<CodexLimits>(&line.reading)) {
            checkLimit(limits->fiveHour);
            checkLimit(limits->week);
            require(fuzz::isWithinDateLimits(limits->receivedAt), "a line's time is within limits");
        } else if (const auto *context = std::get_if<CodexContext>(&line.reading)) {
            require(context->percent >= 0 && context->percent <= 100, "context share is 0 to 100");
            require(context->window >= 1, "a context window holds a token");
            require(
                fuzz::isWithinDateLimits(context->receivedAt), "a line's time is within limits");
        } else if (const auto *tokens = std::get_if<CodexTokens>(&line.reading)) {
            const auto &totals = tokens->totals;
            require(totals.input >= 0 && totals.output >= 0 && totals.cacheWrite >= 0
                    && totals.cacheRead >= 0,
                "token counts are not negative");
            require(fuzz::isWithinDateLimits(tokens->at), "a line's time is within limits");
        }
    }
    return 0;
}
