#pragma once

namespace brimlet {

/// A tap felt through a trackpad when a scrolled value snaps to its next step.
class HapticFeedback
{
public:
    HapticFeedback() = default;
    HapticFeedback(const HapticFeedback &) = delete;
    HapticFeedback &operator=(const HapticFeedback &) = delete;
    virtual ~HapticFeedback() = default;

    /// The "alignment" pattern, performed now.
    virtual void performAlignment() = 0;
};

} // namespace brimlet
