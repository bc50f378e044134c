#include "core/agents/ClaudeStatusText.h"

#include <cstdio>

namespace brimlet {

std::string ClaudeStatusText::label(const ClaudeSessionStatus &status, Date now)
{
    switch (status.kind) {
    case ClaudeSessionStatus::Kind::NeedsApproval:
        return "APPROVE";
    case ClaudeSessionStatus::Kind::Finished:
        return "DONE";
    case ClaudeSessionStatus::Kind::Idle:
        return "IDLE";
    case ClaudeSessionStatus::Kind::Working:
        break;
    }
    const auto elapsed = now - status.time;
    const long long minutes =
        elapsed.count() > 0 ? std::chrono::duration_cast<std::chrono::minutes>(elapsed).count() : 0;
    if (minutes < 1) {
        return "<1M";
    }
    char text[48];
    if (minutes < 60) {
        std::snprintf(text, sizeof text, "%lldM", minutes);
    } else {
        std::snprintf(text, sizeof text, "%lldH%02lld", minutes / 60, minutes % 60);
    }
    return text;
}

} // namespace brimlet
