#pragma once

#include "ui/shell/IslandPresenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace brimlet {

class AccentPreviewModels;
class Clock;
class JsonSettingsStore;
class LoginItemService;
class MetronomePlaying;
class Scheduler;
class SettingsStore;
class SleepNotifying;
class SoundPlaying;
class SpotifyPresence;
class TextMeasure;
class UpdaterModel;

/// What the settings window works through; every reference must outlive the window.
struct SettingsServices {
    SettingsStore &settings;
    Clock &clock;
    Scheduler &scheduler;
    const TextMeasure &textMeasure;
    /// Plays the timer sound the user picks.
    SoundPlaying &sound;
    SleepNotifying &sleep;
    /// A new audio output for the metronome tab's sound previews, opened at the first one.
    std::function<std::unique_ptr<MetronomePlaying>()> metronomeOutput;
    UpdaterModel &updater;
    LoginItemService &loginItem;
    SpotifyPresence &spotify;
    /// None in a build that has no version.
    std::optional<std::string> version;
    /// What the preview island shows in each state, built over the preview's own models.
    std::function<IslandContents(AccentPreviewModels &)> previewContents;
    /// Builds the agents tab's page; without it the tab stays empty.
    std::function<QWidget *(QWidget *parent)> agentsPage;
    /// The file \p settings are kept in, whose problems the window tells; none when they are
    /// kept in memory.
    JsonSettingsStore *settingsFile = nullptr;
};

} // namespace brimlet
