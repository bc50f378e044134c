#pragma once

#include <algorithm>

namespace brimlet {

/// A point in global screen points: origin at the bottom left of the primary screen, y up.
struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point &, const Point &) = default;
};

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size &, const Size &) = default;
};

/// A rectangle in global screen points, y up: (x, y) is its bottom-left corner.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    Size size() const { return {width, height}; }

    /// Edges count as inside.
    bool contains(Point point) const
    {
        return point.x >= minX() && point.x <= maxX() && point.y >= minY() && point.y <= maxY();
    }
    /// True when \p other lies wholly inside, edges included.
    bool contains(const Rect &other) const
    {
        return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY()
            && other.maxY() <= maxY();
    }
    /// True when the two share some area; rectangles that only touch do not intersect.
    bool intersects(const Rect &other) const
    {
        return std::max(minX(), other.minX()) < std::min(maxX(), other.maxX())
            && std::max(minY(), other.minY()) < std::min(maxY(), other.maxY());
    }
    /// Grown by \p amount on every side (shrunk when negative).
    Rect grownBy(double amount) const
    {
        return {x - amount, y - amount, width + 2 * amount, height + 2 * amount};
    }

    friend bool operator==(const Rect &, const Rect &) = default;
};

} // namespace brimlet
