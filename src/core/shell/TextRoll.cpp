#include "core/shell/TextRoll.h"

#include "core/text/Graphemes.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

std::vector<RollColumn> rollColumns(std::string_view before, std::string_view after)
{
    const std::vector<std::string_view> old = Graphemes::split(before);
    const std::vector<std::string_view> now = Graphemes::split(after);
    const int oldCount = int(old.size());
    const int newCount = int(now.size());
    const int places = std::max(oldCount, newCount);
    std::vector<RollColumn> columns;
    columns.reserve(std::size_t(places));
    for (int place = 0; place < places; ++place) {
        // Counted from the right, the way a number's digits line up.
        const int fromRight = places - 1 - place;
        RollColumn column;
        column.beforeIndex = oldCount - 1 - fromRight;
        column.afterIndex = newCount - 1 - fromRight;
        if (column.beforeIndex >= 0) {
            column.before = std::string(old[std::size_t(column.beforeIndex)]);
        }
        if (column.afterIndex >= 0) {
            column.after = std::string(now[std::size_t(column.afterIndex)]);
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

RollGlyphs rollGlyphs(RollDirection direction, double progress)
{
    const double p = std::isfinite(progress) ? progress : 1.0;
    const double shown = std::clamp(p, 0.0, 1.0);
    // Down: the old character sinks out of the row and the new one drops in from above it.
    const double sign = direction == RollDirection::Down ? 1.0 : -1.0;
    return {sign * kRollTravel * shown, 1 - shown, -sign * kRollTravel * (1 - p), shown};
}

double rollShift(double before, double after, double progress)
{
    // The shift stops at the new layout: a spring's overshoot only bounces the characters.
    const double shown = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 1.0;
    return before + (after - before) * shown;
}

} // namespace brimlet
