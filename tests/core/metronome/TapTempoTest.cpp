/*
 * Checks tap-tempo estimates from tap times, time-signature parsing, cycling and display, and the
 * tempo clamp.
 */
#include "core/metronome/TapTempo.h"
#include "core/metronome/MetronomeTempo.h"
#include "core/metronome/TimeSignature.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

std::vector<std::optional<int>> tapEvery(double seconds, int count, double startAt = 0)
{
    TapTempo tapTempo;
    std::vector<std::optional<int>> results;
    const MonotonicTime start{};
    for (int index = 0; index < count; ++index) {
        // Tap times are rounded to the clock's tick, so fractional seconds land on exact instants.
        const auto at =
            start + std::chrono::round<MonotonicTime::duration>(Seconds(startAt + seconds * index));
        results.push_back(tapTempo.tap(at));
    }
    return results;
}

TEST(TapTempoTest, EstimatesFromTheLastFourTaps)
{
    using Results = std::vector<std::optional<int>>;
    // The first tap gives nothing and taps 0.5 s apart give 120; 3 s gaps restart the series every
    // time, exactly 2 s still continues at 30, and taps at the same time give nothing.
    EXPECT_EQ(tapEvery(0.5, 3), (Results{std::nullopt, 120, 120}));
    EXPECT_EQ(tapEvery(0.5, 6).back(), 120);
    EXPECT_EQ(tapEvery(0.1, 2).back(), 300); // 600 clamped
    EXPECT_EQ(tapEvery(3, 4), (Results(4, std::nullopt)));
    EXPECT_EQ(tapEvery(2, 2).back(), 30); // a gap of exactly two seconds continues
    EXPECT_EQ(tapEvery(0, 2).back(), std::nullopt);
}

TEST(TapTempoTest, APauseStartsANewSeries)
{
    TapTempo tapTempo;
    const MonotonicTime start{};
    using namespace std::chrono_literals;
    tapTempo.tap(start);
    EXPECT_EQ(tapTempo.tap(start + 1s), 60);
    // The 2.5 s gap ends the series, so this tap starts a new one, and the next, 0.5 s later,
    // gives 120.
    EXPECT_EQ(tapTempo.tap(start + 3500ms), std::nullopt);
    EXPECT_EQ(tapTempo.tap(start + 4s), 120);
}

TEST(TimeSignatureTest, StoredFormAndCycling)
{
    EXPECT_EQ(TimeSignature::fromStoredValue("3/4"), (TimeSignature{3, 4}));
    for (const auto text : {"", "12/8", "03/4", "3 / 4"}) {
        SCOPED_TRACE(text);
        // Text that does not match exactly falls back to common time, as does a missing value.
        EXPECT_EQ(TimeSignature::fromStoredValue(text), TimeSignature::common());
    }
    EXPECT_EQ(TimeSignature::fromStoredValue(std::nullopt), TimeSignature::common());
    EXPECT_EQ((TimeSignature{7, 8}).next(), (TimeSignature{2, 4}));
    EXPECT_EQ((TimeSignature{12, 8}).next(), (TimeSignature{3, 4}));
    EXPECT_EQ((TimeSignature{6, 8}).display(), "6/8");
    // Tempos clamp to 30..300.
    EXPECT_EQ(MetronomeTempo::clamped(20), 30);
    EXPECT_EQ(MetronomeTempo::clamped(400), 300);
}

} // namespace
} // namespace brimlet
