#pragma once

#include <cstdint>
#include <string>

namespace brimlet {

/// Short token counts for the usage widget: 850, 12K, 1.25M.
class ClaudeUsageText
{
public:
    ClaudeUsageText() = delete;

    /// Written the same whatever the process locale: "." for the decimal point, no grouping.
    static std::string tokens(std::int64_t count);
};

} // namespace brimlet
