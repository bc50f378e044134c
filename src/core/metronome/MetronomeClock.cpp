/*
 * Converts between beat numbers and sample times through a list of segments, each holding the beat
 * and sample it starts at, its samples per beat, its bar length and the beat its bars count from.
 * Lookups scan the segments from the end for the last one starting at or before the query, so the
 * list must ascend in both beat and sample. beat() inverts beatTime() with a floor estimate and
 * then corrects it by one beat so that the two agree despite rounding. withTempo and
 * withBeatsPerBar return new clocks that keep earlier segments and splice in a new one at the
 * given beat.
 */
#include "core/metronome/MetronomeClock.h"

#include "core/metronome/MetronomeTempo.h"

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

/// Nearest integer, halves away from zero.
std::int64_t nearest(double value)
{
    // llround turns 2.5 into 3 and -2.5 into -3, so every beat lands on a whole sample.
    return static_cast<std::int64_t>(std::llround(value));
}

} // namespace

MetronomeClock::MetronomeClock(
    int bpm, int beatsPerBar, std::int64_t startSample, double sampleRate)
    : m_sampleRate(sampleRate)
{
    // The first segment starts at beat 0 and counts bars from there. A bar length below 1 becomes
    // 1, so the modulo in beat() never divides by zero.
    m_segments.push_back({0, startSample, samplesPerBeat(bpm), std::max(beatsPerBar, 1), 0});
}

// Takes the segments as given; callers build them in ascending order of both fromBeat and
// startSample.
MetronomeClock::MetronomeClock(std::vector<Segment> segments, double sampleRate)
    : m_segments(std::move(segments)), m_sampleRate(sampleRate)
{
}

double MetronomeClock::samplesPerBeat(int bpm) const
{
    // For example, 48000 Hz at 120 bpm gives 48000 * 60 / 120 = 24000 samples per beat; the tempo
    // is clamped first.
    return m_sampleRate * 60.0 / MetronomeTempo::clamped(bpm);
}

const MetronomeClock::Segment &MetronomeClock::segmentForBeat(std::int64_t beat) const
{
    // Beats before every segment fall back to the first one, so they extrapolate backwards at its
    // tempo.
    for (auto segment = m_segments.rbegin(); segment != m_segments.rend(); ++segment) {
        if (segment->fromBeat <= beat) {
            return *segment;
        }
    }
    return m_segments.front();
}

const MetronomeClock::Segment &MetronomeClock::segmentForSample(std::int64_t sample) const
{
    for (auto segment = m_segments.rbegin(); segment != m_segments.rend(); ++segment) {
        if (segment->startSample <= sample) {
            return *segment;
        }
    }
    return m_segments.front();
}

std::int64_t MetronomeClock::beatTime(std::int64_t beat) const
{
    const auto &segment = segmentForBeat(beat);
    // For a segment from beat 4 at sample 96000 with 24000 samples per beat, beat 6 gives 96000 +
    // 48000 = 144000. Rounding the whole offset, rather than adding up rounded beats, keeps drift
    // from building up.
    return segment.startSample
        + nearest(segment.samplesPerBeat * static_cast<double>(beat - segment.fromBeat));
}

std::optional<BeatPosition> MetronomeClock::beat(std::int64_t sample) const
{
    if (sample < m_segments.front().startSample) {
        return std::nullopt;
    }
    const auto &segment = segmentForSample(sample);
    // The floor estimate can miss by one, because rounded beat times may fall a sample either side
    // of the exact value.
    auto number = segment.fromBeat
        + static_cast<std::int64_t>(
            std::floor(static_cast<double>(sample - segment.startSample) / segment.samplesPerBeat));
    // Together with the next check, this enforces beatTime(number) <= sample < beatTime(number +
    // 1), using the same rounding that beatTime applies.
    if (sample < beatTime(number)) {
        --number;
    }
    if (sample >= beatTime(number + 1)) {
        ++number;
    }
    // The bar layout comes from the segment that owns the corrected beat, which need not be the
    // segment that holds the sample.
    const auto &bar = segmentForBeat(number);
    // In C++, % keeps the sign of the dividend: -2 % 3 gives -2, which the next step turns into 1.
    auto inBar = (number - bar.barStartBeat) % bar.beatsPerBar;
    if (inBar < 0) {
        inBar += bar.beatsPerBar;
    }
    return BeatPosition{number, static_cast<int>(inBar)};
}

MetronomeClock MetronomeClock::withTempo(int bpm, std::int64_t fromBeat) const
{
    // The old segment's bar length and origin carry over, so a tempo change does not move the bar
    // lines.
    const auto &old = segmentForBeat(fromBeat);
    // The start is taken from the old map, so beat fromBeat keeps its sample time.
    const auto start = beatTime(fromBeat);
    const auto length = samplesPerBeat(bpm);
    std::vector<Segment> segments;
    for (const auto &segment : m_segments) {
        // A segment that starts exactly at fromBeat is dropped, and the new one takes its place.
        if (segment.fromBeat < fromBeat) {
            segments.push_back(segment);
        }
    }
    segments.push_back({fromBeat, start, length, old.beatsPerBar, old.barStartBeat});
    for (const auto &segment : m_segments) {
        if (segment.fromBeat > fromBeat) {
            // Later segments keep their bar layout but take the new tempo, with their starts
            // recomputed. For example, start 96000, length 20000 and fromBeat 4 put a segment at
            // beat 8 on 96000 + 80000 = 176000.
            segments.push_back({segment.fromBeat,
                start + nearest(length * static_cast<double>(segment.fromBeat - fromBeat)), length,
                segment.beatsPerBar, segment.barStartBeat});
        }
    }
    return MetronomeClock(std::move(segments), m_sampleRate);
}

MetronomeClock MetronomeClock::withBeatsPerBar(int beatsPerBar, std::int64_t fromBeat) const
{
    const int length = std::max(beatsPerBar, 1);
    const auto &old = segmentForBeat(fromBeat);
    const auto start = beatTime(fromBeat);
    std::vector<Segment> segments;
    for (const auto &segment : m_segments) {
        if (segment.fromBeat < fromBeat) {
            segments.push_back(segment);
        }
    }
    // The tempo in force is kept, and setting the bar origin to fromBeat makes that beat a
    // downbeat.
    segments.push_back({fromBeat, start, old.samplesPerBeat, length, fromBeat});
    for (const auto &segment : m_segments) {
        if (segment.fromBeat > fromBeat) {
            // Later segments keep their times and tempos but take the new bar length and origin.
            segments.push_back(
                {segment.fromBeat, segment.startSample, segment.samplesPerBeat, length, fromBeat});
        }
    }
    return MetronomeClock(std::move(segments), m_sampleRate);
}

} // namespace brimlet
