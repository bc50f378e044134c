#pragma once

#include "core/shell/ScrollDelta.h"

class QWheelEvent;

namespace brimlet {

/// One wheel event read the same way by every control that scrolls in steps.
struct WheelReading {
    ScrollDelta delta;
    /// The device turns its direction around (natural scrolling): the same finger movement
    /// gives the opposite sign.
    bool isInverted = false;

    /// Qt on X11 leaves its own inverted flag unset, so the flag also comes from the device
    /// that sent the event.
    static WheelReading of(const QWheelEvent &event);
};

} // namespace brimlet
