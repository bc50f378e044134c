#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/Signal.h"
#include "core/metronome/MetronomeClock.h"
#include "core/metronome/MetronomePlaying.h"
#include "core/metronome/MetronomeSound.h"
#include "core/metronome/TapTempo.h"
#include "core/metronome/TimeSignature.h"

#include <cstdint>
#include <optional>

namespace brimlet {

class HapticFeedback;
class SettingsStore;
class SleepNotifying;

/// The bar position of the beat being heard and how long ago its click began to sound.
struct BeatPhase {
    int inBar = 0;
    Seconds secondsIntoBeat{0};
    /// How long the beat lasts, to the next one at the present tempo; 0 when unknown.
    Seconds beatLength{0};

    friend bool operator==(const BeatPhase &, const BeatPhase &) = default;
};

/// The metronome's state and its scheduler. Every 100 ms it hands the player the clicks due
/// within the next half second, at exact sample times of the player's timeline, so the main
/// thread may stall for that long without an audible gap. Main thread only.
class MetronomeModel
{
public:
    static constexpr Seconds kLoopInterval{0.1};
    /// How far ahead of the player's present position clicks are queued.
    static constexpr double kLookAheadSeconds = 0.5;
    static constexpr double kPreviewGapSeconds = 0.35;
    static constexpr Seconds kPreviewLength{0.9};

    /// Reads the stored tempo, time signature and sound. \p settings, \p player, \p scheduler,
    /// \p clock and \p sleep must outlive the model.
    MetronomeModel(SettingsStore &settings, MetronomePlaying &player, Scheduler &scheduler,
        Clock &clock, SleepNotifying &sleep);
    ~MetronomeModel();
    MetronomeModel(const MetronomeModel &) = delete;
    MetronomeModel &operator=(const MetronomeModel &) = delete;

    /// Beats per minute, 30...300.
    int bpm() const { return m_tempo; }
    /// Clamps to 30...300, stores the tempo and, while running, changes it from the last beat
    /// already queued on. Calls onChange even when the value stays the same.
    void setBpm(int bpm);
    TimeSignature signature() const { return m_signature; }
    /// Stores the signature; while running, the first beat not yet queued starts a bar of it.
    void setSignature(TimeSignature signature);
    MetronomeSound sound() const { return m_sound; }
    /// Stores the sound; clicks already queued keep the old one.
    void setSound(MetronomeSound sound);
    bool isRunning() const { return m_running; }

    /// Does nothing while running; a player that cannot start leaves the metronome stopped.
    void start();
    /// Harmless when stopped; always calls onChange.
    void stop();
    void toggle();
    void adjust(int delta);
    /// Adjusts by \p steps and plays the haptic when the tempo changed.
    void changeTempo(int steps, HapticFeedback &haptic);
    /// One tap-tempo tap now.
    void tap();
    void cycleSignature();
    /// Two clicks of the current sound while stopped; nothing while running or silent.
    void preview();

    /// Bar position of the beat being heard, corrected for the output latency; nothing while
    /// stopped or before the first beat is heard.
    std::optional<int> currentBeat() const;
    std::optional<BeatPhase> beatPhase() const;

    /// For the owner: after tempo assignments, start() and stop().
    Signal<> onChange;
    /// For views: the tempo, signature, sound or running state took a new value.
    Signal<> onPropertyChange;

private:
    void assignTempo(int tempo);
    void setRunning(bool running);
    void settingsChanged();
    void pass();
    void scheduleNextPass();
    float storedVolume() const;
    bool isAccentOn() const;
    std::optional<std::int64_t> heardSample() const;

    SettingsStore &m_settings;
    MetronomePlaying &m_player;
    Scheduler &m_scheduler;
    Clock &m_clock;

    int m_tempo = 120;
    TimeSignature m_signature = TimeSignature::common();
    MetronomeSound m_sound = MetronomeSound::Click;
    bool m_running = false;
    std::optional<MetronomeClock> m_beatClock;
    std::int64_t m_nextBeat = 0;
    Task m_pumpTask;
    Task m_previewTask;
    TapTempo m_tapTempo;

    Connection m_sleepConnection;
    Connection m_settingsConnection;
    Connection m_configurationConnection;
};

} // namespace brimlet
