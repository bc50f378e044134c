#pragma once

#include "core/HapticFeedback.h"

namespace brimlet {

/// Linux desktops have no haptic trackpad feedback to ask for, so nothing is performed.
class NoHapticFeedback final : public HapticFeedback
{
public:
    void performAlignment() override {}
};

} // namespace brimlet
