#pragma once

namespace brimlet {

/// The island as one frame draws it, on whole pixels. Springing sizes and radii are rounded, so
/// the straight edges stay crisp and a frame that would draw the same pixels as the last one is
/// not drawn at all.
struct IslandPixels {
    /// Steps between no outline or shadow and the full ones.
    static constexpr int kFullShade = 64;

    int left = 0;
    int width = 0;
    int height = 0;
    /// The flare and the rounding drawn: the flare at most a quarter of the width, the rounding
    /// no more than half the body's width or the height left under the flare.
    int topRadius = 0;
    int bottomRadius = 0;
    /// How strongly the outline and the shadow show, 0...kFullShade.
    int shade = 0;

    /// The island \p width by \p height centred in a view \p viewWidth wide, \p dropped (0...1)
    /// of the way to its dropped-down outline and shadow. Non-finite or negative sizes draw
    /// nothing.
    static IslandPixels of(int viewWidth, double width, double height, double topRadius,
        double bottomRadius, double dropped);

    bool isEmpty() const { return width <= 0 || height <= 0; }
    /// One past the island's last column.
    int right() const { return left + width; }

    friend bool operator==(const IslandPixels &, const IslandPixels &) = default;
};

} // namespace brimlet
