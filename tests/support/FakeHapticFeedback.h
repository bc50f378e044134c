#pragma once

#include "core/HapticFeedback.h"

namespace brimlet {

/// Counts the haptics it is asked to perform.
class FakeHapticFeedback final : public HapticFeedback
{
public:
    void performAlignment() override { ++alignments; }

    int alignments = 0;
};

} // namespace brimlet
