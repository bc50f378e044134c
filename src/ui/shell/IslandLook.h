#pragma once

namespace brimlet {

/// How the island is drawn in one state: its size and radii, and whether it has dropped down
/// (outlined and casting a shadow).
struct IslandLook {
    double width = 0;
    double height = 0;
    double topRadius = 6;
    double bottomRadius = 8;
    bool isDroppedDown = false;

    friend bool operator==(const IslandLook &, const IslandLook &) = default;
};

} // namespace brimlet
