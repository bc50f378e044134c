#include "core/shell/ScrollDelta.h"

namespace brimlet {

ScrollDelta ScrollDelta::fromEvent(int pixelX, int pixelY, int angleX, int angleY)
{
    if (pixelX != 0 || pixelY != 0) {
        return {double(pixelX), double(pixelY), true};
    }
    const bool isPrecise = angleX % kAngleUnitsPerNotch != 0 || angleY % kAngleUnitsPerNotch != 0;
    const double scale = isPrecise ? kAngleUnitsPerPoint : 1;
    return {angleX / scale, angleY / scale, isPrecise};
}

} // namespace brimlet
