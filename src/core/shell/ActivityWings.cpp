/*
 * Computes where each wing's content sits once the notch row is centred; a content width never
 * goes below zero.
 */
#include "core/shell/ActivityWings.h"

#include <algorithm>

namespace brimlet {

ActivityWings ActivityWings::place(double viewWidth, double notchWidth, double wing)
{
    // For example, with a view of 400, a notch of 200 and a wing of 50, the origin is 50, the room
    // is 34, and the spans start at 62 and 304.
    const double origin = (viewWidth - (2 * wing + notchWidth)) / 2;
    const double room = std::max(0.0, wing - kOuterInset - kInnerInset);
    return {{origin + kOuterInset, room}, {origin + wing + notchWidth + kInnerInset, room}};
}

} // namespace brimlet
