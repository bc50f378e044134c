#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// The short label of the tool an agent session is using, for both agents.
class ClaudeActivity
{
public:
    ClaudeActivity() = delete;

    /// Longest label, in user-perceived characters.
    static constexpr std::size_t kLabelLimit = 60;

    /// The label for \p tool about to run with \p input (a JSON object; anything else counts as
    /// empty). Never longer than kLabelLimit characters: a longer one is cut and ends in "…".
    static std::string describe(std::string_view tool, const nlohmann::json &input);

    /// "server: tool name" for a tool named mcp__server__tool_name (three or more parts split at
    /// "__", the first exactly "mcp"); nothing for any other name.
    static std::optional<std::string> mcpName(std::string_view tool);

    /// The host of an absolute URL ("https://example.com/x" gives "example.com"); nothing when
    /// the text is not such a URL or its host is empty.
    static std::optional<std::string> urlHost(std::string_view url);
};

} // namespace brimlet
