/*
 * Describes each settings tab as sections of rows for a settings window: small builders fill in a
 * row's control, key, texts and choices, and settingsSections builds a fresh list per tab.
 * Alongside are the helpers the window needs while it runs: slider scales that turn positions into
 * stored numbers and labels, whether a row is enabled, which choice a picker shows, and the texts
 * for the sound preview, the version and the Spotify control.
 */
#include "core/settings/SettingsForm.h"

#include "core/metronome/MetronomeSound.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace brimlet {
namespace {

SettingRow toggle(std::string_view key, std::string_view title, std::string_view detail)
{
    SettingRow row;
    row.control = RowControl::Switch;
    row.key = key;
    row.title = title;
    row.detail = detail;
    return row;
}

// Rows for controls the window draws itself carry no key unless the caller sets one, as the accent
// swatches do.
SettingRow special(RowControl control, std::string_view title = {}, std::string_view detail = {})
{
    SettingRow row;
    row.control = control;
    row.title = title;
    row.detail = detail;
    return row;
}

// A menu row gets no fallback here; callers set fallbackChoice when an unknown stored text should
// still show a choice.
SettingRow picker(std::string_view key, std::string_view title, std::vector<SettingChoice> choices)
{
    SettingRow row;
    row.control = RowControl::MenuPicker;
    row.key = key;
    row.title = title;
    row.choices = std::move(choices);
    return row;
}

std::vector<SettingChoice> timerSoundChoices()
{
    std::vector<SettingChoice> choices;
    for (const auto name : SettingsKeys::timerSounds) {
        choices.push_back({name, name});
    }
    return choices;
}

std::vector<SettingChoice> metronomeSoundChoices()
{
    std::vector<SettingChoice> choices;
    for (const auto sound : kAllMetronomeSounds) {
        // Metronome sounds store their raw value but show their display name, so the shown name
        // can differ from what is saved.
        choices.push_back({displayName(sound), rawValue(sound)});
    }
    return choices;
}

std::vector<SettingChoice> displayChoices()
{
    std::vector<SettingChoice> choices;
    for (const auto choice : display_choice::allCases) {
        choices.push_back({display_choice::displayName(choice), display_choice::rawValue(choice)});
    }
    return choices;
}

std::vector<SettingsSection> generalSections()
{
    SettingsSection login;
    // No key is set, so the settings store holds nothing for this row.
    login.rows.push_back(special(RowControl::LaunchAtLogin, "Launch at login",
        "Start Brimlet automatically when you log in."));
    login.rows.push_back(toggle(SettingsKeys::hideInFullscreen, "Hide when an app is fullscreen",
        "Keeps the island out of the way of videos, games and presentations. A timer's done "
        "alert still shows."));
    SettingsSection updates;
    // Nothing here can check for updates: whatever installed Brimlet keeps it up to date.
    updates.rows.push_back(special(RowControl::Updates, "Updates",
        "Brimlet is updated by the package manager or the build that installed it."));
    updates.rows.push_back(special(RowControl::VersionAndCheck));
    return {login, updates};
}

std::vector<SettingsSection> islandSections()
{
    SettingRow priority;
    priority.control = RowControl::SegmentedPicker;
    priority.key = SettingsKeys::liveActivityPriority;
    priority.title = "Live activity priority";
    priority.detail = "Which one shows in the closed island when music plays during a timer. A "
                      "finished timer always shows.";
    priority.choices = {{"Music", "music"}, {"Timer", "timer"}};
    // With fallback 0, a missing or unknown stored text shows as Music.
    priority.fallbackChoice = 0;

    SettingRow spacing;
    spacing.control = RowControl::Slider;
    spacing.key = SettingsKeys::widgetSpacing;
    spacing.title = "Space between widgets";
    spacing.detail = "The island resizes to fit.";
    // Steps of 4 across the key's range; text() shows the value truncated to whole points.
    spacing.slider = {SettingsKeys::widgetSpacingRange.lowerBound,
        SettingsKeys::widgetSpacingRange.upperBound, 4, SliderFormat::WholePoints};
    // While the automatic spacing switch is on, isRowEnabled turns this slider off.
    spacing.disabledWhileOn = SettingsKeys::widgetSpacingAutomatic;

    SettingRow hover;
    hover.control = RowControl::Slider;
    hover.key = SettingsKeys::hoverDelay;
    hover.title = "Open on hover after";
    hover.detail = "How long the pointer rests on the closed island before it opens.";
    // From 0 to 0.5 seconds by 0.05 gives positions 0 through 10.
    hover.slider = {0, 0.5, 0.05, SliderFormat::Seconds};

    SettingRow display = picker(SettingsKeys::displayChoice, "Show on", displayChoices());
    display.detail = "Without a laptop's built-in screen, or with its lid closed, the island uses "
                     "the main display.";
    display.fallbackChoice = 0;

    SettingRow swatches = special(RowControl::AccentSwatches, "Accent");
    // The swatch row stores its pick under the accent key, although special() sets none.
    swatches.key = SettingsKeys::accent;

    // Each inner pair is a section's rows and an empty second field, which keepAwakeSections fills
    // with a note; the automatic switch sits directly above the slider it disables.
    return {
        {{priority}, {}},
        {{toggle(SettingsKeys::widgetSpacingAutomatic, "Automatic spacing",
              "Widgets spread out to fill the island. Turn off to set the space between them "
              "yourself."),
             spacing},
            {}},
        {{hover, display}, {}},
        {{swatches, special(RowControl::AccentPreview)}, {}},
    };
}

std::vector<SettingsSection> timerSections()
{
    SettingRow sound = picker(SettingsKeys::timerSound, "Sound when done", timerSoundChoices());
    sound.preview = SoundPreview::TimerSound;
    return {{{sound,
                 toggle(SettingsKeys::timerNotifications, "Notify when a timer ends",
                     "Also posts a desktop notification, so you see it even when you're not "
                     "looking at the island.")},
        {}}};
}

std::vector<SettingsSection> musicSections()
{
    return {
        {{toggle(SettingsKeys::musicShowOtherApps, "Show other apps",
              "When Spotify isn't playing, show browsers and other media players. Spotify "
              "always comes first."),
             toggle(SettingsKeys::musicLiveActivity, "Music live activity",
                 "Cover and level bars in the closed island while music plays.")},
            {}},
        {{special(RowControl::SpotifyControl, "Control Spotify")}, {}},
    };
}

std::vector<SettingsSection> metronomeSections()
{
    SettingRow sound = picker(SettingsKeys::metronomeSound, "Sound", metronomeSoundChoices());
    // An unknown stored sound shows as the first metronome sound.
    sound.fallbackChoice = 0;
    sound.preview = SoundPreview::MetronomeSound;

    SettingRow volume;
    volume.control = RowControl::Slider;
    volume.key = SettingsKeys::metronomeVolume;
    volume.title = "Volume";
    // Fine enough to feel continuous.
    volume.slider = {0, 1, 0.001, SliderFormat::None};

    return {{{sound, volume,
                 toggle(SettingsKeys::metronomeAccent, "Downbeat accent",
                     "The first beat of each bar plays higher.")},
        {}}};
}

std::vector<SettingsSection> keepAwakeSections()
{
    return {{{toggle(SettingsKeys::keepAwakeDisplay, "Keep the display on",
                  "During a Keep Awake session the screen doesn't dim or sleep either."),
                 toggle(SettingsKeys::keepAwakeWhileClaude, "Stay awake while an agent is working",
                     "While a Claude Code or Codex session is working, your computer doesn't "
                     "sleep. The screen can still dim."),
                 toggle(SettingsKeys::keepAwakeLiveActivity, "Show a live activity",
                     "The time left in the closed island during a session.")},
        // The sleep hold cannot stop a lid switch from suspending the machine.
        "Closing a laptop's lid still suspends it."}};
}

} // namespace

int SliderScale::lastPosition() const
{
    // A step that is not positive, an empty or inverted range, or NaN in either fails these tests
    // and leaves the single position 0.
    if (!(step > 0) || !(upper > lower)) {
        return 0;
    }
    // Rounding up keeps the upper bound reachable: 0 to 1 by 0.3 gives 3.33 steps and so 4
    // positions. The 1e-9 stops float error just above a whole count from adding a position.
    return static_cast<int>(std::ceil((upper - lower) / step - 1e-9));
}

int SliderScale::position(double number) const
{
    if (!std::isfinite(number) || !(step > 0)) {
        return 0;
    }
    // Snaps to the nearest position and clamps it: 0.12 on the hover scale gives round(2.4) = 2, a
    // value above the range gives the last position, and NaN or infinity gives 0.
    const double steps = std::round((number - lower) / step);
    return static_cast<int>(std::clamp(steps, 0.0, static_cast<double>(lastPosition())));
}

double SliderScale::value(int position) const
{
    const int clamped = std::clamp(position, 0, lastPosition());
    // The last position can overshoot, as 4 × 0.3 = 1.2 on a 0 to 1 scale, so the result is capped
    // at upper.
    const double exact = std::min(lower + clamped * step, upper);
    // Rounding to six decimals removes float noise, so position 3 on the hover scale gives 0.15
    // rather than 0.15000000000000002.
    return std::round(exact * 1e6) / 1e6;
}

std::string SliderScale::text(double number) const
{
    char buffer[64] = {};
    switch (format) {
    case SliderFormat::None:
        return {};
    case SliderFormat::WholePoints: {
        // Truncated, as a stored 61.9 is still short of 62 points.
        const double whole = std::isfinite(number) ? std::trunc(number) : 0;
        const auto points = static_cast<long long>(std::clamp(whole, -1e15, 1e15));
        std::snprintf(buffer, sizeof buffer, "%lld pt", points);
        return buffer;
    }
    case SliderFormat::Seconds:
        // Two decimals: a hover delay of 0.15 reads "0.15 s", and NaN or infinity reads "0.00 s".
        std::snprintf(buffer, sizeof buffer, "%.2f s", std::isfinite(number) ? number : 0.0);
        return buffer;
    }
    return {};
}

std::vector<SettingsSection> settingsSections(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::General:
        return generalSections();
    case SettingsTab::Island:
        return islandSections();
    case SettingsTab::Timer:
        return timerSections();
    case SettingsTab::Music:
        return musicSections();
    case SettingsTab::Metronome:
        return metronomeSections();
    case SettingsTab::Agents:
        return {};
    case SettingsTab::KeepAwake:
        return keepAwakeSections();
    }
    return {};
}

bool isRowEnabled(const SettingRow &row, const SettingsStore &settings)
{
    // A row without a linked switch is always enabled.
    return row.disabledWhileOn.empty() || !settings.boolValue(row.disabledWhileOn);
}

std::optional<std::size_t> shownChoice(const SettingRow &row, const SettingsStore &settings)
{
    // Compares the stored text with each choice's stored value; a missing or unmatched value falls
    // to the row's fallback, which may be empty.
    const auto stored = settings.textValue(row.key);
    if (stored) {
        for (std::size_t index = 0; index < row.choices.size(); ++index) {
            if (row.choices[index].stored == *stored) {
                return index;
            }
        }
    }
    return row.fallbackChoice;
}

std::optional<std::string> timerSoundPreview(std::string_view stored)
{
    // The "None" sound has nothing to play, so there is no preview.
    if (stored == "None") {
        return std::nullopt;
    }
    return std::string(stored);
}

std::string versionText(std::optional<std::string_view> version)
{
    // A missing or empty version reads "Version dev".
    return "Version " + std::string(version && !version->empty() ? *version : "dev");
}

SpotifyControl spotifyControl(bool playerNameHasOwner)
{
    // A player name without an owner is reported as Spotify not running.
    return playerNameHasOwner ? SpotifyControl::Allowed : SpotifyControl::NotRunning;
}

std::string_view spotifyControlDetail(SpotifyControl control)
{
    switch (control) {
    case SpotifyControl::Allowed:
        return "Allowed. The music keys control Spotify.";
    case SpotifyControl::NotRunning:
        return "Open Spotify to check.";
    }
    // Reached only for a value outside the two listed; it gets the same text as NotRunning.
    return "Open Spotify to check.";
}

} // namespace brimlet
