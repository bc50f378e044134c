#pragma once

#include "core/metronome/MetronomeModel.h"
#include "core/metronome/TimeSignature.h"
#include "core/rack/WidgetLayout.h"
#include "core/shell/KeyFace.h"
#include "core/shell/TextRoll.h"

#include <optional>
#include <string>
#include <vector>

namespace brimlet {

class HapticFeedback;

enum class MetronomeAction { Tap, Slower, Faster, Start, Stop };
using MetronomeKey = KeyFace<MetronomeAction>;

/// One pad of the beat row.
struct PadFace {
    bool isLit = false;
    /// Opacity of the accent fill while lit: full on the downbeat, softer on the others.
    double litOpacity = 1;
    /// The downbeat's pad is always outlined in the accent colour.
    bool isDownbeat = false;
    /// The beat's number, empty when the pads are unnumbered.
    std::string number;

    friend bool operator==(const PadFace &, const PadFace &) = default;
};

/// The live activity's beat dot.
struct BeatDotFace {
    /// The first moments of a heard beat: lit and glowing.
    bool isFlashing = false;
    double opacity = 0.2;

    friend bool operator==(const BeatDotFace &, const BeatDotFace &) = default;
};

/// The metronome widget as drawn on one frame.
struct MetronomeWidgetFace {
    std::string signature;
    std::string tempo;
    double tempoSize = 26;
    double padSide = 14;
    /// The wide tile has a "Metronome" label above the tempo.
    bool hasLabel = false;
    std::vector<PadFace> pads;
    std::vector<MetronomeKey> keys;

    friend bool operator==(const MetronomeWidgetFace &, const MetronomeWidgetFace &) = default;
};

/// The faces of the metronome: its widget and its live activity.
struct MetronomeFace {
    /// How long the live activity's dot stays lit after each heard click.
    static constexpr Seconds kFlash{0.12};
    /// The widget's tempo rolls its digits as a value that counts up, whichever way it moved.
    static constexpr TextRoll kTempoRoll{RollDirection::Up, Spring{0.5, 0.85}};

    /// One pad per beat of the bar, the one at \p litPosition lit.
    static std::vector<PadFace> pads(
        TimeSignature signature, std::optional<int> litPosition, bool numbered);
    /// The pads whose drawing differs between \p before and \p after, a pad that only one of
    /// them has included: a beat changes two pads, the one going dark and the one lighting up.
    static std::vector<std::size_t> changedPads(
        const std::vector<PadFace> &before, const std::vector<PadFace> &after);
    static BeatDotFace beatDot(std::optional<BeatPhase> phase);
    /// How long the dot keeps the face it has at \p phase: to the end of the flash, or to the
    /// next heard beat; a short wait when that is unknown, so a view looks again soon.
    static Seconds untilDotChanges(const BeatPhase &phase);
    /// How long until the next heard beat, when the pads change; a short wait when that is
    /// unknown.
    static Seconds untilNextBeat(const BeatPhase &phase);
    static MetronomeWidgetFace widget(int bpm, TimeSignature signature, bool isRunning,
        std::optional<int> litPosition, WidgetSize size);

    /// Does what \p key showed.
    static void perform(const MetronomeKey &key, MetronomeModel &model, HapticFeedback &haptic);
};

} // namespace brimlet
