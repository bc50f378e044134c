#pragma once

#include "core/Clock.h"
#include "core/TextMeasure.h"

#include <string_view>

namespace brimlet {

/// Widths of the live activities beside the notch. Each activity whose text changes sizes its
/// wing from a sample at least as wide as any value it shows, so the island never breathes while
/// the value ticks; the island's hover zone and every activity view use these same numbers.
class LiveActivityMetrics
{
public:
    static constexpr double kMusicWing = 37;
    /// The agent mascot: 17 cells of 1.5 points, rounded up.
    static constexpr double kMascotWidth = 26;

    /// \p measure must outlive the metrics.
    explicit LiveActivityMetrics(const TextMeasure &measure);

    /// The 12-point semibold monospaced font every activity's text is set in.
    static FontSpec font();

    /// Width of \p text in the activity font, rounded up, plus 1.
    double textWidth(std::string_view text) const;
    /// max(text width of \p sample, \p minimum) plus the wing's padding.
    double wing(std::string_view sample, double minimum) const;
    /// The timer's wing for a countdown of \p duration: its time text with every digit a 0.
    double wingWidth(Seconds duration) const;
    double metronomeWing() const { return wing("000", 8); }
    double keepAwakeWing() const { return wing("00:00", 14); }
    double claudeFinishedWing() const;
    double claudeWorkingWing() const;

private:
    const TextMeasure &m_measure;
};

} // namespace brimlet
