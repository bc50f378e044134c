#pragma once

#include "core/awake/KeepAwakeModel.h"
#include "core/metronome/MetronomeModel.h"
#include "core/music/MusicModel.h"
#include "core/shell/IslandContentModels.h"
#include "core/shell/IslandModels.h"
#include "core/timer/TimerModel.h"
#include "support/FakeClock.h"
#include "support/FakeHapticFeedback.h"
#include "support/FakeIslandModels.h"
#include "support/FakeMetronomePlayer.h"
#include "support/FakeMusicPorts.h"
#include "support/FakePowerAsserting.h"
#include "support/FakeSleepNotifier.h"
#include "support/FakeSoundPlayer.h"
#include "support/ManualScheduler.h"

namespace brimlet {

/// The real timer, keep-awake, music and metronome models over fakes, with a fake rack and
/// agents model, as the island sees them.
struct IslandTestModels {
    /// \p clock, \p scheduler and \p settings must outlive the models.
    IslandTestModels(FakeClock &clock, ManualScheduler &scheduler, SettingsStore &settings)
        : clock(clock), scheduler(scheduler), settings(settings), metronomePlayer(clock),
          timer(nullptr, settings, clock, scheduler, sound, haptic),
          keepAwake(settings, power, clock, scheduler),
          music(settings, scripts, adapter, spotify, covers, clock, scheduler),
          metronome(settings, metronomePlayer, scheduler, clock, sleep)
    {
        metronomePlayer.setCurrentSample(0);
    }

    IslandModels models() { return {timer, rack, music, metronome, &agents, &keepAwake}; }
    /// The real models as the island's views read them, with a real \p openRack and \p sampler
    /// and, if given, real \p agentsModel, over the same clock, scheduler and settings.
    IslandContentModels contentModels(
        RackModel &openRack, SystemSampler &sampler, AgentsModel *agentsModel = nullptr)
    {
        return {.timer = timer,
            .rack = openRack,
            .music = music,
            .metronome = metronome,
            .agents = agentsModel,
            .keepAwake = keepAwake,
            .sampler = sampler,
            .settings = settings,
            .clock = clock,
            .scheduler = scheduler,
            .haptic = haptic};
    }

    /// Spotify reports a playing track (the music model must be observing Spotify).
    void playMusic()
    {
        spotify.reports.emit(
            {{"Player State", std::string("Playing")}, {"Name", std::string("Song")}});
    }
    /// Spotify reports the track paused; the model takes the pause time from its clock.
    void pauseMusic()
    {
        spotify.reports.emit(
            {{"Player State", std::string("Paused")}, {"Name", std::string("Song")}});
    }

    FakeClock &clock;
    ManualScheduler &scheduler;
    SettingsStore &settings;
    FakeSoundPlayer sound;
    FakeHapticFeedback haptic;
    FakePowerAsserting power;
    FakeMetronomePlayer metronomePlayer;
    FakeSleepNotifier sleep;
    FakeScriptRunner scripts;
    FakeAdapterProcess adapter;
    FakeSpotifyApplication spotify;
    FakeCoverImages covers;
    TimerModel timer;
    KeepAwakeModel keepAwake;
    MusicModel music;
    MetronomeModel metronome;
    FakeShellRack rack;
    FakeShellAgents agents;
};

} // namespace brimlet
