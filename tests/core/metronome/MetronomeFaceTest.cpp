/*
 * Checks MetronomeFace, which turns metronome state into what the tile draws and acts on its keys.
 * It covers one pad per beat of the bar with the heard beat lit, and a beat dot that flashes
 * briefly. It also covers how long to wait before each needs redrawing, which pads a beat change
 * touches, the keys for each tile size, and what each key press does to the model and to haptic
 * feedback.
 */
#include "core/metronome/MetronomeFace.h"

#include "support/FakeHapticFeedback.h"
#include "support/IslandTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace brimlet {
namespace {

/// Each pad as a short text: "[" marks the downbeat's outline, "*" a lit pad, then its number.
std::string drawn(const std::vector<PadFace> &pads)
{
    // The downbeat is drawn in brackets and other beats in parentheses, so the strings in the rows
    // show outline, light and number at once.
    std::string text;
    for (const auto &pad : pads) {
        text += std::string(pad.isDownbeat ? "[" : "(") + (pad.isLit ? "*" : "") + pad.number
            + (pad.isDownbeat ? "]" : ")");
    }
    return text;
}

TEST(MetronomeFaceTest, OnePadPerBeatWithTheHeardBeatLit)
{
    const struct {
        TimeSignature signature;
        std::optional<int> lit;
        bool numbered;
        const char *pads;
    } rows[] = {
        {{4, 4}, std::nullopt, false, "[]()()()"}, {{4, 4}, 0, true, "[*1](2)(3)(4)"},
        {{4, 4}, 2, true, "[1](2)(*3)(4)"}, {{3, 4}, 2, false, "[]()(*)"},
        {{7, 8}, 6, true, "[1](2)(3)(4)(5)(6)(*7)"},
        {{2, 4}, 3, true, "[1](2)"}, // a position from a longer bar lights nothing
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.signature.display());
        EXPECT_EQ(drawn(MetronomeFace::pads(row.signature, row.lit, row.numbered)), row.pads);
    }
    // litOpacity is set on each pad whether it is lit or not: 1.0 for the downbeat and 0.75 for
    // the others.
    const auto pads = MetronomeFace::pads({4, 4}, 1, false);
    EXPECT_DOUBLE_EQ(pads[0].litOpacity, 1.0);
    EXPECT_DOUBLE_EQ(pads[1].litOpacity, 0.75);
}

TEST(MetronomeFaceTest, BeatDotFlashesForTheFirstMomentsOfEachHeardBeat)
{
    // The flash lasts 0.12 s from the start of the heard beat, at 1.0 for the downbeat and 0.75
    // for other beats. Otherwise, and when stopped, the dot rests at 0.2.
    const struct {
        const char *name;
        std::optional<BeatPhase> phase;
        BeatDotFace dot;
    } rows[] = {
        {"stopped", std::nullopt, {false, 0.2}},
        {"downbeat just heard", BeatPhase{0, Seconds(0)}, {true, 1.0}},
        {"downbeat, late in the flash", BeatPhase{0, Seconds(0.119)}, {true, 1.0}},
        {"downbeat, flash over", BeatPhase{0, Seconds(0.12)}, {false, 0.2}},
        {"other beat", BeatPhase{2, Seconds(0.05)}, {true, 0.75}},
        {"other beat, resting", BeatPhase{2, Seconds(0.4)}, {false, 0.2}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MetronomeFace::beatDot(row.phase), row.dot);
    }
}

TEST(MetronomeFaceTest, TheDotAndThePadsSleepUntilTheirNextChange)
{
    // At 120 bpm a beat lasts half a second: the dot is lit for its first 0.12 s and dark for the
    // rest; the pads change only on the next beat.
    const Seconds beat(0.5);
    // The dot waits until the flash ends or, once past it, until the next beat. The pads wait only
    // for the next beat. A wait never falls below 0.002 s. A 0.05 s retry is given for a phase
    // past the beat's length, before its start, with no known length, or NaN.
    const struct {
        const char *name;
        BeatPhase phase;
        double dotWait;
        double padsWait;
    } rows[] = {
        {"beat just heard: to the end of the flash", {0, Seconds(0), beat}, 0.12, 0.5},
        {"late in the flash", {1, Seconds(0.1), beat}, 0.02, 0.4},
        {"flash over: to the next beat", {1, Seconds(0.12), beat}, 0.38, 0.38},
        {"just before the next beat: never a busy wait", {1, Seconds(0.4999999), beat}, 0.002,
            0.002},
        {"woken a hair late, past the beat's length", {1, Seconds(0.5001), beat}, 0.05, 0.05},
        {"beat length unknown: look again soon", {1, Seconds(0.3), Seconds(0)}, 0.05, 0.05},
        {"before the beat's own time", {1, Seconds(-0.01), beat}, 0.05, 0.05},
        {"not a number", {1, Seconds(std::nan("")), beat}, 0.05, 0.05},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(MetronomeFace::untilDotChanges(row.phase).count(), row.dotWait, 1e-6);
        EXPECT_NEAR(MetronomeFace::untilNextBeat(row.phase).count(), row.padsWait, 1e-6);
        // Waking then, the dot has really changed (or the beat is still unknown).
        if (row.phase.secondsIntoBeat >= Seconds(0)
            && row.phase.beatLength > row.phase.secondsIntoBeat && row.dotWait > 0.01) {
            const BeatPhase before = row.phase;
            BeatPhase after = row.phase;
            after.secondsIntoBeat += Seconds(row.dotWait);
            if (after.secondsIntoBeat >= after.beatLength) {
                after.secondsIntoBeat -= after.beatLength;
            }
            EXPECT_NE(MetronomeFace::beatDot(before).isFlashing,
                MetronomeFace::beatDot(after).isFlashing);
        }
    }
}

TEST(MetronomeFaceTest, ABeatChangesOnlyThePadsTheLightLeavesAndReaches)
{
    // Changed pads are the indices whose drawing differs. These are the pad the light leaves, the
    // pad it reaches, any pad that exists on only one side, and every pad when the numbers appear.
    const auto pads = [](int beats, std::optional<int> lit) {
        return MetronomeFace::pads({beats, 4}, lit, true);
    };
    const struct {
        const char *name;
        std::vector<PadFace> before;
        std::vector<PadFace> after;
        std::vector<std::size_t> changed;
    } rows[] = {
        {"same beat", pads(4, 2), pads(4, 2), {}},
        {"next beat", pads(4, 0), pads(4, 1), {0, 1}},
        {"bar wraps", pads(4, 3), pads(4, 0), {0, 3}},
        {"started", pads(4, std::nullopt), pads(4, 0), {0}},
        {"stopped", pads(4, 2), pads(4, std::nullopt), {2}},
        {"a beat added", pads(3, 1), pads(4, 1), {3}},
        {"a beat taken away", pads(4, 3), pads(3, std::nullopt), {3}},
        {"numbers come", MetronomeFace::pads({4, 4}, 1, false), pads(4, 1), {0, 1, 2, 3}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MetronomeFace::changedPads(row.before, row.after), row.changed);
    }
}

TEST(MetronomeFaceTest, WideTileHasLabelNumbersAndTempoKeys)
{
    // The small tile shows only Start or Stop. The wide one adds Tap, minus and plus before a gap,
    // a larger tempo and pads, a label, and pad numbers.
    const struct {
        WidgetSize size;
        bool running;
        std::vector<std::string> keys;
        double tempoSize;
        double padSide;
        bool label;
    } rows[] = {
        {WidgetSize::Small, false, {"Start*"}, 26, 14, false},
        {WidgetSize::Small, true, {"Stop*"}, 26, 14, false},
        {WidgetSize::Wide, false, {"Tap", "\u2212", "+", "| Start*"}, 30, 22, true},
        {WidgetSize::Wide, true, {"Tap", "\u2212", "+", "| Stop*"}, 30, 22, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << units(row.size) << row.running);
        // Using 137 bpm in 6/8 checks that the tempo and signature texts come from the arguments,
        // and that six pads come from the six beats.
        const auto face = MetronomeFace::widget(137, {6, 8}, row.running, 0, row.size);
        std::vector<std::string> keys;
        for (const auto &key : face.keys) {
            keys.push_back((key.afterGap ? "| " : "") + key.label + (key.isPrimary ? "*" : ""));
        }
        EXPECT_EQ(keys, row.keys);
        EXPECT_EQ(face.tempo, "137");
        EXPECT_EQ(face.signature, "6/8");
        EXPECT_EQ(face.tempoSize, row.tempoSize);
        EXPECT_EQ(face.padSide, row.padSide);
        EXPECT_EQ(face.hasLabel, row.label);
        ASSERT_EQ(face.pads.size(), 6u);
        EXPECT_EQ(face.pads[0].number.empty(), !row.label);
    }
    const auto wide = MetronomeFace::widget(120, {4, 4}, false, std::nullopt, WidgetSize::Wide);
    EXPECT_EQ(wide.keys[0].help, "Tap the tempo");
    EXPECT_EQ(wide.keys[1].help, "Slower");
    EXPECT_EQ(wide.keys[2].help, "Faster");
}

TEST(MetronomeFaceTest, EachKeyDoesWhatItShows)
{
    // The rig supplies the models, and advancing rig.scheduler spaces the presses in time, so the
    // two taps are 0.5 s apart.
    IslandTestRig rig;
    MetronomeModel &metronome = rig.models.metronome;
    FakeHapticFeedback &haptic = rig.models.haptic;
    metronome.setBpm(100);

    // One press after another on the face the tile shows at that moment.
    const struct {
        WidgetSize size;
        double wait; // seconds since the press before
        std::string key;
        std::string after;
        int haptics;
    } presses[] = {
        {WidgetSize::Wide, 0, "Tap", "stopped at 100", 0},
        {WidgetSize::Wide, 0.5, "Tap", "stopped at 120", 0},
        {WidgetSize::Wide, 0, "+", "stopped at 121", 1},
        {WidgetSize::Wide, 0, "\u2212", "stopped at 120", 1},
        {WidgetSize::Small, 0, "Start", "running at 120", 0},
        {WidgetSize::Wide, 0, "Stop", "stopped at 120", 0},
    };
    // A single tap leaves the tempo at 100, and a second tap 0.5 s later sets 60 / 0.5 = 120 bpm.
    // Only plus and minus give haptic feedback, one each. Each press reads its keys from the face
    // for its own size, so Start is found on the small face and Stop on the wide one.
    for (const auto &press : presses) {
        SCOPED_TRACE(press.key);
        rig.scheduler.advance(Seconds(press.wait));
        const std::vector<MetronomeKey> keys = MetronomeFace::widget(
            metronome.bpm(), metronome.signature(), metronome.isRunning(), std::nullopt, press.size)
                                                   .keys;
        const auto key = std::find_if(keys.begin(), keys.end(),
            [&](const MetronomeKey &drawn) { return drawn.label == press.key; });
        ASSERT_NE(key, keys.end());
        // The counter is reset before each press so that it counts only this press.
        haptic.alignments = 0;
        MetronomeFace::perform(*key, metronome, haptic);

        const std::string after = std::string(metronome.isRunning() ? "running" : "stopped")
            + " at " + std::to_string(metronome.bpm());
        EXPECT_EQ(after, press.after);
        EXPECT_EQ(haptic.alignments, press.haptics);
    }
}

} // namespace
} // namespace brimlet
