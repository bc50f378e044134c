#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

class SettingsStore;

/// The tabs of the settings window, in their order.
enum class SettingsTab { General, Island, Timer, Music, Metronome, Agents, KeepAwake };

struct SettingsTabItem {
    SettingsTab tab;
    std::string_view title;
    /// A symbol name of the symbol table.
    std::string_view symbol;
};

inline constexpr std::array<SettingsTabItem, 7> kSettingsTabs = {{
    {SettingsTab::General, "General", "gearshape"},
    {SettingsTab::Island, "Island", "rectangle.topthird.inset.filled"},
    {SettingsTab::Timer, "Timer", "timer"},
    {SettingsTab::Music, "Music", "music.note"},
    {SettingsTab::Metronome, "Metronome", "metronome"},
    {SettingsTab::Agents, "Agents", "sparkle"},
    {SettingsTab::KeepAwake, "Keep Awake", "cup.and.saucer"},
}};

/// What a row of a settings form holds.
enum class RowControl {
    Switch, ///< a flag setting
    MenuPicker, ///< a text setting, one of the row's choices, in a drop-down menu
    SegmentedPicker, ///< the same, as a row of buttons
    Slider, ///< a number setting over the row's scale
    LaunchAtLogin, ///< the launch-at-login switch and its failure line
    Updates, ///< who updates Brimlet
    VersionAndCheck, ///< the version and the "Check Now" button
    AccentSwatches, ///< one swatch per accent, writing "accent"
    AccentPreview, ///< a preview island in the stored accent
    SpotifyControl, ///< whether the music keys reach Spotify
};

/// The sound a change of a picker lets the user hear.
enum class SoundPreview { None, TimerSound, MetronomeSound };

struct SettingChoice {
    std::string_view label;
    std::string_view stored;
};

enum class SliderFormat {
    None, ///< no value text beside the slider
    WholePoints, ///< "60 pt", truncated toward zero
    Seconds, ///< "0.10 s"
};

/// A slider's range in steps: positions 0...positionCount()-1 stand for lower, lower + step, ...
struct SliderScale {
    double lower = 0;
    double upper = 1;
    double step = 1;
    SliderFormat format = SliderFormat::None;

    /// The last position; the upper bound is reached even when the range is no whole number of
    /// steps.
    int lastPosition() const;
    /// The position nearest to \p value, clamped; the lower bound for a non-finite value.
    int position(double value) const;
    /// The value a position stands for, exact to a millionth so that 3 steps of 0.05 give 0.15.
    double value(int position) const;
    /// The value as shown beside the slider; empty for SliderFormat::None.
    std::string text(double value) const;
};

struct SettingRow {
    RowControl control = RowControl::Switch;
    /// The setting the row edits; empty for rows that edit none.
    std::string_view key;
    std::string_view title;
    /// Empty: the row's label is the title alone.
    std::string_view detail;
    std::vector<SettingChoice> choices;
    SliderScale slider;
    /// Pickers: the choice shown while the stored text is none of the choices, the one its
    /// readers fall back to; none shows no choice.
    std::optional<std::size_t> fallbackChoice;
    /// The row is greyed out while this flag setting is on; empty: always editable.
    std::string_view disabledWhileOn;
    SoundPreview preview = SoundPreview::None;
};

struct SettingsSection {
    std::vector<SettingRow> rows;
    /// Empty: no footer.
    std::string_view footer;
};

/// The sections and rows of one tab; none for the agents tab, whose page is its own.
std::vector<SettingsSection> settingsSections(SettingsTab tab);

/// Whether the user may change \p row now; a disabled row keeps and still shows its value.
bool isRowEnabled(const SettingRow &row, const SettingsStore &settings);

/// The index of the choice a picker shows for the stored text.
std::optional<std::size_t> shownChoice(const SettingRow &row, const SettingsStore &settings);

/// The timer sound to play when the user picks \p stored: none for "None".
std::optional<std::string> timerSoundPreview(std::string_view stored);

/// "Version " and the version, "dev" when there is none.
std::string versionText(std::optional<std::string_view> version);

/// Whether Spotify can be controlled: on this system that needs only Spotify running.
enum class SpotifyControl { Allowed, NotRunning };

/// Spotify is reachable exactly when its player name on the session bus has an owner.
SpotifyControl spotifyControl(bool playerNameHasOwner);
std::string_view spotifyControlDetail(SpotifyControl control);

} // namespace brimlet
