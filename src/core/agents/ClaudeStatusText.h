#pragma once

#include "core/Clock.h"
#include "core/agents/ClaudeSessionSummary.h"

#include <string>

namespace brimlet {

/// The short label of a session's status: APPROVE, DONE, IDLE, or how long it has worked.
struct ClaudeStatusText {
    /// A working session reads "<1M", then whole minutes ("59M"), then hours and minutes ("2H05");
    /// a start in the future counts as just started.
    static std::string label(const ClaudeSessionStatus &status, Date now);
};

} // namespace brimlet
