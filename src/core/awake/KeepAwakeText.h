#pragma once

#include "core/Clock.h"

#include <optional>
#include <string>

namespace brimlet {

/// Remaining-time texts of the keep-awake widget and live activity.
struct KeepAwakeText {
    /// "h:mm:ss" rounded up (none reads as zero), or "∞" for a hold until stopped.
    static std::string remaining(std::optional<Seconds> seconds, bool isIndefinite);
    /// Whole minutes, at least one, as "25M" below an hour and "h:mm" from an hour on.
    static std::string shortRemaining(Seconds seconds);
};

} // namespace brimlet
