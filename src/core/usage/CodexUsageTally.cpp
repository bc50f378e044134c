/*
 * Counts a Codex line's tokens reading; limits and context readings are ignored.
 */
#include "core/usage/CodexUsageTally.h"

namespace brimlet {

void CodexUsageTally::add(const CodexUsageLine &line)
{
    if (const auto *tokens = std::get_if<CodexTokens>(&line.reading)) {
        add(*tokens);
    }
}

} // namespace brimlet
