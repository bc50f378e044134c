/*
 * Keeps at most the last four taps of a series and turns their mean interval into a clamped tempo.
 */
#include "core/metronome/TapTempo.h"

#include "core/metronome/MetronomeTempo.h"

#include <cmath>

namespace brimlet {

std::optional<int> TapTempo::tap(MonotonicTime at)
{
    if (!m_taps.empty() && Seconds(at - m_taps.back()) > resetGap) {
        m_taps.clear();
    }
    m_taps.push_back(at);
    if (m_taps.size() > 4) {
        m_taps.erase(m_taps.begin(), m_taps.end() - 4);
    }
    if (m_taps.size() < 2) {
        return std::nullopt;
    }
    // The span is divided by the number of intervals: taps at 0, 0.5, 1.0 and 1.5 s give 1.5 / 3 =
    // 0.5 s, which is 120 bpm.
    const double mean =
        Seconds(m_taps.back() - m_taps.front()).count() / static_cast<double>(m_taps.size() - 1);
    // Taps with equal times give a zero mean, and that would divide by zero below.
    if (mean <= 0) {
        return std::nullopt;
    }
    return MetronomeTempo::clamped(std::llround(60.0 / mean));
}

} // namespace brimlet
