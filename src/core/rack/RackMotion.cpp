/*
 * Pure functions giving the start and end values of rack animations. They cover how slots slide or
 * fade when the page changes, how far a leaving slot must travel, when it is out of sight, and the
 * opacities used in edit mode.
 */
#include "core/rack/RackMotion.h"

#include <algorithm>

namespace brimlet::RackMotion {
namespace {

constexpr double kEditingContent = 0.35;
constexpr double kFaded = 0.2;

} // namespace

SlotMotion slotMotion(SlotChange change, int fromPage, int toPage, double width)
{
    // Turning from page 0 to 1 in a 400-point view moves an entering slot from 400 to 0 and a
    // leaving one from 0 to -400. On the same page an entering slot fades from 0 to 1 and a
    // leaving one from 1 to 0.
    const int direction = toPage > fromPage ? 1 : toPage < fromPage ? -1 : 0;
    if (direction == 0) {
        return change == SlotChange::Enters ? SlotMotion{0, 0, 0, 1} : SlotMotion{0, 0, 1, 0};
    }
    const double travel = direction * width;
    return change == SlotChange::Enters ? SlotMotion{travel, 0, 1, 1}
                                        : SlotMotion{0, -travel, 1, 1};
}

double leavingTarget(int direction, double target, double slotWidth, double rackWidth)
{
    if (direction < 0) {
        // A target of -300 for a 400-wide slot becomes -400, just past the left side.
        return std::min(target, -slotWidth);
    }
    if (direction > 0) {
        return std::max(target, rackWidth);
    }
    return target;
}

bool isOutOfSight(int left, int slotWidth, int rackWidth)
{
    // A 200-wide slot at -200 is out of sight, and so is a slot at 500 in a 500-wide rack.
    return left + slotWidth <= 0 || left >= rackWidth;
}

EditLook editLook(bool editing, bool faded)
{
    if (!editing) {
        return {0, 1};
    }
    // A faded slot while editing has chrome at 0.2 and content at 0.35 × 0.2 = 0.07.
    return faded ? EditLook{kFaded, kEditingContent * kFaded} : EditLook{1, kEditingContent};
}

} // namespace brimlet::RackMotion
