#pragma once

namespace brimlet {

/// The point size at which a line \p naturalWidth wide at \p size fits \p available, shrinking
/// no further than \p minimumScale of \p size (the line is then clipped, never wrapped).
double fittedPointSize(double size, double naturalWidth, double available, double minimumScale);

} // namespace brimlet
