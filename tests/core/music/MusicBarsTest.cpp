/*
 * Tests MusicBars, which moves a row of level bars toward target levels with a spring. play draws
 * new random targets at once and then on every beat, rest returns the bars to the resting level,
 * and advance moves time on. drawn and framesUntilChange let a caller skip frames that would look
 * the same. The tests pin the pixel snapping, the beat timing, independence from frame length, and
 * that skipped frames never hide a change.
 */
#include "core/music/MusicBars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

const Spring kSpring{0.3, 0.92};
// Thirty frames a second, so 90 frames make three seconds.
constexpr Seconds kFrame{1.0 / 30};
constexpr double kMiddle = 16;

bool allAt(const MusicFace::Levels &levels, double level)
{
    return std::all_of(levels.begin(), levels.end(),
        [level](double value) { return std::abs(value - level) < 1e-9; });
}

TEST(MusicBarsTest, BarsAreDrawnOnWholePixelsAroundTheirMiddle)
{
    // Bars snap to whole device pixels centred on the middle: a middle on a pixel edge gets an
    // even pixel count, and one inside a pixel gets an odd count. Resting at 5.2 points around 16
    // rounds to 6, so the top is 16 - 3 = 13; around 16.5 it rounds to 5, so the top is 14. At two
    // pixels a point, 5.2 points is 10.4 pixels, taken as 10, which is 5 points with the top at
    // 13.5.
    const struct {
        const char *name;
        double level;
        double middle;
        double ratio;
        double top;
        double height;
    } rows[] = {
        {"resting, 5.2 points, rounds to an even count", 0.2, 16, 1, 13, 6},
        {"highest", 1, 16, 1, 9, 14},
        {"half", 0.5, 16, 1, 12, 8},
        {"a middle inside a pixel takes an odd count", 0.2, 16.5, 1, 14, 5},
        {"an odd count stays inside the box", 1, 16.5, 1, 10, 13},
        {"two pixels a point", 0.2, 16, 2, 13.5, 5},
        {"two pixels a point, highest", 1, 16, 2, 9, 14},
        {"a spring's overshoot stays in the box", 1.1, 16, 1, 9, 14},
        {"below nothing is no bar", -1, 16, 1, 16, 0},
        {"a broken pixel ratio counts as one", 0.5, 16, std::nan(""), 12, 8},
        {"no ratio counts as one", 0.5, 16, 0, 12, 8},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const MusicBars::Extent extent = MusicBars::drawnBar(row.level, row.middle, row.ratio);
        EXPECT_DOUBLE_EQ(extent.top, row.top);
        EXPECT_DOUBLE_EQ(extent.height, row.height);
    }
}

TEST(MusicBarsTest, PlayingTakesNewLevelsAtOnceAndEveryBeat)
{
    // Built with the same second argument, two MusicBars draw the same levels, which the
    // frame-slicing test relies on.
    MusicBars bars(kSpring, 7);
    EXPECT_FALSE(bars.isMoving());
    EXPECT_TRUE(allAt(bars.shownLevels(), MusicFace::kRestingLevel));

    bars.play();
    const MusicFace::Levels first = bars.targetLevels();
    for (const double level : first) {
        EXPECT_GE(level, MusicFace::kLowestPlayingLevel);
        EXPECT_LE(level, 1.0);
    }
    // Just short of one beat period the targets hold; 0.02 s more crosses the beat and new targets
    // arrive.
    bars.advance(MusicFace::kBarPeriod - Seconds(0.01));
    EXPECT_EQ(bars.targetLevels(), first) << "no beat before its time";
    bars.advance(Seconds(0.02));
    EXPECT_NE(bars.targetLevels(), first);
    bars.play();
    EXPECT_NE(bars.targetLevels(), first) << "playing again keeps the beat going";

    bars.rest();
    EXPECT_TRUE(allAt(bars.targetLevels(), MusicFace::kRestingLevel));
    // Two seconds of resting span several beat times, yet no new targets come, and the spring
    // settles fully.
    bars.advance(Seconds(2));
    EXPECT_TRUE(allAt(bars.targetLevels(), MusicFace::kRestingLevel)) << "no beat while resting";
    EXPECT_TRUE(allAt(bars.shownLevels(), MusicFace::kRestingLevel));
    EXPECT_FALSE(bars.isMoving());
}

TEST(MusicBarsTest, TheMotionDoesNotDependOnHowTimeIsCutIntoFrames)
{
    MusicBars whole(kSpring, 11);
    MusicBars framed(kSpring, 11);
    whole.play();
    framed.play();
    // Three seconds hold many beats, some of them inside a frame.
    whole.advance(Seconds(3));
    for (int frame = 0; frame < 90; ++frame) {
        framed.advance(kFrame);
    }
    // Beats fall at the same moments however time is sliced, so the targets must match exactly.
    // The shown levels come from stepping the spring, so they may differ by rounding.
    EXPECT_EQ(whole.targetLevels(), framed.targetLevels());
    for (std::size_t index = 0; index < MusicFace::kBarCount; ++index) {
        EXPECT_NEAR(whole.shownLevels()[index], framed.shownLevels()[index], 1e-9);
    }
}

TEST(MusicBarsTest, NoFrameLeftOutWouldHaveDrawnSomethingNew)
{
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        MusicBars bars(kSpring, 3);
        bars.play();
        int frames = 0;
        int drawn = 0;
        int planned = 0;
        // Three seconds playing, then the pause and the bars' settling.
        while (frames < 300) {
            // After 90 frames the bars are told to rest, so the loop covers both playing and
            // settling.
            if (frames >= 90 && bars.isPlaying()) {
                bars.rest();
            }
            // The loop advances through every frame in between and checks that each one draws the
            // same as before.
            const int until = bars.framesUntilChange(kFrame, kMiddle, ratio);
            if (until == 0) {
                // Only bars told to rest may report that nothing will change again.
                ASSERT_GE(frames, 90) << "a playing track always has a next frame";
                break;
            }
            ASSERT_LE(until, MusicBars::kLookAhead);
            ++planned;
            const MusicBars::Drawn before = bars.drawn(kMiddle, ratio);
            for (int skipped = 1; skipped < until; ++skipped) {
                bars.advance(kFrame);
                ASSERT_EQ(bars.drawn(kMiddle, ratio), before) << "frame " << frames + skipped;
            }
            bars.advance(kFrame);
            frames += until;
            drawn += bars.drawn(kMiddle, ratio) != before ? 1 : 0;
        }
        ASSERT_LT(frames, 300) << "the bars came to rest";
        // Most planned frames draw something; the rest look past a beat whose levels were not
        // drawn yet.
        EXPECT_GE(drawn * 4, planned * 3);
        EXPECT_LT(planned, frames) << "some frames were left out";

        // Settled out of sight of any pixel: later frames would draw the same.
        const MusicBars::Drawn last = bars.drawn(kMiddle, ratio);
        // settle finishes the motion at once. The last drawn frame already showed the settled
        // bars, so nothing further is planned.
        bars.settle();
        EXPECT_FALSE(bars.isMoving());
        EXPECT_EQ(bars.drawn(kMiddle, ratio), last);
        EXPECT_EQ(bars.framesUntilChange(kFrame, kMiddle, ratio), 0);
    }
}

} // namespace
} // namespace brimlet
