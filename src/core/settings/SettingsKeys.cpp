/*
 * Converts the display choice between its enum, its stored text and its shown name, clamps widget
 * spacing to its range, and builds the default for every setting key. registerDefaults hands that
 * dictionary to a SettingsStore in one call, so every getter sees these values until something
 * else is stored under a key.
 */
#include "core/settings/SettingsKeys.h"

#include "core/metronome/TimeSignature.h"
#include "core/rack/WidgetLayout.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

namespace display_choice {

std::string_view rawValue(DisplayChoice choice)
{
    // Each enumerator returns inside the switch; the return after it is reached only by a value
    // outside the enum, and it yields the built-in text.
    switch (choice) {
    case DisplayChoice::BuiltIn:
        return "builtIn";
    case DisplayChoice::Main:
        return "main";
    }
    return "builtIn";
}

std::optional<DisplayChoice> fromRawValue(std::string_view text)
{
    // Matching is exact and case-sensitive, so "Main" or " main" gives none.
    for (const auto choice : allCases) {
        if (rawValue(choice) == text) {
            return choice;
        }
    }
    return std::nullopt;
}

DisplayChoice fromSetting(std::optional<std::string_view> text)
{
    // A missing setting and an unknown text both fall back to BuiltIn, so this always yields a
    // choice.
    return text ? fromRawValue(*text).value_or(DisplayChoice::BuiltIn) : DisplayChoice::BuiltIn;
}

std::string_view displayName(DisplayChoice choice)
{
    switch (choice) {
    case DisplayChoice::BuiltIn:
        return "Built-in display";
    case DisplayChoice::Main:
        return "Main display";
    }
    return "Built-in display";
}

} // namespace display_choice

double SettingsKeys::SpacingRange::clamp(double points) const
{
    // NaN fails every comparison, so std::clamp would pass it through unchanged; it maps to the
    // lower bound instead. Infinities clamp normally: with widgetSpacingRange, -inf gives 8 and
    // 100 gives 80.
    if (std::isnan(points)) {
        return lowerBound;
    }
    return std::clamp(points, lowerBound, upperBound);
}

SettingsDictionary SettingsKeys::defaults()
{
    // Each value is built as the exact SettingValue alternative its readers expect: std::string
    // for texts, std::int64_t for the tempo, and 60.0 rather than 60 so that spacing is stored as
    // a double.
    return {
        {std::string(hideInFullscreen), true},
        {std::string(hoverDelay), 0.1},
        {std::string(displayChoice), std::string("builtIn")},
        {std::string(accent), std::string("lime")},
        {std::string(timerSound), std::string("Glass")},
        {std::string(timerNotifications), true},
        {std::string(widgetLayout), WidgetLayout::defaultLayout().storedValue()},
        {std::string(widgetSpacingAutomatic), false},
        {std::string(widgetSpacing), 60.0},
        {std::string(liveActivityPriority), std::string("music")},
        {std::string(musicShowOtherApps), true},
        {std::string(musicLiveActivity), true},
        {std::string(metronomeBPM), std::int64_t{120}},
        {std::string(metronomeSignature), TimeSignature::common().display()},
        {std::string(metronomeSound), std::string("click")},
        {std::string(metronomeVolume), 0.8},
        {std::string(metronomeAccent), true},
        {std::string(claudeApprovalAlerts), true},
        {std::string(claudeApprovalSound), false},
        {std::string(claudeFinishedActivity), true},
        {std::string(claudeWorkingActivity), true},
        {std::string(keepAwakeDisplay), false},
        {std::string(keepAwakeWhileClaude), true},
        {std::string(keepAwakeLiveActivity), true},
        {std::string(claudeAnswerFromIsland), true},
    };
}

void SettingsKeys::registerDefaults(SettingsStore &store)
{
    store.registerDefaults(defaults());
}

} // namespace brimlet
