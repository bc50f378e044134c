#include "core/agents/ClaudeMascot.h"

#include <algorithm>

namespace brimlet {
namespace {

constexpr double kOuterInset = 12;
constexpr double kNotchInset = 4;

} // namespace

Size ClaudeMascot::size(double cell)
{
    return {double(kRows.front().size()) * cell, 2 * double(kRows.size()) * cell};
}

std::vector<Rect> ClaudeMascot::cells(double cell)
{
    std::vector<Rect> filled;
    for (std::size_t row = 0; row < kRows.size(); ++row) {
        for (std::size_t column = 0; column < kRows[row].size(); ++column) {
            if (kRows[row][column] == '#') {
                filled.push_back({double(column) * cell, 2 * double(row) * cell, cell, 2 * cell});
            }
        }
    }
    return filled;
}

AgentActivityLayout AgentActivityLayout::forWidths(double wing, double notchWidth)
{
    const double inner = std::max(0.0, wing - kOuterInset - kNotchInset);
    return {kOuterInset, inner, wing + notchWidth + kNotchInset, inner};
}

} // namespace brimlet
