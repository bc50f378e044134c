#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace brimlet {

/// A request's text as shown in the approval alert, and whether it fits there whole.
struct DisplayText {
    std::string text;
    bool isComplete = true;

    friend bool operator==(const DisplayText &, const DisplayText &) = default;
};

/// The description, for people, of what a tool asking for permission is about to do.
class ClaudeRequestText
{
public:
    ClaudeRequestText() = delete;

    /// How many user-perceived characters the alert shows whole.
    static constexpr std::size_t kDisplayLimit = 130;

    /// What \p tool will do with \p input (a JSON object; anything else counts as empty). Paths
    /// inside \p home are written with "~".
    static std::string describe(
        std::string_view tool, const nlohmann::json &input, std::string_view home);

    /// Makes line breaks, tabs and invisible or control characters visible, so that what the
    /// user approves is what will run; never shortens the text.
    static DisplayText display(std::string_view description);

    /// \p path with a leading \p home written as "~"; a path that merely starts with the same
    /// letters as \p home stays as it is.
    static std::string pathForm(std::string_view path, std::string_view home);
};

} // namespace brimlet
