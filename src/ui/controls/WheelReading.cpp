/*
 * Turns a wheel event into a step delta from its pixel and angle deltas. It marks the reading
 * inverted when Qt says so or when the X11 device reports natural scrolling.
 */
#include "ui/controls/WheelReading.h"

#include "platform/shell/X11ScrollDevices.h"

#include <QPointingDevice>
#include <QWheelEvent>

namespace brimlet {

WheelReading WheelReading::of(const QWheelEvent &event)
{
    WheelReading reading;
    reading.delta = ScrollDelta::fromEvent(event.pixelDelta().x(), event.pixelDelta().y(),
        event.angleDelta().x(), event.angleDelta().y());
    const QPointingDevice *device = event.pointingDevice();
    reading.isInverted = event.inverted()
        || (device && X11ScrollDevices::hasNaturalScrolling(int(device->systemId())));
    return reading;
}

} // namespace brimlet
