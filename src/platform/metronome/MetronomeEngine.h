#pragma once

#include "core/metronome/ClickMixer.h"
#include "core/metronome/MetronomePlaying.h"

#include <cstdint>
#include <memory>

class QObject;

namespace brimlet {

/// Plays the metronome's clicks through the sound server (PulseAudio, or PipeWire speaking its
/// protocol): a 48 000 Hz mono float stream whose write callback renders a ClickMixer.
///
/// Nothing is opened until start(), so building one costs nothing. The stream's buffer is kept
/// short (tens of milliseconds), far under the lead start() leaves before the first click, so a
/// click scheduled at the returned sample is never already rendered. Lives on the main thread,
/// which must run a Qt event loop for configuration changes to arrive.
class MetronomeEngine final : public MetronomePlaying
{
public:
    static constexpr double kSampleRate = ClickMixer::kSampleRate;
    /// How far ahead of the present position start() places the first click: 0.1 s.
    static constexpr std::int64_t kStartLead = 4800;

    MetronomeEngine();
    ~MetronomeEngine() override;

    std::optional<std::int64_t> currentSample() const override;
    double sampleRate() const override { return kSampleRate; }
    std::int64_t outputLatency() const override;
    std::int64_t start() override;
    void stop() override;
    void schedule(MetronomeSound sound, ClickAccent accent, std::int64_t atSample) override;
    void setVolume(float volume) override;
    [[nodiscard]] Connection onConfigurationChange(std::function<void()> handler) override;

private:
    struct Output;

    /// Runs on the main thread for a change reported by the output of session \p session.
    void reportConfigurationChange(std::uint64_t session);

    ClickMixer m_mixer;
    std::unique_ptr<QObject> m_receiver;
    std::unique_ptr<Output> m_output;
    std::uint64_t m_session = 0;
    Signal<> m_configurationChanged;
};

} // namespace brimlet
