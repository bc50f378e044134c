/*
 * Checks the rack's pure layout arithmetic: where each slot starts for given widths and spacing,
 * which index a dragged widget drops at, and which edge band an x lies in.
 */
#include "core/rack/RackGeometry.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(RackGeometryTest, SlotPositions)
{
    // With fixed spacing the group is centred: 230 + 60 + 150 = 440 in 730 leaves 145 on each
    // side. Automatic spacing shares the rest between the gaps (730 − 610 = 120, two gaps of 60).
    // If a gap would fall under 20, the gaps become 20 and the 730-wide group is centred in 700,
    // starting at −15.
    const struct {
        const char *name;
        std::vector<double> widths;
        double rackWidth;
        std::optional<double> spacing;
        std::vector<double> positions;
    } rows[] = {
        {"fixed spacing centres the group", {230, 150}, 730, 60, {145, 435}},
        {"automatic: first and last touch the sides", {230, 150, 230}, 730, std::nullopt,
            {0, 290, 500}},
        {"automatic: a lone widget sits at the leading side", {150}, 456, std::nullopt, {0}},
        {"fixed: a lone widget is centred", {150}, 456, 60, {153}},
        {"automatic gaps are never under 20", {230, 230, 230}, 700, std::nullopt, {-15, 235, 485}},
        {"nothing", {}, 700, 60, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            RackGeometry::slotPositions(row.widths, row.rackWidth, row.spacing), row.positions);
    }
}

TEST(RackGeometryTest, DropIndexCountsOnlyTheWidgetsOnScreen)
{
    using enum WidgetID;
    // Drop indices count positions in this list with the dragged Claude taken out, so ClaudeUsage
    // is at 3 and Meters at 4.
    const std::vector<WidgetID> ids = {Timer, Music, Metronome, Claude, ClaudeUsage, Meters};
    // Page 1 shows claude, claudeUsage and meters; claude is dragged.
    const std::map<WidgetID, double> centres = {{ClaudeUsage, 300}, {Meters, 500}};
    const struct {
        double ghostX;
        int index;
    } rows[] = {
        {0, 3}, // left of every visible widget: before claudeUsage
        {300, 3}, // exactly on a centre does not pass it
        {301, 4}, {900, 5}, // right of all of them
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.ghostX);
        EXPECT_EQ(RackGeometry::dropIndex(ids, Claude, centres, row.ghostX), row.index);
    }
    // With nothing visible the drop goes to 5, the end of the five remaining widgets.
    EXPECT_EQ(RackGeometry::dropIndex(ids, Claude, {}, 10), 5); // none visible: the end
}

TEST(RackGeometryTest, EdgeBands)
{
    // For a rack 700 wide, x below 24 flips back and x above 676 (700 − 24) flips on. Both bounds
    // belong to the middle band.
    const struct {
        double x;
        int direction;
    } rows[] = {{-5, -1}, {23.9, -1}, {24, 0}, {300, 0}, {676, 0}, {676.1, 1}, {900, 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(RackGeometry::edgeDirection(row.x, 700), row.direction);
    }
}

} // namespace
} // namespace brimlet
