#pragma once

namespace brimlet {

/// Where the rack's moving pieces start and end. Every motion rides the island's spring: a page
/// change slides the old page out and the new one in, edit mode brings the chrome in and dims the
/// widgets, and a widget added or removed fades in or out in place while the others slide to
/// their new places.
namespace RackMotion {

/// How a slot takes part in a change of what the rack shows.
enum class SlotChange { Enters, Leaves };

/// One slot's motion: its horizontal offset from its resting place and how much of it shows
/// (0...1), at the start and at the end.
struct SlotMotion {
    double fromOffset = 0;
    double toOffset = 0;
    double fromPresence = 1;
    double toPresence = 1;

    friend bool operator==(const SlotMotion &, const SlotMotion &) = default;
};

/// The motion of a slot that enters or leaves while the rack turns from \p fromPage to \p toPage
/// in a view \p width points wide: a page change slides whole pages by the width, the way the
/// user turned them (a later page comes in from the right); on the same page the slot fades.
SlotMotion slotMotion(SlotChange change, int fromPage, int toPage, double width);

/// Where a slot \p slotWidth wide that slides out \p direction (-1 to the left, 1 to the right,
/// 0 fading in place) heads, given the \p target its slide had so far: never short of wholly
/// outside a rack \p rackWidth wide. The island may widen under a page as it turns, and a slide as
/// long as the width it had would leave the slot's edge showing at the island's side.
double leavingTarget(int direction, double target, double slotWidth, double rackWidth);

/// Whether a slot whose left edge is at \p left, \p slotWidth wide, shows none of itself in a rack
/// \p rackWidth wide. A slot sliding out ends there at once, rather than when its spring comes to
/// rest a while later.
bool isOutOfSight(int left, int slotWidth, int rackWidth);

/// What edit mode shows of a slot: its chrome (frame, dots, grip, keys) and its widget.
struct EditLook {
    double chrome = 0;
    double content = 1;

    friend bool operator==(const EditLook &, const EditLook &) = default;
};

/// While editing the chrome shows in full over a widget dimmed to 0.35; otherwise the widget
/// shows alone. The ghost's own slot is dimmed further (\p faded), chrome included.
EditLook editLook(bool editing, bool faded);

} // namespace RackMotion

} // namespace brimlet
