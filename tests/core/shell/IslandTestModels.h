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
#include "support/FakePowerAsserting.h"
#include "support/FakeSleepNotifier.h"
#include "support/FakeSoundPlayer.h"
#include "support/ManualScheduler.h"

namespace brimlet {
namespace island_test {

// The music services, only as far as the island's tests need them: nothing plays but what
// Spotify is made to report.
class SilentScripts final : public ScriptRunning
{
public:
    void run(const std::string &, std::function<void(ScriptResult)>) override {}
};

class IdleAdapter final : public AdapterProcess
{
public:
    bool start(std::function<void(std::string)>, std::function<void(int)>) override { return true; }
    void stop() override {}
    void send(int) override {}
};

class ReportingSpotify final : public SpotifyApplication
{
public:
    [[nodiscard]] Connection observe(std::function<void(const SpotifyUserInfo &)> handler) override
    {
        return reports.connect(std::move(handler));
    }
    void open() override {}

    Signal<const SpotifyUserInfo &> reports;
};

class NoCovers final : public CoverImages
{
public:
    std::shared_ptr<const CoverImage> decode(const std::vector<std::uint8_t> &) override
    {
        return nullptr;
    }
    void download(
        const std::string &, std::function<void(std::shared_ptr<const CoverImage>)>) override
    {
    }
};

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
    SilentScripts scripts;
    IdleAdapter adapter;
    ReportingSpotify spotify;
    NoCovers covers;
    TimerModel timer;
    KeepAwakeModel keepAwake;
    MusicModel music;
    MetronomeModel metronome;
    FakeShellRack rack;
    FakeShellAgents agents;
};

} // namespace island_test
} // namespace brimlet
