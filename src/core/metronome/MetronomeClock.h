#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace brimlet {

/// A beat and its 0-based place in its bar.
struct BeatPosition {
    std::int64_t number = 0;
    int inBar = 0;

    friend bool operator==(const BeatPosition &, const BeatPosition &) = default;
};

/// Maps beat numbers to sample times of the audio output and back, as a piecewise tempo map:
/// a change takes effect from a given beat on, so beats already handed to the audio engine keep
/// their exact sample times and the click stream never jumps.
class MetronomeClock
{
public:
    MetronomeClock(int bpm, int beatsPerBar, std::int64_t startSample, double sampleRate);

    /// Sample time of beat \p beat; beats before the start extrapolate backwards.
    std::int64_t beatTime(std::int64_t beat) const;
    /// The beat sounding at \p sample (from its own sample time up to the next beat's); nothing
    /// before the first beat.
    std::optional<BeatPosition> beat(std::int64_t sample) const;
    /// A copy whose tempo changes at \p fromBeat, which keeps its sample time.
    MetronomeClock withTempo(int bpm, std::int64_t fromBeat) const;
    /// A copy whose bars are \p beatsPerBar long from \p fromBeat on, which starts a bar.
    MetronomeClock withBeatsPerBar(int beatsPerBar, std::int64_t fromBeat) const;

    double sampleRate() const { return m_sampleRate; }
    std::size_t segmentCount() const { return m_segments.size(); }

    friend bool operator==(const MetronomeClock &, const MetronomeClock &) = default;

private:
    struct Segment {
        std::int64_t fromBeat = 0;
        std::int64_t startSample = 0;
        double samplesPerBeat = 0;
        int beatsPerBar = 1;
        std::int64_t barStartBeat = 0;

        friend bool operator==(const Segment &, const Segment &) = default;
    };

    MetronomeClock(std::vector<Segment> segments, double sampleRate);
    const Segment &segmentForBeat(std::int64_t beat) const;
    const Segment &segmentForSample(std::int64_t sample) const;
    double samplesPerBeat(int bpm) const;

    std::vector<Segment> m_segments;
    double m_sampleRate = 48000;
};

} // namespace brimlet
