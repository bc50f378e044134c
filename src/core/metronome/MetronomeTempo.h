#pragma once

namespace brimlet {

/// The tempo bounds of the metronome, in beats per minute.
struct MetronomeTempo {
    static constexpr int minimum = 30;
    static constexpr int maximum = 300;
    static constexpr int defaultBPM = 120;

    static constexpr int clamped(long long bpm)
    {
        return static_cast<int>(bpm < minimum ? minimum : bpm > maximum ? maximum : bpm);
    }
};

} // namespace brimlet
