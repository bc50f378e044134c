#pragma once

#include <string>
#include <string_view>

namespace brimlet {

/// The contents of a file under tests/fixtures ("claude-code/PreToolUse.json"); the test fails
/// when it cannot be read.
std::string agentFixture(std::string_view relativePath);

} // namespace brimlet
