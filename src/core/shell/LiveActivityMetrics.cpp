/*
 * Turns text measured in the activity font into wing widths for the live activities. Every wing is
 * its widest sample, or a floor, plus fixed padding, and the timer builds its sample by zeroing
 * the digits of its formatted time.
 */
#include "core/shell/LiveActivityMetrics.h"

#include "core/timer/TimerFormat.h"

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

// Padding added once per wing, on top of the text width.
constexpr double kWingPadding = 12 + 4;

} // namespace

LiveActivityMetrics::LiveActivityMetrics(const TextMeasure &measure) : m_measure(measure) {}

FontSpec LiveActivityMetrics::font()
{
    return {"JetBrains Mono", 12, FontWeight::Semibold, /*monospaced=*/true};
}

double LiveActivityMetrics::textWidth(std::string_view text) const
{
    const double width = m_measure.width(text, font());
    // An unmeasurable or negative width counts as 0, so every text is at least 1 point; 30.2
    // becomes 32.
    return (std::isfinite(width) ? std::ceil(std::max(width, 0.0)) : 0) + 1;
}

double LiveActivityMetrics::wing(std::string_view sample, double minimum) const
{
    return std::max(textWidth(sample), minimum) + kWingPadding;
}

double LiveActivityMetrics::wingWidth(Seconds duration) const
{
    std::string sample = TimerFormat::remaining(duration);
    // A text such as 12:34 becomes 00:00, so its width follows the text's shape and not its
    // current value.
    std::replace_if(
        sample.begin(), sample.end(), [](char c) { return c >= '0' && c <= '9'; }, '0');
    return wing(sample, 25);
}

double LiveActivityMetrics::claudeFinishedWing() const
{
    // The wing is as wide as the larger of the mascot and the text.
    return std::max(kMascotWidth, textWidth("DONE")) + kWingPadding;
}

double LiveActivityMetrics::claudeWorkingWing() const
{
    // The same sizing rule, with a one-character sample.
    return std::max(kMascotWidth, textWidth("\u273D")) + kWingPadding;
}

} // namespace brimlet
