#pragma once

#include "core/Clock.h"

#include <string>
#include <string_view>

namespace brimlet {

/// The contents of a file under tests/fixtures ("claude-code/PreToolUse.json"); the test fails
/// when it cannot be read.
std::string agentFixture(std::string_view relativePath);

/// A Codex session id as Codex CLI makes it: a UUIDv7 whose first 48 bits are when its thread
/// was made, in milliseconds; \p serial tells apart ids made in one millisecond.
std::string codexThreadId(Date madeAt, unsigned serial = 0);

} // namespace brimlet
