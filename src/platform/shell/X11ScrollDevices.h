#pragma once

namespace brimlet::X11ScrollDevices {

/// Whether the input device with this XInput 2 id scrolls the "natural" way, turning its
/// events' direction around, as libinput's driver says in a property of the device. False when
/// the device says nothing of it (other drivers, the server's own devices) or there is no X11.
bool hasNaturalScrolling(int deviceId);

} // namespace brimlet::X11ScrollDevices
