/*
 * Builds plain descriptions of what the metronome widget and the live activity's beat dot draw,
 * works out how long a view may wait before it must redraw, and turns a pressed key into a call on
 * MetronomeModel. The pads are rebuilt whole on each call, and changedPads compares two builds
 * index by index, so a view can redraw only the pads that differ. Both wait functions fall back to
 * a short fixed delay when the phase holds NaN, infinity or values they cannot use.
 */
#include "core/metronome/MetronomeFace.h"

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

// A bar is never drawn with more pads than fit a wide tile, whatever a signature claims.
constexpr int kMostPads = 16;
// Sound and picture may disagree by a hair at a beat's edge: never wait less than this.
constexpr Seconds kShortestWait{0.002};
// A beat whose time is not known yet is looked at again this soon.
constexpr Seconds kUnknownWait{0.05};

} // namespace

std::vector<PadFace> MetronomeFace::pads(
    TimeSignature signature, std::optional<int> litPosition, bool numbered)
{
    std::vector<PadFace> pads;
    // A negative beat count gives no pads, and a count above kMostPads is cut to 16.
    const int count = std::clamp(signature.beats, 0, kMostPads);
    for (int index = 0; index < count; ++index) {
        PadFace pad;
        // An empty litPosition, or a position past the last pad, lights no pad.
        pad.isLit = litPosition == index;
        pad.litOpacity = index == 0 ? 1.0 : 0.75;
        pad.isDownbeat = index == 0;
        // The numbers are 1-based: pad 0 shows "1".
        pad.number = numbered ? std::to_string(index + 1) : std::string();
        pads.push_back(pad);
    }
    return pads;
}

std::vector<std::size_t> MetronomeFace::changedPads(
    const std::vector<PadFace> &before, const std::vector<PadFace> &after)
{
    std::vector<std::size_t> changed;
    // Runs to the length of the longer vector and always reports indexes that only one vector has.
    // For example, going from 4 pads with pad 0 lit to 3 pads with pad 1 lit reports {0, 1, 3}.
    for (std::size_t index = 0; index < std::max(before.size(), after.size()); ++index) {
        if (index >= before.size() || index >= after.size() || before[index] != after[index]) {
            changed.push_back(index);
        }
    }
    return changed;
}

BeatDotFace MetronomeFace::beatDot(std::optional<BeatPhase> phase)
{
    // The negated comparison treats a NaN time as not flashing. The default BeatDotFace is unlit
    // at opacity 0.2.
    if (!phase || !(phase->secondsIntoBeat < kFlash)) {
        return {};
    }
    return {true, phase->inBar == 0 ? 1.0 : 0.75};
}

Seconds MetronomeFace::untilDotChanges(const BeatPhase &phase)
{
    const Seconds into = phase.secondsIntoBeat;
    // During the flash, wait until it ends: 0.05 s into the beat waits 0.07 s, and 0.119 s waits
    // 0.001 s, raised to 0.002 s.
    if (std::isfinite(into.count()) && into >= Seconds(0) && into < kFlash) {
        return std::max(kShortestWait, kFlash - into);
    }
    // After the flash, the dot next changes when the next beat starts.
    return untilNextBeat(phase);
}

Seconds MetronomeFace::untilNextBeat(const BeatPhase &phase)
{
    const Seconds into = phase.secondsIntoBeat;
    // The negated comparison also rejects a NaN length, a length of 0 (unknown) and a time already
    // at or past the length.
    if (!std::isfinite(into.count()) || into < Seconds(0) || !(phase.beatLength > into)
        || !std::isfinite(phase.beatLength.count())) {
        return kUnknownWait;
    }
    // A beat 0.5 s long and 0.3 s in waits 0.2 s.
    return std::max(kShortestWait, phase.beatLength - into);
}

MetronomeWidgetFace MetronomeFace::widget(int bpm, TimeSignature signature, bool isRunning,
    std::optional<int> litPosition, WidgetSize size)
{
    const bool wide = size == WidgetSize::Wide;
    MetronomeWidgetFace face;
    face.signature = signature.display();
    face.tempo = std::to_string(bpm);
    // The wide tile has larger tempo text, larger and numbered pads, a label and the three extra
    // keys.
    face.tempoSize = wide ? 30 : 26;
    face.padSide = wide ? 22 : 14;
    face.hasLabel = wide;
    face.pads = pads(signature, litPosition, wide);
    if (wide) {
        face.keys.push_back(MetronomeKey::text(MetronomeAction::Tap, "Tap", "Tap the tempo"));
        // The values -1 and +1 travel in key.value and become the steps that perform() passes to
        // changeTempo.
        face.keys.push_back(MetronomeKey::text(MetronomeAction::Slower, "\u2212", "Slower", -1));
        face.keys.push_back(MetronomeKey::text(MetronomeAction::Faster, "+", "Faster", 1));
    }
    // The run key shows Stop while running and Start otherwise. It always comes last and is
    // primary, and on the wide tile it sits after a gap.
    MetronomeKey run = MetronomeKey::text(
        isRunning ? MetronomeAction::Stop : MetronomeAction::Start, isRunning ? "Stop" : "Start");
    run.isPrimary = true;
    run.afterGap = wide;
    face.keys.push_back(run);
    return face;
}

void MetronomeFace::perform(const MetronomeKey &key, MetronomeModel &model, HapticFeedback &haptic)
{
    switch (key.action) {
    case MetronomeAction::Tap:
        model.tap();
        break;
    case MetronomeAction::Slower:
    case MetronomeAction::Faster:
        // The step count comes from the key itself, so one case serves both directions.
        model.changeTempo(key.value, haptic);
        break;
    case MetronomeAction::Start:
        model.start();
        break;
    case MetronomeAction::Stop:
        model.stop();
        break;
    }
}

} // namespace brimlet
