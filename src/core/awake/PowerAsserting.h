#pragma once

#include "core/awake/KeepAwakeState.h"

#include <optional>
#include <string_view>

namespace brimlet {

/// Holds the machine awake on behalf of the keep-awake model.
class PowerAsserting
{
public:
    PowerAsserting() = default;
    PowerAsserting(const PowerAsserting &) = delete;
    PowerAsserting &operator=(const PowerAsserting &) = delete;
    virtual ~PowerAsserting() = default;

    /// Releases every hold taken by earlier calls, then takes what \p hold needs (none for none).
    /// A hold the system refuses is skipped silently.
    virtual void apply(const std::optional<KeepAwakeHold> &hold) = 0;
};

/// The name a hold is taken under, as the system's list of holds shows it.
constexpr std::string_view powerAssertionName(KeepAwakeHold::Reason reason)
{
    switch (reason) {
    case KeepAwakeHold::Reason::Manual:
        return "Brimlet: Keep Awake";
    case KeepAwakeHold::Reason::Claude:
        return "Brimlet: Claude Code is working";
    }
    return "Brimlet: Keep Awake";
}

} // namespace brimlet
