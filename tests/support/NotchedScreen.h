#pragma once

#include "core/shell/NotchGeometry.h"
#include "core/shell/Rect.h"

namespace brimlet {

/// A laptop screen with a 185 x 32 camera notch between its two top areas.
inline const ScreenMetrics kNotchedScreen{{0, 0, 1512, 982}, 32, 663.5, 663.5, 37};
/// The notch of that screen, which the island's activities sit beside.
inline constexpr Size kNotch{185, 32};

} // namespace brimlet
