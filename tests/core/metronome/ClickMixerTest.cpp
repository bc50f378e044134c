/*
 * Checks ClickMixer, which mixes scheduled metronome sounds into rendered blocks of samples at
 * exact frame positions. Clicks are scheduled by frame on a running timeline, and render writes
 * the next block and advances position. clear, reset and setVolume change what later blocks hold.
 * Each expectation is built independently by expectedStream and compared with exact float
 * equality.
 */
#include "core/metronome/ClickMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace brimlet {
namespace {

// Each entry is one call to schedule: the sound, the accent, and the frame on the mixer's timeline
// where the first sample lands.
struct Scheduled {
    MetronomeSound sound;
    ClickAccent accent;
    std::int64_t frame;
};

/// Renders \p total frames in blocks whose sizes cycle through \p sizes.
std::vector<float> renderInBlocks(
    ClickMixer &mixer, std::size_t total, const std::vector<std::size_t> &sizes)
{
    // The buffer is filled with -1 so that a frame the mixer leaves unwritten cannot match the
    // expected silence of 0.
    std::vector<float> output(total, -1.0F);
    std::size_t done = 0;
    for (std::size_t i = 0; done < total; ++i) {
        // The last block is cut to what is left, so the total need not be a multiple of any block
        // size.
        const std::size_t size = std::min(sizes[i % sizes.size()], total - done);
        mixer.render(std::span<float>(output).subspan(done, size));
        done += size;
    }
    return output;
}

/// What the stream must hold: each block added at its frame, in the order scheduled.
std::vector<float> expectedStream(const std::vector<Scheduled> &clicks, std::size_t total)
{
    std::vector<float> output(total, 0.0F);
    // Sounds are summed in schedule order because float addition depends on order and the
    // comparison is exact. Frames before 0 or past total are dropped, so a click at -300
    // contributes only its tail.
    for (const auto &click : clicks) {
        const auto samples = *MetronomeSounds::samples(click.sound, click.accent);
        for (std::size_t k = 0; k < samples.size(); ++k) {
            const std::int64_t frame = click.frame + static_cast<std::int64_t>(k);
            if (frame >= 0 && frame < static_cast<std::int64_t>(total)) {
                output[static_cast<std::size_t>(frame)] += samples[k];
            }
        }
    }
    return output;
}

TEST(ClickMixerTest, PlacesEachClickOnItsFrameWhateverTheBlockSizes)
{
    const std::vector<Scheduled> clicks = {
        {MetronomeSound::Click, ClickAccent::Accented, 0},
        {MetronomeSound::Woodblock, ClickAccent::Normal, 1023}, // across the 1024 edge
        {MetronomeSound::Click, ClickAccent::Normal, 4095},
        {MetronomeSound::Beep, ClickAccent::Normal, 9000},
        {MetronomeSound::Hihat, ClickAccent::Accented, 9500}, // overlaps the beep
        {MetronomeSound::Click, ClickAccent::Normal, 9600}, // and a third voice on top
        {MetronomeSound::Hihat, ClickAccent::Normal, 24000},
        {MetronomeSound::Click, ClickAccent::Normal, -300}, // started before the stream: its tail
    };
    constexpr std::size_t kTotal = 30000;
    const auto expected = expectedStream(clicks, kTotal);

    // Block sizes run from single frames up past the gaps between clicks, plus a mixed cycle. This
    // makes clicks start, cross and end at every kind of block edge.
    const std::vector<std::vector<std::size_t>> patterns = {
        {1},
        {2},
        {3},
        {7},
        {64},
        {127},
        {128},
        {480},
        {1000},
        {1024},
        {4096},
        {1, 4096, 333, 17},
    };
    for (const auto &pattern : patterns) {
        SCOPED_TRACE(testing::Message()
            << "first block size " << pattern.front() << ", pattern of " << pattern.size());
        ClickMixer mixer;
        for (const auto &click : clicks) {
            ASSERT_TRUE(mixer.schedule(click.sound, click.accent, click.frame));
        }
        const auto output = renderInBlocks(mixer, kTotal, pattern);
        ASSERT_EQ(output, expected);
        // position counts every frame rendered, whatever the block sizes.
        EXPECT_EQ(mixer.position(), static_cast<std::int64_t>(kTotal));
    }

    // And the expectation itself puts a lone click exactly where it was asked for.
    const auto lone = expectedStream({{MetronomeSound::Click, ClickAccent::Normal, 4095}}, 6000);
    const auto click = *MetronomeSounds::samples(MetronomeSound::Click, ClickAccent::Normal);
    // The plain click is 720 frames long and holds two zero samples of its own, which explains the
    // count of zeros.
    EXPECT_EQ(std::vector<float>(lone.begin() + 4095, lone.begin() + 4095 + 720), click);
    EXPECT_EQ(std::count(lone.begin(), lone.end(), 0.0F), 6000 - 720 + 2); // silent outside
}

TEST(ClickMixerTest, ClicksScheduledWhileRenderingLandOnTheirFrames)
{
    ClickMixer mixer;
    EXPECT_EQ(mixer.position(), std::nullopt);
    std::vector<float> output(512 * 100);
    std::vector<Scheduled> clicks;
    // Schedule each click a little ahead of the render position, as the main thread does.
    for (std::size_t done = 0; done < output.size(); done += 512) {
        // position is empty until the first render, so the first click goes 4800 frames after 0.
        // One click every 20 blocks over 100 blocks gives five clicks, each scheduled while the
        // timeline is already running.
        const std::int64_t position = mixer.position().value_or(0);
        if (done % (512 * 20) == 0) {
            const Scheduled click{MetronomeSound::Click, ClickAccent::Normal, position + 4800};
            ASSERT_TRUE(mixer.schedule(click.sound, click.accent, click.frame));
            clicks.push_back(click);
        }
        mixer.render(std::span<float>(output).subspan(done, 512));
    }
    ASSERT_GE(clicks.size(), 4U);
    EXPECT_EQ(output, expectedStream(clicks, output.size()));
}

TEST(ClickMixerTest, ClearSilencesWhatWasQueuedButNotWhatComesAfter)
{
    const auto click = *MetronomeSounds::samples(MetronomeSound::Beep, ClickAccent::Normal);
    ClickMixer mixer;
    mixer.schedule(MetronomeSound::Beep, ClickAccent::Normal, 100);
    mixer.schedule(MetronomeSound::Beep, ClickAccent::Normal, 10000);
    std::vector<float> output(1000);
    // The beep starting at 100 is still sounding at frame 1000, so the clear has to cut a voice
    // mid-sound. The beep at 10000 is dropped from the queue.
    mixer.render(output); // the first beep is sounding at the end of this block
    mixer.clear();
    mixer.schedule(MetronomeSound::Beep, ClickAccent::Normal, 5000);
    std::vector<float> rest(15000);
    mixer.render(rest);
    // Nothing of the first beep after the clear, nothing of the second, all of the third.
    EXPECT_EQ(
        std::vector<float>(rest.begin(), rest.begin() + 4000), std::vector<float>(4000, 0.0F));
    // The beep at 5000 lands 4000 frames into rest, since rest starts at frame 1000. The
    // 2880-frame beep holds two zeros of its own.
    EXPECT_EQ(std::vector<float>(rest.begin() + 4000, rest.begin() + 4000 + 2880), click);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), 0.0F), 15000 - 2880 + 2);

    // A clear that the renderer has not seen yet still drops what was queued before it only.
    ClickMixer queued;
    // Schedule, clear and schedule reach the renderer together, so the clear must apply only to
    // what came before it.
    queued.schedule(MetronomeSound::Beep, ClickAccent::Normal, 0);
    queued.clear();
    queued.schedule(MetronomeSound::Beep, ClickAccent::Normal, 3000);
    std::vector<float> stream(6000);
    queued.render(stream);
    EXPECT_EQ(stream, expectedStream({{MetronomeSound::Beep, ClickAccent::Normal, 3000}}, 6000));
}

TEST(ClickMixerTest, VolumeScalesFromTheNextBlockAndIsClamped)
{
    const auto beep = *MetronomeSounds::samples(MetronomeSound::Beep, ClickAccent::Normal);
    ClickMixer mixer;
    mixer.schedule(MetronomeSound::Beep, ClickAccent::Normal, 0);
    std::vector<float> first(1000);
    std::vector<float> second(1880);
    mixer.render(first);
    // The volume change lands between blocks. The first 1000 frames play at full level, and the
    // remaining 1880 frames of the 2880-frame beep play at half.
    mixer.setVolume(0.5F);
    mixer.render(second);
    for (std::size_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(first[i], beep[i]) << i;
    }
    for (std::size_t i = 0; i < 1880; ++i) {
        ASSERT_EQ(second[i], beep[1000 + i] * 0.5F) << i;
    }

    const struct {
        float requested;
        // NaN is kept as 0 and infinity as 1, like any other value outside 0..1.
        float kept;
    } rows[] = {
        {0.25F, 0.25F},
        {0.0F, 0.0F},
        {1.0F, 1.0F},
        {1.5F, 1.0F},
        {-0.2F, 0.0F},
        {std::numeric_limits<float>::quiet_NaN(), 0.0F},
        {std::numeric_limits<float>::infinity(), 1.0F},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.requested);
        mixer.setVolume(row.requested);
        EXPECT_EQ(mixer.volume(), row.kept);
    }
}

TEST(ClickMixerTest, RefusesSilenceAndAFullQueueAndCachesEachSoundOnce)
{
    ClickMixer mixer;
    EXPECT_FALSE(mixer.schedule(MetronomeSound::Silent, ClickAccent::Accented, 0));
    EXPECT_EQ(mixer.cachedSoundCount(), 0U);

    // kQueueCapacity clicks 10 frames apart alternate accents, so only two sounds are cached. One
    // more click is refused while the queue is full.
    for (std::size_t i = 0; i < ClickMixer::kQueueCapacity; ++i) {
        ASSERT_TRUE(mixer.schedule(MetronomeSound::Click,
            i % 2 ? ClickAccent::Accented : ClickAccent::Normal,
            static_cast<std::int64_t>(i) * 10));
    }
    EXPECT_FALSE(mixer.schedule(MetronomeSound::Click, ClickAccent::Normal, 0));
    EXPECT_EQ(mixer.cachedSoundCount(), 2U); // the two accents, apart

    // The renderer empties the queue; voices beyond its fixed pool are dropped, not crashed on.
    std::vector<float> output(4096);
    mixer.render(output);
    // Rendering drained the queue, so scheduling works again.
    EXPECT_TRUE(mixer.schedule(MetronomeSound::Click, ClickAccent::Normal, 5000));
    for (const float sample : output) {
        ASSERT_TRUE(std::isfinite(sample));
    }
}

TEST(ClickMixerTest, ResetStartsTheTimelineAgainWithNothingQueued)
{
    ClickMixer mixer;
    // The first click at 100 has not started when reset comes after 50 frames. Neither it nor the
    // click at 200 is heard, and position counts from 0 again.
    mixer.schedule(MetronomeSound::Click, ClickAccent::Normal, 100);
    std::vector<float> output(50);
    mixer.render(output);
    mixer.schedule(MetronomeSound::Click, ClickAccent::Normal, 200);
    mixer.reset();
    EXPECT_EQ(mixer.position(), std::nullopt);

    std::vector<float> after(1000);
    mixer.render(after);
    EXPECT_EQ(after, std::vector<float>(1000, 0.0F));
    EXPECT_EQ(mixer.position(), 1000);
}

} // namespace
} // namespace brimlet
