/*
 * Tests the text-roll helpers. rollColumns pairs the characters of an old and a new text, lined up
 * from their last characters. rollGlyphs gives offset and opacity for the leaving and entering
 * character at a given progress. rollShift moves the shown width between the old and new widths.
 * The faces' roll constants fix a direction and a spring.
 */
#include "core/shell/TextRoll.h"

#include "core/metronome/MetronomeFace.h"
#include "core/timer/TimerFace.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace brimlet {
namespace {

/// A roll written compactly: each place as old>new, "_" for a missing character.
std::string describe(const std::vector<RollColumn> &columns)
{
    std::string text;
    for (const RollColumn &column : columns) {
        if (!text.empty()) {
            text += ' ';
        }
        // An empty side prints as "_", so 99 becoming 100 reads "_>1 9>0 9>0".
        text += (column.before.empty() ? "_" : column.before) + '>'
            + (column.after.empty() ? "_" : column.after);
    }
    return text;
}

// A column rolls when its two characters differ, including when one is missing. Equal characters
// such as the colon stay put, so "120" to itself rolls none, and "1:00" to "0:59" rolls three of
// four.
TEST(TextRollTest, LinesNumbersUpFromTheirLastDigitEvenWhenTheLengthChanges)
{
    const struct {
        const char *before;
        const char *after;
        const char *places;
        int rolling;
    } rows[] = {
        {"4:59", "4:58", "4>4 :>: 5>5 9>8", 1},
        {"1:00", "0:59", "1>0 :>: 0>5 0>9", 3},
        {"10:00", "9:59", "1>_ 0>9 :>: 0>5 0>9", 4},
        {"1:00:00", "59:59", "1>_ :>_ 0>5 0>9 :>: 0>5 0>9", 6},
        {"99", "100", "_>1 9>0 9>0", 3},
        {"100", "99", "1>_ 0>9 0>9", 3},
        {"", "5:00", "_>5 _>: _>0 _>0", 4},
        {"120", "120", "1>1 2>2 0>0", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.before) + " to " + row.after);
        const auto columns = rollColumns(row.before, row.after);
        EXPECT_EQ(describe(columns), row.places);
        int rolling = 0;
        for (const RollColumn &column : columns) {
            rolling += column.rolls() ? 1 : 0;
        }
        EXPECT_EQ(rolling, row.rolling);
    }
}

TEST(TextRollTest, PlacesKeepTheirPositionInEachText)
{
    // 10:00 to 9:59: every place moves one character left, the leading 1 to just before the new
    // text's start, where it fades out.
    const auto columns = rollColumns("10:00", "9:59");
    ASSERT_EQ(columns.size(), 5u);
    for (int place = 0; place < 5; ++place) {
        EXPECT_EQ(columns[std::size_t(place)].beforeIndex, place);
        // With five old characters and four new ones lined up on the right, afterIndex is always
        // beforeIndex minus 1, so the dropped 1 gets -1.
        EXPECT_EQ(columns[std::size_t(place)].afterIndex, place - 1);
    }
}

TEST(TextRollTest, CharactersTravelLessThanTheirRowAndFadeAsTheyGo)
{
    const struct {
        const char *name;
        RollDirection direction;
        double progress;
        // Fields run leavingOffset, leavingOpacity, enteringOffset, enteringOpacity. Going down at
        // progress p, the leaving character moves p times kRollTravel and fades to 1 - p, while
        // the entering one rises from -kRollTravel to 0 with opacity p. Going up flips the signs.
        // At 1.1 only the entering offset goes past, to 0.1 kRollTravel, while the leaving
        // character stays at kRollTravel and opacity stays at 0 and 1.
        RollGlyphs glyphs;
    } rows[] = {
        {"down, start", RollDirection::Down, 0, {0, 1, -kRollTravel, 0}},
        {"down, half way", RollDirection::Down, 0.5, {kRollTravel / 2, 0.5, -kRollTravel / 2, 0.5}},
        {"down, at rest", RollDirection::Down, 1, {kRollTravel, 0, 0, 1}},
        {"up, half way", RollDirection::Up, 0.5, {-kRollTravel / 2, 0.5, kRollTravel / 2, 0.5}},
        // A spring carries the new digit a little past its place, and back.
        {"down, overshoot", RollDirection::Down, 1.1, {kRollTravel, 0, kRollTravel * 0.1, 1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const RollGlyphs glyphs = rollGlyphs(row.direction, row.progress);
        EXPECT_NEAR(glyphs.leavingOffset, row.glyphs.leavingOffset, 1e-9);
        EXPECT_NEAR(glyphs.leavingOpacity, row.glyphs.leavingOpacity, 1e-9);
        EXPECT_NEAR(glyphs.enteringOffset, row.glyphs.enteringOffset, 1e-9);
        EXPECT_NEAR(glyphs.enteringOpacity, row.glyphs.enteringOpacity, 1e-9);
    }
    // Kept under 1 so a character moves less than a full row.
    EXPECT_LT(kRollTravel, 1.0);
}

TEST(TextRollTest, ATextThatChangesLengthResizesInStepWithItsRoll)
{
    // Widths of a 99 that becomes 100 (two and three digits of 10 points) and back.
    const struct {
        const char *name;
        double before;
        double after;
        double progress;
        double shown;
    } rows[] = {
        {"growing, start", 20, 30, 0, 20},
        {"growing, a quarter", 20, 30, 0.25, 22.5},
        {"growing, at rest", 20, 30, 1, 30},
        {"shrinking, half way", 30, 20, 0.5, 25},
        // The spring's overshoot bounces the characters, not the text's size.
        {"growing, overshoot", 20, 30, 1.08, 30},
        {"before the start", 20, 30, -0.1, 20},
        {"no progress known", 20, 30, std::numeric_limits<double>::quiet_NaN(), 30},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The width moves linearly with progress held to 0..1: from 20 to 30 at 0.25 it shows
        // 22.5, below 0 it shows 20, and past 1 it stays at 30. A NaN progress shows the final
        // width.
        EXPECT_NEAR(rollShift(row.before, row.after, row.progress), row.shown, 1e-9);
    }
}

TEST(TextRollTest, EachRollingTextHasItsDirectionAndSpring)
{
    const struct {
        const char *name;
        TextRoll roll;
        TextRoll expected;
    } rows[] = {
        {"timer digits", TimerFace::kTimeRoll, {RollDirection::Down, {0.5, 0.85}}},
        {"metronome tempo", MetronomeFace::kTempoRoll, {RollDirection::Up, {0.5, 0.85}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Timer digits roll down and the metronome tempo rolls up; both use a {0.5, 0.85} spring.
        EXPECT_EQ(row.roll, row.expected);
    }
}

} // namespace
} // namespace brimlet
