#pragma once

#include "core/Signal.h"
#include "core/shell/Rect.h"

#include <functional>

namespace brimlet {

/// The pointer, seen globally: wherever it is, whichever window gets its events.
class PointerDevice
{
public:
    PointerDevice() = default;
    PointerDevice(const PointerDevice &) = delete;
    PointerDevice &operator=(const PointerDevice &) = delete;
    virtual ~PointerDevice() = default;

    /// Current position in global points, y up.
    virtual Point position() const = 0;
    /// True while any mouse button is held.
    virtual bool isAnyButtonDown() const = 0;
    /// Called on every pointer movement, with or without a button held, over any window ours
    /// included. Query position() in the handler.
    [[nodiscard]] virtual Connection onMove(std::function<void()> handler) = 0;
    /// Called when the left or right button goes down anywhere, over our own panel too, with
    /// the pointer's position at the press.
    [[nodiscard]] virtual Connection onButtonPress(std::function<void(Point)> handler) = 0;
};

} // namespace brimlet
