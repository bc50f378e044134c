#pragma once

#include "core/shell/PointerDevice.h"

namespace brimlet {

/// A pointer the test moves and clicks by hand.
class FakePointerDevice final : public PointerDevice
{
public:
    Point position() const override { return m_position; }
    bool isAnyButtonDown() const override { return m_buttonDown; }
    [[nodiscard]] Connection onMove(std::function<void()> handler) override
    {
        return m_moved.connect(std::move(handler));
    }
    [[nodiscard]] Connection onButtonPress(std::function<void(Point)> handler) override
    {
        return m_pressed.connect(std::move(handler));
    }

    /// Moves the pointer and reports the movement.
    void moveTo(Point position);
    /// Moves the pointer without reporting it, as if the movement were not seen yet.
    void placeAt(Point position) { m_position = position; }
    void setButtonDown(bool down) { m_buttonDown = down; }
    /// Presses and releases a button at \p position.
    void clickAt(Point position);
    bool hasMoveHandlers() const { return m_moved.hasConnections(); }
    bool hasPressHandlers() const { return m_pressed.hasConnections(); }

private:
    Point m_position{-10000, -10000};
    bool m_buttonDown = false;
    Signal<> m_moved;
    Signal<Point> m_pressed;
};

} // namespace brimlet
