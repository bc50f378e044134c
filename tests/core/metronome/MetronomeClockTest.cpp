/*
 * Checks how MetronomeClock maps beat numbers to sample times at 48 kHz and back. The mapping
 * depends on a start sample, a clamped tempo, and chained tempo or bar-length changes at given
 * beats, which add segments.
 */
#include "core/metronome/MetronomeClock.h"

#include <gtest/gtest.h>

#include <random>

namespace brimlet {
namespace {

constexpr double kRate = 48000;

TEST(MetronomeClockTest, MapsBeatsToSamplesAndBack)
{
    // At 120 bpm a beat is 24000 samples, so beat 0 is at the start sample 4800 and beat 1 at
    // 28800. Before the start there is no beat, and every sample up to the next beat time belongs
    // to the current beat.
    const MetronomeClock clock(120, 4, 4800, kRate);
    EXPECT_EQ(clock.beatTime(0), 4800);
    EXPECT_EQ(clock.beatTime(1), 28800);
    EXPECT_EQ(clock.beatTime(-1), 4800 - 24000); // extrapolates backwards
    EXPECT_EQ(clock.beat(4799), std::nullopt);
    EXPECT_EQ(clock.beat(4800), (BeatPosition{0, 0}));
    EXPECT_EQ(clock.beat(28799), (BeatPosition{0, 0}));
    EXPECT_EQ(clock.beat(28800), (BeatPosition{1, 1}));
}

TEST(MetronomeClockTest, ClampsTempoBeforeComputingTheBeatLength)
{
    const struct {
        int bpm;
        std::int64_t samplesPerBeat;
    } rows[] = {{30, 96000}, {300, 9600}, {20, 96000}, {400, 9600}, {120, 24000}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.bpm);
        EXPECT_EQ(MetronomeClock(row.bpm, 4, 0, kRate).beatTime(1), row.samplesPerBeat);
    }
}

TEST(MetronomeClockTest, TempoChangeKeepsTheBeatAndTheBar)
{
    // Beat 5 stays at 4800 + 5 × 24000 = 124800. From there a beat is 48000 samples long, and beat
    // 6 is still third in its 4-beat bar.
    const auto clock = MetronomeClock(120, 4, 4800, kRate).withTempo(60, 5);
    EXPECT_EQ(clock.beatTime(5), 124800);
    EXPECT_EQ(clock.beatTime(6), 172800);
    EXPECT_EQ(clock.beat(172800), (BeatPosition{6, 2}));
}

TEST(MetronomeClockTest, BarLengthChangeStartsABarWithoutMovingAnyBeat)
{
    const MetronomeClock common(120, 4, 0, kRate);
    // Beats before 6 keep the 4-beat bar, and beat 6 starts a 3-beat bar. So bar positions run
    // 0..3, then 0, 1, then 0, 1, 2.
    const auto clock = common.withBeatsPerBar(3, 6);
    const int expected[] = {0, 1, 2, 3, 0, 1, 0, 1, 2, 0};
    for (int beat = 0; beat < 10; ++beat) {
        SCOPED_TRACE(beat);
        EXPECT_EQ(clock.beatTime(beat), common.beatTime(beat));
        EXPECT_EQ(clock.beat(clock.beatTime(beat))->inBar, expected[beat]);
    }
}

TEST(MetronomeClockTest, LaterSegmentsKeepTheirMetreButFollowANewTempo)
{
    const auto clock = MetronomeClock(120, 4, 0, kRate).withBeatsPerBar(3, 8).withTempo(60, 4);
    // The tempo change at beat 4 also stretches the beats in the later 3-beat segment, which still
    // starts a bar at beat 8.
    EXPECT_EQ(clock.beatTime(8), clock.beatTime(4) + 4 * 48000);
    EXPECT_EQ(clock.beat(clock.beatTime(8))->inBar, 0);
    EXPECT_EQ(clock.segmentCount(), 3u);
}

// Across many random chains of changes at awkward tempos, every beat time maps back to its own
// beat and the sample just before it still belongs to the previous beat.
TEST(MetronomeClockTest, BeatTimesRoundTripAcrossChainsOfChanges)
{
    // A fixed seed keeps the chains the same on every run.
    std::mt19937 random(127);
    std::uniform_int_distribution<int> tempo(30, 300);
    std::uniform_int_distribution<int> bar(1, 7);
    std::uniform_int_distribution<int> gap(1, 40);
    for (int chain = 0; chain < 20; ++chain) {
        MetronomeClock clock(127, 4, 12345 * chain, kRate);
        std::int64_t beat = 0;
        for (int change = 0; change < 25; ++change) {
            beat += gap(random);
            // Every third change is a bar length and the rest are tempos, at gaps of 1 to 40
            // beats. Checking 200 beats past the last change covers extrapolation.
            clock = (change % 3 == 0) ? clock.withBeatsPerBar(bar(random), beat)
                                      : clock.withTempo(tempo(random), beat);
        }
        for (std::int64_t index = 0; index < beat + 200; ++index) {
            const auto time = clock.beatTime(index);
            const auto position = clock.beat(time);
            ASSERT_TRUE(position) << "chain " << chain << " beat " << index;
            ASSERT_EQ(position->number, index) << "chain " << chain;
            if (index > 0) {
                ASSERT_EQ(clock.beat(time - 1)->number, index - 1) << "chain " << chain;
            }
        }
    }
}

} // namespace
} // namespace brimlet
