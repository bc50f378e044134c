/*
 * Maps widget IDs and sizes to the words shown in the library, the edit chrome and the tray. title
 * and summary return views of string literals, so those views stay valid. The other functions
 * build new strings from units() and title(). nextSize cycles through the sizes that
 * widget_id::sizes allows for a widget.
 */
#include "core/rack/RackTexts.h"

#include <algorithm>
#include <cmath>

namespace brimlet::RackTexts {

std::string_view title(WidgetID id)
{
    switch (id) {
    case WidgetID::Clock:
        return "Clock";
    case WidgetID::Timer:
        return "Timer";
    case WidgetID::Meters:
        return "Meters";
    case WidgetID::Music:
        return "Music";
    case WidgetID::Metronome:
        return "Metronome";
    case WidgetID::Claude:
        return "Agents";
    case WidgetID::ClaudeUsage:
        return "Agent Usage";
    case WidgetID::KeepAwake:
        return "Keep Awake";
    }
    // A value outside the listed enumerators gives an empty view.
    return {};
}

std::string_view summary(WidgetID id)
{
    switch (id) {
    case WidgetID::Clock:
        return "The time and date.";
    case WidgetID::Timer:
        return "Countdown with a live activity in the closed island.";
    case WidgetID::Meters:
        return "CPU, memory and battery at a glance.";
    case WidgetID::Music:
        return "What's playing, with Spotify first.";
    case WidgetID::Metronome:
        return "A step-sequencer metronome with tap tempo.";
    case WidgetID::Claude:
        return "Your Claude Code and Codex sessions, and when they need you.";
    case WidgetID::ClaudeUsage:
        return "Plan limits, context and today's tokens for Claude and Codex.";
    case WidgetID::KeepAwake:
        return "Stop your computer sleeping for a while, or while Claude works.";
    }
    return {};
}

WidgetSize nextSize(WidgetID id, WidgetSize current)
{
    const auto sizes = widget_id::sizes(id);
    const auto found = std::find(sizes.begin(), sizes.end(), current);
    // A current size not in the list becomes position -1, so the first allowed size is offered.
    const auto position = found == sizes.end() ? -1 : found - sizes.begin();
    // With allowed sizes {A, B} and current B, index 1 + 1 = 2 wraps to 0 and gives A.
    return sizes[static_cast<std::size_t>(position + 1) % sizes.size()];
}

std::string unitsLabel(WidgetSize size)
{
    // The unit count comes from units(); the text is that number with "U" appended.
    return std::to_string(units(size)) + "U";
}

std::string unitsText(WidgetSize size)
{
    // The plural is chosen by whether the size is Wide, not from the unit count.
    return std::to_string(units(size)) + (size == WidgetSize::Wide ? " units" : " unit");
}

std::string sizeKeyHelp(WidgetSize next)
{
    return "Switch to " + unitsText(next);
}

std::string sizeKeyAccessibleName(WidgetID id, WidgetSize current)
{
    // Joins the widget's title with the current size, as in "Timer size 2 units".
    return std::string(title(id)) + " size " + unitsText(current);
}

std::string removeKeyAccessibleName(WidgetID id)
{
    return "Remove " + std::string(title(id));
}

std::string librarySizeHelp(WidgetSize size)
{
    return unitsText(size) + " wide";
}

std::string spacingText(double points)
{
    // Truncation goes toward zero, so 60.9 gives "60 PT" and -3.7 gives "-3 PT". NaN and
    // infinities show as 0.
    const double whole = std::isfinite(points) ? std::trunc(points) : 0;
    return std::to_string(static_cast<long long>(whole)) + " PT";
}

} // namespace brimlet::RackTexts
