#pragma once

#include "core/shell/PointerDevice.h"

#include <memory>

namespace brimlet {

/// The pointer seen from anywhere on the desktop: the server's recorded pointer motion (raw motion
/// of the XInput 2 extension where the server records nothing) and raw button events on the root
/// window, on connections of our own; position and buttons by query. Without a display or the
/// extension, position() falls back to Qt and no events arrive.
class X11PointerDevice final : public PointerDevice
{
public:
    X11PointerDevice();
    ~X11PointerDevice() override;

    /// Whether global pointer events arrive.
    bool isListening() const;

    Point position() const override;
    bool isAnyButtonDown() const override;
    Connection onMove(std::function<void()> handler) override;
    Connection onButtonPress(std::function<void(Point)> handler) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace brimlet
