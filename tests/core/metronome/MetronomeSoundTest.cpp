/*
 * Checks the metronome's sound names and the sample blocks made for each sound and accent. Names
 * must round-trip exactly through their raw values. Each block is checked for length, silent ends,
 * a peak under the gain and equal output on repeat calls. The envelope, the click waveform and the
 * hi-hat noise generator are then recomputed here, sample by sample.
 */
#include "core/metronome/MetronomeSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace brimlet {
namespace {

TEST(MetronomeSoundTest, RawValuesRoundTripAndNothingElseParses)
{
    for (const MetronomeSound sound : kAllMetronomeSounds) {
        SCOPED_TRACE(std::string(rawValue(sound)));
        EXPECT_EQ(metronomeSoundFromRawValue(rawValue(sound)), sound);
    }
    // Parsing is exact: case, spacing, hyphens and plurals all fail.
    for (const std::string_view text : {"Click", "", " click", "hi-hat", "clicks"}) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(metronomeSoundFromRawValue(text), std::nullopt);
    }
    // The display name differs from the raw value.
    EXPECT_EQ(displayName(MetronomeSound::Hihat), "Hi-hat");
}

TEST(MetronomeSoundsTest, BlocksHaveTheirLengthsStartAndEndSilentAndStayUnderTheGain)
{
    const struct {
        MetronomeSound sound;
        ClickAccent accent;
        std::size_t length;
    } rows[] = {
        {MetronomeSound::Click, ClickAccent::Normal, 720},
        {MetronomeSound::Click, ClickAccent::Accented, 720},
        {MetronomeSound::Woodblock, ClickAccent::Normal, 1920},
        {MetronomeSound::Woodblock, ClickAccent::Accented, 1920},
        {MetronomeSound::Hihat, ClickAccent::Normal, 1440},
        {MetronomeSound::Hihat, ClickAccent::Accented, 2160},
        {MetronomeSound::Beep, ClickAccent::Normal, 2880},
        {MetronomeSound::Beep, ClickAccent::Accented, 2880},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.sound))
            + (row.accent == ClickAccent::Accented ? " accented" : ""));
        // At 48 000 samples a second, 720 samples is 15 ms; only the hi-hat is longer when
        // accented.
        const auto block = MetronomeSounds::samples(row.sound, row.accent);
        ASSERT_TRUE(block.has_value());
        ASSERT_EQ(block->size(), row.length);
        // Both ends are exactly zero because the envelope is zero at index 0 and at the last
        // index.
        EXPECT_EQ(block->front(), 0.0F);
        EXPECT_EQ(block->back(), 0.0F);
        float peak = 0;
        for (const float sample : *block) {
            ASSERT_TRUE(std::isfinite(sample));
            peak = std::max(peak, std::abs(sample));
        }
        EXPECT_LE(peak, MetronomeSounds::kGain);
        EXPECT_GT(peak, 0.05F) << "the block should be audible";
        EXPECT_EQ(MetronomeSounds::samples(row.sound, row.accent), block) << "not deterministic";
    }
    // Silent has no block for either accent.
    EXPECT_EQ(MetronomeSounds::samples(MetronomeSound::Silent, ClickAccent::Normal), std::nullopt);
    EXPECT_EQ(
        MetronomeSounds::samples(MetronomeSound::Silent, ClickAccent::Accented), std::nullopt);
}

TEST(MetronomeSoundsTest, EnvelopeRisesOverOneMillisecondAndFallsToZeroAtTheEnd)
{
    const struct {
        std::size_t index;
        std::size_t length;
        std::size_t fadeOut;
        double gain;
    } rows[] = {
        {0, 720, 96, 0.0}, {24, 720, 96, 0.5}, // half way up the 48-sample rise
        {48, 720, 96, 1.0}, {300, 720, 96, 1.0}, {719 - 48, 720, 96, 0.5}, // half way down the fall
        {719, 720, 96, 0.0}, {2879 - 120, 2880, 240, 0.5},
        {2, 20, 96, 2.0 / 48}, // a block shorter than both fades takes the smaller
        {10, 20, 96, 9.0 / 96}, {20, 20, 96, 0.0}, // past the end
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.index << " of " << row.length);
        // The gain is the smaller of a 48-sample rise, index / 48, and a fall ending at the last
        // index, (length - 1 - index) / fadeOut: for index 10 of 20 the rise is 10/48, but the
        // fall 9/96 is smaller; at or past the length the gain is 0.
        EXPECT_DOUBLE_EQ(MetronomeSounds::envelope(row.index, row.length, row.fadeOut), row.gain);
    }
}

TEST(MetronomeSoundsTest, ClickSamplesFollowTheDecayingSineUnderTheEnvelope)
{
    const auto block = MetronomeSounds::samples(MetronomeSound::Click, ClickAccent::Normal);
    ASSERT_TRUE(block.has_value());
    for (const std::size_t i : {1, 24, 100, 650}) {
        const double t = static_cast<double>(i) / 48000;
        // The expected sample is the envelope times a 2000 Hz sine decaying with a 3 ms time
        // constant, scaled by 0.8.
        const double expected = MetronomeSounds::envelope(i, 720, 96)
            * std::sin(2 * std::numbers::pi * 2000 * t) * std::exp(-t / 0.003) * 0.8;
        EXPECT_NEAR((*block)[i], expected, 1e-6) << i;
    }
    // The accent raises the pitch: the accented click crosses zero sooner.
    const auto accented = MetronomeSounds::samples(MetronomeSound::Click, ClickAccent::Accented);
    // At 2000 Hz a period is 24 samples, so sample 10 is still in the positive half, while the
    // accented click's higher pitch has already crossed zero.
    EXPECT_LT((*accented)[10], 0.0F);
    EXPECT_GT((*block)[10], 0.0F);
}

TEST(MetronomeSoundsTest, HihatNoiseIsTheHalvedDifferenceOfAWrappingGenerator)
{
    const auto noise = MetronomeSounds::hihatNoise(3, 4);
    std::uint32_t state = 3;
    float previous = 0;
    for (std::size_t i = 0; i < noise.size(); ++i) {
        // Done in 64 bits and reduced, so the wrap is checked rather than assumed.
        state = static_cast<std::uint32_t>(
            (std::uint64_t{state} * 1664525 + 1013904223) % (1ULL << 32));
        // The state divided by 2^32 maps to white noise in [-1, 1).
        const float white = 2.0F * static_cast<float>(state / 4294967296.0) - 1.0F;
        // Each output is half the step from the previous white value, and the previous value
        // starts at 0.
        EXPECT_FLOAT_EQ(noise[i], (white - previous) * 0.5F) << i;
        previous = white;
    }
    // The first state is 3 * 1664525 + 1013904223 without wrapping.
    EXPECT_FLOAT_EQ(
        noise[0], (2.0F * static_cast<float>(1018897798.0 / 4294967296.0) - 1.0F) * 0.5F);

    // Every hi-hat of one accent is the same; the accent uses another seed, longer and louder.
    const auto normal = *MetronomeSounds::samples(MetronomeSound::Hihat, ClickAccent::Normal);
    const auto accented = *MetronomeSounds::samples(MetronomeSound::Hihat, ClickAccent::Accented);
    // The first 100 samples differ because the accent uses another seed.
    EXPECT_NE(std::vector<float>(accented.begin(), accented.begin() + 100),
        std::vector<float>(normal.begin(), normal.begin() + 100));
    const auto energy = [](const std::vector<float> &block) {
        double sum = 0;
        for (const float s : block) {
            sum += double{s} * s;
        }
        return sum;
    };
    // The accented block carries more than twice the energy of the normal one.
    EXPECT_GT(energy(accented), 2 * energy(normal));

    // White noise differenced has no DC: the mean stays near zero.
    const auto longNoise = MetronomeSounds::hihatNoise(3, 48000);
    double mean = 0;
    for (const float s : longNoise) {
        mean += s;
    }
    // The differences telescope, so the sum is half the last white value and the mean is at most
    // 0.5 / 48 000, far inside 1e-3.
    EXPECT_NEAR(mean / 48000, 0.0, 1e-3);
}

} // namespace
} // namespace brimlet
