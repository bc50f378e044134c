/*
 * Pure functions for the open rack's geometry: where each widget of a page starts, which insertion
 * index a dragged ghost points at, and whether a point lies in a page-turning edge band. They keep
 * no state and take all their inputs as arguments.
 */
#include "core/rack/RackGeometry.h"

#include "core/rack/RackModel.h"

#include <algorithm>
#include <numeric>

namespace brimlet::RackGeometry {

std::vector<double> slotPositions(
    const std::vector<double> &widths, double rackWidth, std::optional<double> customSpacing)
{
    std::vector<double> positions;
    if (widths.empty()) {
        return positions;
    }
    const double widgets = std::accumulate(widths.begin(), widths.end(), 0.0);
    // A lone widget has no gaps, so under automatic spacing it keeps gap 0 and starts at x 0.
    const auto gaps = static_cast<double>(widths.size() - 1);
    double gap = 0;
    if (customSpacing) {
        gap = *customSpacing;
    } else if (gaps > 0) {
        // Widths 100 and 200 in a 500-point rack give gap max(20, 200) = 200, so the positions are
        // 0 and 300 and the last widget ends at the trailing side.
        gap = std::max(RackModel::kAutomaticGap, (rackWidth - widgets) / gaps);
    }
    const double row = widgets + gaps * gap;
    double x = 0;
    // A custom gap of 10 for the same widths gives a row of 310, centred at x = 95. Two 300-point
    // widgets under automatic spacing give a row of 620 and start at -60.
    if (customSpacing || row > rackWidth) {
        x = (rackWidth - row) / 2;
    }
    for (const double width : widths) {
        positions.push_back(x);
        x += width + gap;
    }
    return positions;
}

int dropIndex(const std::vector<WidgetID> &layoutIds, WidgetID dragged,
    const std::map<WidgetID, double> &visibleCentres, double ghostX)
{
    std::vector<WidgetID> others;
    std::copy_if(layoutIds.begin(), layoutIds.end(), std::back_inserter(others),
        [dragged](WidgetID id) { return id != dragged; });
    // base is the index of the first visible widget among the others, so hidden widgets before it
    // still count. With others A, B, C, D, where only C at 50 and D at 150 are visible, and a
    // ghost at 100, the result is 2 + 1 = 3.
    std::optional<int> base;
    int before = 0;
    for (std::size_t index = 0; index < others.size(); ++index) {
        const auto centre = visibleCentres.find(others[index]);
        if (centre == visibleCentres.end()) {
            continue;
        }
        if (!base) {
            base = static_cast<int>(index);
        }
        if (centre->second < ghostX) {
            ++before;
        }
    }
    // With nothing visible, base falls back to the count of others, which is the end.
    return base.value_or(static_cast<int>(others.size())) + before;
}

int edgeDirection(double x, double rackWidth)
{
    // With a 500-point rack, x 10 gives -1 and x 480 gives 1.
    if (x < kEdgeBand) {
        return -1;
    }
    if (x > rackWidth - kEdgeBand) {
        return 1;
    }
    return 0;
}

} // namespace brimlet::RackGeometry
