#pragma once

#include "core/rack/WidgetLayout.h"

#include <map>
#include <optional>
#include <vector>

namespace brimlet {

/// Where the widgets of the open rack go and how a drag over them is read. All positions are in
/// points across the rack, from its leading edge.
namespace RackGeometry {

/// Points from either side of the rack within which a dragged widget turns the page.
inline constexpr double kEdgeBand = 24;
/// A press must move this far before it drags a widget.
inline constexpr double kDragThreshold = 4;
/// A long press enters edit mode unless the pointer strays this far.
inline constexpr double kLongPressSlop = 10;

/// The leading x of each widget of a page \p widths wide. With fixed spacing the widgets form a
/// centred group with that gap; with automatic spacing the first and last touch the rack's sides,
/// the gaps share the rest (never under 20 points), and a lone widget sits at the leading side.
/// A row wider than the rack is centred on it.
std::vector<double> slotPositions(
    const std::vector<double> &widths, double rackWidth, std::optional<double> customSpacing);

/// The insertion index, among the layout's other widgets, for a dragged widget whose ghost is
/// centred at \p ghostX. Only widgets with a centre in \p visibleCentres count: the index is the
/// position of the first of them among the others plus the number whose centre lies strictly left
/// of the ghost; with none visible, the end.
int dropIndex(const std::vector<WidgetID> &layoutIds, WidgetID dragged,
    const std::map<WidgetID, double> &visibleCentres, double ghostX);

/// -1 within the band at the leading edge, +1 within the band at the trailing edge, else 0.
int edgeDirection(double x, double rackWidth);

} // namespace RackGeometry

} // namespace brimlet
