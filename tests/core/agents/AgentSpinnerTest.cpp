/*
 * Checks how AgentSpinner picks a frame from the time since its reference date for each agent
 * kind, and the period of each kind. Also checks that Claude's frame list reads the same forwards
 * and backwards. ClaudeMascot's size and cells are checked at two scales, and
 * AgentActivityLayout's insets for given wing and notch widths.
 */
#include "core/agents/AgentSpinner.h"

#include "core/agents/ClaudeMascot.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// 1 January 2001, the spinners' reference date.
const Date kReference = Date(std::chrono::seconds(978307200));

TEST(AgentSpinnerTest, FramesByTimeSinceTheReferenceDate)
{
    // The index is the whole number of periods since the reference, wrapped into the frame count.
    // For Claude, 0.6 s / 0.12 = 5 and 1.44 s gives 12, which wraps to 0 of 12. For Codex, 0.95 s
    // / 0.1 gives 9 and 1 s wraps to 0 of 10.
    const struct {
        AgentKind agent;
        Seconds since;
        std::size_t index;
        std::string_view glyph;
    } rows[] = {
        {AgentKind::Claude, 0s, 0, "\u00B7"},
        {AgentKind::Claude, 0.119s, 0, "\u00B7"},
        {AgentKind::Claude, 0.12s, 1, "\u2722"},
        {AgentKind::Claude, 0.6s, 5, "\u273D"},
        {AgentKind::Claude, 0.72s, 6, "\u273D"},
        {AgentKind::Claude, 1.32s, 11, "\u00B7"},
        {AgentKind::Claude, 1.44s, 0, "\u00B7"},
        {AgentKind::Claude, 1.44s * 1000 + 0.12s, 1, "\u2722"},
        {AgentKind::Codex, 0s, 0, "\u280B"},
        {AgentKind::Codex, 0.1s, 1, "\u2819"},
        {AgentKind::Codex, 0.95s, 9, "\u280F"},
        {AgentKind::Codex, 1s, 0, "\u280B"},
        // Before the reference date the count runs toward zero and still picks a frame.
        {AgentKind::Codex, -0.25s, 8, "\u2807"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.agent)) + " " + std::to_string(row.since.count()));
        // The row's seconds are turned into the Date duration and added to the reference date.
        const Date time = kReference + toDateDuration(row.since);
        EXPECT_EQ(AgentSpinner::frameIndex(row.agent, time), row.index);
        EXPECT_EQ(AgentSpinner::frame(row.agent, time), row.glyph);
    }
}

TEST(AgentSpinnerTest, ClaudeRunsOutAndBackAndCodexStepsFaster)
{
    for (std::size_t index = 0; index < 6; ++index) {
        // Frame i equals frame 11 - i, so frames 5 and 6 are the same glyph, as the 0.6 s and 0.72
        // s rows show.
        EXPECT_EQ(AgentSpinner::kClaudeFrames[index], AgentSpinner::kClaudeFrames[11 - index]);
    }
    EXPECT_DOUBLE_EQ(AgentSpinner::period(AgentKind::Claude).count(), 0.12);
    EXPECT_DOUBLE_EQ(AgentSpinner::period(AgentKind::Codex).count(), 0.1);
}

TEST(ClaudeMascotTest, CellsFollowTheRows)
{
    // 25.5 by 15 at scale 1.5 and 34 by 20 at scale 2 give a base of 17 by 10 units.
    EXPECT_EQ(ClaudeMascot::size(1.5), (Size{25.5, 15}));
    EXPECT_EQ(ClaudeMascot::size(2), (Size{34, 20}));
    const auto cells = ClaudeMascot::cells(2);
    std::size_t filled = 0;
    for (const auto row : ClaudeMascot::kRows) {
        filled += std::size_t(std::count(row.begin(), row.end(), '#'));
    }
    EXPECT_EQ(cells.size(), filled);
    // The third row is filled from edge to edge.
    std::size_t thirdRow = 0;
    for (const auto &cell : cells) {
        // At scale 2 a cell is 2 wide and 4 high. The 34 by 20 size therefore holds 17 columns and
        // 5 rows, and the third row starts at y = 8.
        EXPECT_EQ(cell.width, 2);
        EXPECT_EQ(cell.height, 4);
        EXPECT_LE(cell.maxX(), 34);
        EXPECT_LE(cell.maxY(), 20);
        if (cell.y == 8) {
            ++thirdRow;
        }
    }
    // A full third row has 17 cells, one for each column.
    EXPECT_EQ(thirdRow, 17u);
}

TEST(AgentActivityLayoutTest, InsetsEachWingTwelveOutsideAndFourBesideTheNotch)
{
    const struct {
        double wing, notch;
        AgentActivityLayout layout;
    } rows[] = {
        {42, 185, {12, 26, 231, 26}},
        {50, 200, {12, 34, 254, 34}},
        {10, 100, {12, 0, 114, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.wing);
        EXPECT_EQ(AgentActivityLayout::forWidths(row.wing, row.notch), row.layout);
    }
}

} // namespace
} // namespace brimlet
