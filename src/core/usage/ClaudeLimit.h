#pragma once

#include "core/Clock.h"

#include <optional>

namespace brimlet {

/// One plan-limit window: how much of it is used and when it resets.
struct ClaudeLimit {
    /// Share of the window already used, 0 to 100.
    double percent = 0;
    std::optional<Date> resetsAt;

    friend bool operator==(const ClaudeLimit &, const ClaudeLimit &) = default;
};

} // namespace brimlet
