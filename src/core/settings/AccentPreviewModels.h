#pragma once

#include "core/Clock.h"
#include "core/HapticFeedback.h"
#include "core/Scheduler.h"
#include "core/SoundPlaying.h"
#include "core/awake/KeepAwakeModel.h"
#include "core/awake/PowerAsserting.h"
#include "core/metronome/MetronomeModel.h"
#include "core/metronome/MetronomePlaying.h"
#include "core/metronome/SleepNotifying.h"
#include "core/music/AdapterProcess.h"
#include "core/music/CoverImages.h"
#include "core/music/MusicModel.h"
#include "core/music/ScriptRunning.h"
#include "core/music/SpotifyApplication.h"
#include "core/rack/RackModel.h"
#include "core/rack/SystemProbes.h"
#include "core/rack/SystemSampler.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/shell/IslandContentModels.h"
#include "core/shell/NotchGeometry.h"
#include "core/shell/NotchViewModel.h"
#include "core/timer/TimerModel.h"

namespace brimlet {

class TextMeasure;

/// The models behind the settings window's preview island: a 25-minute timer that runs, and music,
/// metronome and keep-awake models that never start. They all work over private stand-ins and a
/// private store, so the preview writes no setting, opens no audio output, starts no process and
/// reaches no bus; only the view model reads the user's settings (the accent and the
/// live-activity choices), and only reads them.
class AccentPreviewModels
{
public:
    static constexpr int kTimerMinutes = 25;

    /// A laptop screen with a 185 x 32 camera notch, the same wherever the window opens.
    static ScreenMetrics screen();

    /// \p settings, \p measure, \p clock and \p scheduler must outlive the models.
    AccentPreviewModels(
        SettingsStore &settings, const TextMeasure &measure, Clock &clock, Scheduler &scheduler);
    AccentPreviewModels(const AccentPreviewModels &) = delete;
    AccentPreviewModels &operator=(const AccentPreviewModels &) = delete;

    NotchViewModel &viewModel() { return m_viewModel; }
    /// The preview's models as its views read them: no agents, the private store, and the
    /// clock and scheduler it was given.
    IslandContentModels contentModels();
    TimerModel &timer() { return m_timer; }
    MusicModel &music() { return m_music; }
    MetronomeModel &metronome() { return m_metronome; }
    KeepAwakeModel &keepAwake() { return m_keepAwake; }
    RackModel &rack() { return m_rack; }
    SystemSampler &sampler() { return m_sampler; }
    HapticFeedback &haptic() { return m_silence; }
    /// The store the preview's models read and write instead of the user's.
    SettingsStore &privateSettings() { return m_privateSettings; }

private:
    class Silence final : public SoundPlaying, public HapticFeedback, public PowerAsserting
    {
    public:
        void play(std::string_view) override {}
        void performAlignment() override {}
        void apply(const std::optional<KeepAwakeHold> &) override {}
    };
    class NoPlayers final : public ScriptRunning, public AdapterProcess, public SpotifyApplication
    {
    public:
        void run(const std::string &, std::function<void(ScriptResult)>) override {}
        bool start(std::function<void(std::string)>, std::function<void(int)>) override
        {
            return false;
        }
        void stop() override {}
        void send(int) override {}
        [[nodiscard]] Connection observe(std::function<void(const SpotifyUserInfo &)>) override
        {
            return {};
        }
        void open() override {}
    };
    /// Refuses to start, so nothing can ever sound.
    class NoOutput final : public MetronomePlaying, public SleepNotifying
    {
    public:
        std::optional<std::int64_t> currentSample() const override { return std::nullopt; }
        double sampleRate() const override { return 48000; }
        std::int64_t outputLatency() const override { return 0; }
        std::int64_t start() override { throw MetronomeStartError(MetronomeError::EngineFailed); }
        void stop() override {}
        void schedule(MetronomeSound, ClickAccent, std::int64_t) override {}
        void setVolume(float) override {}
        [[nodiscard]] Connection onConfigurationChange(std::function<void()>) override
        {
            return {};
        }
        [[nodiscard]] Connection onWillSleep(std::function<void()>) override { return {}; }
    };
    /// A machine with nothing to read: the preview never opens, so its meters never sample.
    class NoSystem final : public SystemProbes
    {
    public:
        std::optional<CPUTicks> cpuTicks() override { return std::nullopt; }
        std::optional<std::uint64_t> memoryUsed() override { return std::nullopt; }
        std::uint64_t memoryTotal() override { return 0; }
        std::optional<BatteryReading> batteryReading() override { return std::nullopt; }
        std::optional<DiskUsage> diskUsage() override { return std::nullopt; }
    };

    Clock &m_clock;
    Scheduler &m_scheduler;
    Silence m_silence;
    NoPlayers m_players;
    NoCoverImages m_covers;
    NoOutput m_output;
    NoSystem m_system;
    MemorySettingsStore m_privateSettings;
    TimerModel m_timer;
    MusicModel m_music;
    MetronomeModel m_metronome;
    KeepAwakeModel m_keepAwake;
    RackModel m_rack;
    SystemSampler m_sampler;
    NotchViewModel m_viewModel;
    Connection m_timerConnection;
};

} // namespace brimlet
