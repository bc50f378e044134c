#pragma once

#include "core/awake/KeepAwakeModel.h"
#include "core/metronome/MetronomeModel.h"
#include "core/music/MusicModel.h"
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
    IslandTestModels(FakeClock &clock, ManualScheduler &scheduler, SettingsStore &settings)
        : metronomePlayer(clock), timer(nullptr, settings, clock, scheduler, sound, haptic),
          keepAwake(settings, power, clock, scheduler),
          music(settings, scripts, adapter, spotify, covers, clock, scheduler),
          metronome(settings, metronomePlayer, scheduler, clock, sleep)
    {
        metronomePlayer.setCurrentSample(0);
    }

    IslandModels models() { return {timer, rack, music, metronome, &agents, &keepAwake}; }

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
