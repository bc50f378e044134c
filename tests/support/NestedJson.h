#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace brimlet {

/// \p depth arrays nested in one another around nothing: "[[[]]]" for 3.
inline std::string nestedArrays(int depth)
{
    std::string text(static_cast<std::size_t>(depth), '[');
    text.append(static_cast<std::size_t>(depth), ']');
    return text;
}

/// Deep enough to overflow the stack of anything that recurses once per level.
constexpr int kStackBreakingDepth = 65000;

/// The text of \p payload with its "tool_input" replaced by an object holding kStackBreakingDepth
/// nested arrays. Built as text, since such a value cannot be dumped.
inline std::string withDeepToolInput(nlohmann::json payload)
{
    payload["tool_input"] = "@deep@";
    std::string text = payload.dump();
    const std::string placeholder = "\"@deep@\"";
    text.replace(text.find(placeholder), placeholder.size(),
        R"({"a":)" + nestedArrays(kStackBreakingDepth) + "}");
    return text;
}

} // namespace brimlet
