#pragma once

#include "core/awake/PowerAsserting.h"

#include <optional>
#include <vector>

namespace brimlet {

/// Records every hold handed to it; the last one is what would be held now.
class FakePowerAsserting final : public PowerAsserting
{
public:
    void apply(const std::optional<KeepAwakeHold> &hold) override { applied.push_back(hold); }

    std::optional<KeepAwakeHold> current() const
    {
        return applied.empty() ? std::nullopt : applied.back();
    }

    std::vector<std::optional<KeepAwakeHold>> applied;
};

} // namespace brimlet
