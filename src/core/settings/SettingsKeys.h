#pragma once

#include "core/settings/SettingsStore.h"

#include <array>
#include <optional>
#include <string_view>

namespace brimlet {

/// Where the island lives.
enum class DisplayChoice { BuiltIn, Main };

namespace display_choice {
inline constexpr std::array<DisplayChoice, 2> allCases = {
    DisplayChoice::BuiltIn, DisplayChoice::Main};
/// "builtIn" or "main".
std::string_view rawValue(DisplayChoice choice);
std::optional<DisplayChoice> fromRawValue(std::string_view text);
/// Any text but exactly "main", or none at all, is the built-in display.
DisplayChoice fromSetting(std::optional<std::string_view> text);
std::string_view displayName(DisplayChoice choice);
} // namespace display_choice

/// The names of every user setting, with their registered defaults.
struct SettingsKeys {
    static constexpr std::string_view hideInFullscreen = "hideInFullscreen";
    static constexpr std::string_view hoverDelay = "hoverDelay";
    static constexpr std::string_view displayChoice = "displayChoice";
    static constexpr std::string_view accent = "accent";
    static constexpr std::string_view timerSound = "timerSound";
    static constexpr std::string_view timerNotifications = "timerNotifications";
    static constexpr std::string_view widgetLayout = "widgetLayout";
    static constexpr std::string_view widgetSpacingAutomatic = "widgetSpacingAutomatic";
    static constexpr std::string_view widgetSpacing = "widgetSpacing";
    static constexpr std::string_view liveActivityPriority = "liveActivityPriority";
    static constexpr std::string_view musicShowOtherApps = "musicShowOtherApps";
    static constexpr std::string_view musicLiveActivity = "musicLiveActivity";
    static constexpr std::string_view metronomeBPM = "metronomeBPM";
    static constexpr std::string_view metronomeSignature = "metronomeSignature";
    static constexpr std::string_view metronomeSound = "metronomeSound";
    static constexpr std::string_view metronomeVolume = "metronomeVolume";
    static constexpr std::string_view metronomeAccent = "metronomeAccent";
    static constexpr std::string_view claudeApprovalAlerts = "claudeApprovalAlerts";
    static constexpr std::string_view claudeApprovalSound = "claudeApprovalSound";
    static constexpr std::string_view claudeFinishedActivity = "claudeFinishedActivity";
    static constexpr std::string_view claudeWorkingActivity = "claudeWorkingActivity";
    static constexpr std::string_view keepAwakeDisplay = "keepAwakeDisplay";
    static constexpr std::string_view keepAwakeWhileClaude = "keepAwakeWhileClaude";
    static constexpr std::string_view keepAwakeLiveActivity = "keepAwakeLiveActivity";
    static constexpr std::string_view claudeAnswerFromIsland = "claudeAnswerFromIsland";

    /// The sounds a timer can end with; "None" plays nothing.
    static constexpr std::array<std::string_view, 5> timerSounds = {
        "Glass", "Ping", "Hero", "Submarine", "None"};

    struct SpacingRange {
        double lowerBound;
        double upperBound;
        double clamp(double points) const;
    };
    /// Points between widgets that the spacing slider offers and the rack accepts.
    static constexpr SpacingRange widgetSpacingRange{8, 80};

    /// Every key with its default value, in registration order.
    static SettingsDictionary defaults();
    /// Registers all defaults in one call; writes nothing persistent.
    static void registerDefaults(SettingsStore &store);
};

} // namespace brimlet
