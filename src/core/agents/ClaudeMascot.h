#pragma once

#include "core/shell/Rect.h"

#include <array>
#include <string_view>
#include <vector>

namespace brimlet {

/// The pixel-art creature that marks Claude: "#" cells filled, each one cell wide and two high.
class ClaudeMascot
{
public:
    ClaudeMascot() = delete;

    static constexpr std::array<std::string_view, 5> kRows{"..#############..", "..##.#######.##..",
        "#################", "..#############..", "..#.#.......#.#.."};

    /// 17 cells wide, ten cells high.
    static Size size(double cell);
    /// The filled cells at \p cell points per cell, in view coordinates (y down, origin top left).
    static std::vector<Rect> cells(double cell);
};

/// Where an agent activity's two marks go, in a view as wide as the island and as high as the
/// notch: each wing gets its content centred between its insets, 12 points on the outside and 4
/// beside the notch.
struct AgentActivityLayout {
    /// The left wing's content box (x, width), then the right wing's.
    double leftX = 0;
    double leftWidth = 0;
    double rightX = 0;
    double rightWidth = 0;

    static AgentActivityLayout forWidths(double wing, double notchWidth);

    friend bool operator==(const AgentActivityLayout &, const AgentActivityLayout &) = default;
};

} // namespace brimlet
