#pragma once

#include "core/agents/AgentsModel.h"
#include "core/agents/ApprovalChime.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/Heartbeat.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"
#include "core/awake/KeepAwakeModel.h"
#include "core/metronome/MetronomeModel.h"
#include "core/music/MusicModel.h"
#include "core/rack/RackModel.h"
#include "core/rack/SystemSampler.h"
#include "core/settings/JsonSettingsStore.h"
#include "core/shell/IslandContentModels.h"
#include "core/shell/ModelLifecycle.h"
#include "core/shell/NotchWindowController.h"
#include "core/timer/TimerModel.h"
#include "core/updates/UpdaterModel.h"
#include "core/usage/DayCalendar.h"
#include "platform/NoHapticFeedback.h"
#include "platform/PosixFileSystem.h"
#include "platform/QtScheduler.h"
#include "platform/QtTextMeasure.h"
#include "platform/SystemClock.h"
#include "platform/agents/InotifyDirectoryWatcher.h"
#include "platform/agents/ProcProcessTable.h"
#include "platform/awake/PowerAssertions.h"
#include "platform/metronome/LogindSleepNotifier.h"
#include "platform/metronome/MetronomeEngine.h"
#include "platform/music/AdapterProcessRunner.h"
#include "platform/music/MprisScriptRunner.h"
#include "platform/music/MprisSpotifyApplication.h"
#include "platform/music/QtCoverImages.h"
#include "platform/rack/LinuxSystemProbes.h"
#include "platform/settings/MprisSpotifyPresence.h"
#include "platform/settings/XdgAutostart.h"
#include "platform/shell/EwmhWindowSystem.h"
#include "platform/shell/QtScreenList.h"
#include "platform/shell/X11PointerDevice.h"
#include "platform/sound/CanberraSoundPlayer.h"
#include "platform/timer/TimerNotifier.h"
#include "platform/updates/AppUpdater.h"
#include "platform/usage/InotifyFolderTreeWatcher.h"
#include "platform/usage/PosixTranscriptFiles.h"
#include "ui/settings/SettingsServices.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/shell/MenuBarItem.h"
#include "ui/shell/NotchPanel.h"

#include <filesystem>
#include <memory>

namespace brimlet {

/// The running program: the system services, the models, the window controller that puts the
/// island on screen, the menu-bar item and the settings window, built in that order. The
/// settings store registers the defaults as it is built, before any model reads it.
class BrimletApp
{
public:
    /// Where the agents' files are: the user's home and our support directory, which this
    /// process must hold the lock of.
    struct AgentFolders {
        std::filesystem::path home;
        std::filesystem::path supportDirectory;
    };

    explicit BrimletApp(const AgentFolders &folders);
    ~BrimletApp();

    /// Starts the island once the event loop runs.
    void start();
    /// Stops the island; later calls do nothing.
    void stop();

private:
    void showSettings();

    SystemClock m_clock;
    QtScheduler m_scheduler;
    PosixFileSystem m_files;
    JsonSettingsStore m_settings;
    QtTextMeasure m_textMeasure;
    EwmhWindowSystem m_windows;
    X11PointerDevice m_pointer;
    QtScreenList m_screens{m_windows};
    CanberraSoundPlayer m_sound;
    NoHapticFeedback m_haptic;
    TimerNotifier m_timerNotifier;
    PowerAssertions m_power;
    MetronomeEngine m_metronomeEngine;
    LogindSleepNotifier m_sleep;
    MprisScriptRunner m_scripts;
    AdapterProcessRunner m_adapter;
    MprisSpotifyApplication m_spotify;
    QtCoverImages m_covers;
    AppUpdater m_updater;
    LinuxSystemProbes m_systemProbes;
    UpdaterModel m_updaterModel{m_updater};
    ProcProcessTable m_processes;
    InotifyDirectoryWatcher m_watcher;
    PosixTranscriptFiles m_transcripts;
    InotifyFolderTreeWatcher m_transcriptWatcher;
    Heartbeat m_heartbeat;
    SupportFolderMemory m_supportFolderMemory;
    AgentServices m_agentServices{.files = m_files,
        .clock = m_clock,
        .wallClock = m_clock,
        .heartbeat = m_heartbeat,
        .scheduler = m_scheduler,
        .settings = m_settings,
        .processes = m_processes,
        .windows = m_windows,
        .watcher = m_watcher,
        .transcripts = m_transcripts,
        .calendar = DayCalendar::local(),
        .islandAnswersRequests = true,
        .transcriptWatcher = &m_transcriptWatcher,
        .supportFolderMemory = &m_supportFolderMemory};

    TimerModel m_timer;
    RackModel m_rack;
    SystemSampler m_sampler{m_systemProbes, m_scheduler};
    MusicModel m_music;
    MetronomeModel m_metronome;
    ClaudeMonitor m_claude;
    CodexMonitor m_codex;
    AgentsModel m_agents{m_claude, m_codex};
    ApprovalChime m_chime{m_agents, m_settings, m_sound};
    KeepAwakeModel m_keepAwake;
    const IslandContentModels m_models{.timer = m_timer,
        .rack = m_rack,
        .music = m_music,
        .metronome = m_metronome,
        .agents = &m_agents,
        .keepAwake = m_keepAwake,
        .sampler = m_sampler,
        .settings = m_settings,
        .clock = m_clock,
        .scheduler = m_scheduler,
        .haptic = m_haptic};
    ModelLifecycle m_lifecycle;

    NotchPanel m_panel;
    NotchWindowController m_controller;
    MenuBarItem m_menuBarItem{m_updaterModel};
    XdgAutostart m_autostart;
    MprisSpotifyPresence m_spotifyPresence;
    SettingsServices m_settingsServices;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    bool m_started = false;
    bool m_stopped = false;
};

} // namespace brimlet
