/*
 * Holds the metronome's tempo, signature and sound, writes each to the settings store, and drives
 * the player while running. start() opens the player and builds a MetronomeClock anchored at the
 * sample the player returns. A task that reschedules itself then calls pass(), which queues every
 * beat from m_nextBeat up to the look-ahead horizon. Tempo and signature changes made while
 * running replace the clock with a copy changed from the last queued or next beat, so clicks
 * already queued keep their times. Views read the heard beat back through the same clock, shifted
 * by the output latency.
 */
#include "core/metronome/MetronomeModel.h"

#include "core/HapticFeedback.h"
#include "core/metronome/MetronomeTempo.h"
#include "core/metronome/SleepNotifying.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace brimlet {

namespace {

MetronomeSound storedSound(const SettingsStore &settings)
{
    const auto text = settings.textValue(SettingsKeys::metronomeSound);
    // A missing or unrecognised stored name falls back to Click.
    return metronomeSoundFromRawValue(text.value_or("")).value_or(MetronomeSound::Click);
}

std::int64_t samplesIn(double seconds, double sampleRate)
{
    // For example, 0.5 s at 44100 Hz gives 22050 samples.
    return static_cast<std::int64_t>(sampleRate * seconds); // truncates toward zero
}

} // namespace

MetronomeModel::MetronomeModel(SettingsStore &settings, MetronomePlaying &player,
    Scheduler &scheduler, Clock &clock, SleepNotifying &sleep)
    : m_settings(settings), m_player(player), m_scheduler(scheduler), m_clock(clock)
{
    const std::int64_t storedTempo = settings.intValue(SettingsKeys::metronomeBPM);
    // A stored 0 gives the default tempo; any other stored value is clamped.
    m_tempo = storedTempo == 0 ? MetronomeTempo::defaultBPM : MetronomeTempo::clamped(storedTempo);
    const auto signatureText = settings.textValue(SettingsKeys::metronomeSignature);
    m_signature = TimeSignature::fromStoredValue(
        signatureText ? std::optional<std::string_view>(*signatureText) : std::nullopt);
    m_sound = storedSound(settings);

    m_sleepConnection = sleep.onWillSleep([this] { stop(); });
    m_settingsConnection = settings.onChange([this](const std::string &) { settingsChanged(); });
    m_configurationConnection = player.onConfigurationChange([this] {
        // A new device or a failed one: start over on a fresh timeline, from a downbeat.
        if (m_running) {
            // stop() has to come first, because start() returns at once while m_running is true.
            stop();
            start();
        }
    });
}

MetronomeModel::~MetronomeModel()
{
    // The player is borrowed and may live on; it must not keep sounding for a model that is gone.
    if (m_running || m_previewTask.isActive()) {
        // This also silences a preview that is still playing.
        m_player.stop();
    }
}

void MetronomeModel::setBpm(int bpm)
{
    assignTempo(MetronomeTempo::clamped(bpm));
}

void MetronomeModel::assignTempo(int tempo)
{
    // The settings write and onChange below run even when the value is unchanged; only
    // onPropertyChange is skipped.
    const bool changed = tempo != m_tempo;
    m_tempo = tempo;
    if (changed) {
        onPropertyChange();
    }
    m_settings.set(SettingsKeys::metronomeBPM, m_tempo);
    // With m_nextBeat at 10, beats 0 to 9 are queued: beat 9 keeps its time and beat 10 onwards
    // follow the new tempo. Before the first pass the split falls on beat 0.
    if (m_beatClock) {
        // The last beat already queued keeps its time; the ones after follow the new tempo.
        m_beatClock = m_beatClock->withTempo(m_tempo, std::max<std::int64_t>(m_nextBeat - 1, 0));
    }
    onChange();
}

void MetronomeModel::setSignature(TimeSignature signature)
{
    const bool changed = !(signature == m_signature);
    m_signature = signature;
    if (changed) {
        onPropertyChange();
    }
    m_settings.set(SettingsKeys::metronomeSignature, m_signature.display());
    if (m_beatClock) {
        // Splitting at m_nextBeat makes the first unqueued beat a downbeat; queued clicks keep the
        // accents they were given.
        m_beatClock = m_beatClock->withBeatsPerBar(m_signature.beats, m_nextBeat);
    }
}

void MetronomeModel::setSound(MetronomeSound sound)
{
    const bool changed = sound != m_sound;
    m_sound = sound;
    if (changed) {
        onPropertyChange();
    }
    // The sound is stored by its raw name, which storedSound reads back.
    m_settings.set(SettingsKeys::metronomeSound, std::string(rawValue(m_sound)));
}

void MetronomeModel::setRunning(bool running)
{
    if (running == m_running) {
        return;
    }
    m_running = running;
    onPropertyChange();
}

void MetronomeModel::settingsChanged()
{
    const MetronomeSound sound = storedSound(m_settings);
    // Runs on any settings change. The comparison means setSound, which writes the setting back,
    // runs only when the stored sound really differs.
    if (sound != m_sound) {
        setSound(sound);
    }
    if (m_running) {
        // Volume is applied live only while running; start() and preview() read it for themselves.
        m_player.setVolume(storedVolume());
    }
}

float MetronomeModel::storedVolume() const
{
    const double volume = m_settings.doubleValue(SettingsKeys::metronomeVolume);
    // A NaN or infinite stored volume gives silence; other values are clamped to 0 to 1.
    if (!std::isfinite(volume)) {
        return 0;
    }
    return static_cast<float>(std::clamp(volume, 0.0, 1.0));
}

bool MetronomeModel::isAccentOn() const
{
    return m_settings.boolValue(SettingsKeys::metronomeAccent);
}

void MetronomeModel::start()
{
    if (m_running) {
        return;
    }
    // Setting the volume before start() makes the first clicks play at the stored level.
    m_player.setVolume(storedVolume());
    std::int64_t startSample = 0;
    try {
        startSample = m_player.start();
    } catch (const MetronomeStartError &) {
        // A failed start leaves the model stopped with no clock, and the owner is notified.
        stop();
        onChange();
        return;
    }
    // Beat 0 sounds at the sample the player returned.
    m_beatClock.emplace(m_tempo, m_signature.beats, startSample, m_player.sampleRate());
    m_nextBeat = 0;
    setRunning(true);
    // The first pass runs at once, so clicks are queued before the first interval goes by.
    pass();
    scheduleNextPass();
    onChange();
}

void MetronomeModel::scheduleNextPass()
{
    // Each run schedules the next one. Assigning the new task to m_pumpTask keeps the pending
    // handle, so stop() can cancel it.
    m_pumpTask = m_scheduler.after(kLoopInterval, [this] {
        pass();
        scheduleNextPass();
    });
}

void MetronomeModel::pass()
{
    if (!m_running || !m_beatClock) {
        return;
    }
    // Beat 0's time only when needed: finding it walks the whole tempo map.
    const auto current = m_player.currentSample();
    const std::int64_t now = current ? *current : m_beatClock->beatTime(0);
    // For example, now at 100000 with 48000 Hz gives a horizon of 124000. The loop always advances
    // m_nextBeat, so each beat is handled exactly once.
    const std::int64_t horizon = now + samplesIn(kLookAheadSeconds, m_player.sampleRate());
    const bool accentOn = isAccentOn();
    for (std::int64_t time = m_beatClock->beatTime(m_nextBeat); time <= horizon;
         time = m_beatClock->beatTime(++m_nextBeat)) {
        // A beat already past (the main thread stalled) is skipped silently; silence still
        // counts beats so the views keep time.
        if (m_sound == MetronomeSound::Silent || time < now) {
            continue;
        }
        const auto position = m_beatClock->beat(time);
        // The accent follows the clock's bar position, so signature changes made while running
        // move it.
        const bool downbeat = position && position->inBar == 0;
        m_player.schedule(
            m_sound, accentOn && downbeat ? ClickAccent::Accented : ClickAccent::Normal, time);
    }
}

void MetronomeModel::stop()
{
    // Cancelling first ensures no pass runs after the clock is cleared.
    m_pumpTask.cancel();
    if (m_running) {
        // The player is stopped only while running, so stop() while idle does not cut a preview
        // short.
        m_player.stop();
    }
    m_beatClock.reset();
    setRunning(false);
    onChange();
}

void MetronomeModel::toggle()
{
    if (m_running) {
        stop();
    } else {
        start();
    }
}

void MetronomeModel::adjust(int delta)
{
    // Widening to long long keeps a large delta from overflowing int before the clamp.
    assignTempo(MetronomeTempo::clamped(static_cast<long long>(m_tempo) + delta));
}

void MetronomeModel::changeTempo(int steps, HapticFeedback &haptic)
{
    const int before = m_tempo;
    adjust(steps);
    // At a tempo limit the clamp leaves the tempo unchanged, and then no haptic plays.
    if (m_tempo != before) {
        haptic.performAlignment();
    }
}

void MetronomeModel::tap()
{
    // Acts only when TapTempo yields a tempo for this tap.
    if (const auto tempo = m_tapTempo.tap(m_clock.monotonicNow())) {
        assignTempo(MetronomeTempo::clamped(*tempo));
    }
}

void MetronomeModel::cycleSignature()
{
    setSignature(m_signature.next());
}

void MetronomeModel::preview()
{
    // The preview shares the player with the running metronome, so it is skipped while running.
    if (m_running || m_sound == MetronomeSound::Silent) {
        return;
    }
    m_player.setVolume(storedVolume());
    std::int64_t startSample = 0;
    try {
        startSample = m_player.start();
    } catch (const MetronomeStartError &) {
        return;
    }
    // The first click is accented when the accent is on; the second, always normal, follows
    // kPreviewGapSeconds later.
    m_player.schedule(
        m_sound, isAccentOn() ? ClickAccent::Accented : ClickAccent::Normal, startSample);
    m_player.schedule(m_sound, ClickAccent::Normal,
        startSample + samplesIn(kPreviewGapSeconds, m_player.sampleRate()));
    // Replacing the task of an earlier preview keeps its stop from cutting this one short.
    m_previewTask = m_scheduler.after(kPreviewLength, [this] {
        // If start() was called during the preview, the running metronome now owns the player and
        // is left alone.
        if (!m_running) {
            m_player.stop();
        }
    });
}

std::optional<std::int64_t> MetronomeModel::heardSample() const
{
    const auto current = m_player.currentSample();
    if (!current) {
        return std::nullopt;
    }
    // A position of 50000 with 2000 samples of latency means sample 48000 is being heard now.
    return *current - m_player.outputLatency();
}

std::optional<int> MetronomeModel::currentBeat() const
{
    if (!m_running || !m_beatClock) {
        return std::nullopt;
    }
    const auto heard = heardSample();
    if (!heard) {
        return std::nullopt;
    }
    const auto beat = m_beatClock->beat(*heard);
    if (!beat) {
        return std::nullopt;
    }
    return beat->inBar;
}

std::optional<BeatPhase> MetronomeModel::beatPhase() const
{
    if (!m_running || !m_beatClock) {
        return std::nullopt;
    }
    const auto heard = heardSample();
    if (!heard) {
        return std::nullopt;
    }
    const auto beat = m_beatClock->beat(*heard);
    if (!beat) {
        return std::nullopt;
    }
    const auto beatStart = m_beatClock->beatTime(beat->number);
    const double rate = m_player.sampleRate();
    // For example, heard at 30000, a beat starting at 24000, the next beat at 48000 and a rate of
    // 48000 give 0.125 s into a beat 0.5 s long.
    return BeatPhase{beat->inBar, Seconds(static_cast<double>(*heard - beatStart) / rate),
        Seconds(static_cast<double>(m_beatClock->beatTime(beat->number + 1) - beatStart) / rate)};
}

} // namespace brimlet
