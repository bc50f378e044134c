#pragma once

#include "core/Signal.h"
#include "core/metronome/MetronomeSound.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

namespace brimlet {

enum class MetronomeError {
    EngineFailed,
};

/// Thrown by MetronomePlaying::start() when no audio output can be opened.
class MetronomeStartError final : public std::runtime_error
{
public:
    explicit MetronomeStartError(MetronomeError error)
        : std::runtime_error("the audio output could not be started"), m_error(error)
    {
    }
    MetronomeError error() const { return m_error; }

private:
    MetronomeError m_error;
};

/// An audio output that plays pre-rendered clicks at exact sample times of its own timeline.
/// All calls come from the main thread.
class MetronomePlaying
{
public:
    MetronomePlaying() = default;
    MetronomePlaying(const MetronomePlaying &) = delete;
    MetronomePlaying &operator=(const MetronomePlaying &) = delete;
    virtual ~MetronomePlaying() = default;

    /// The present position of the timeline in samples; nothing until output has begun.
    virtual std::optional<std::int64_t> currentSample() const = 0;
    /// The rate in which every sample time is counted.
    virtual double sampleRate() const = 0;
    /// Samples between the present position and the moment it is heard.
    virtual std::int64_t outputLatency() const = 0;
    /// Starts output (or keeps it running) and returns the earliest sample time at which clicks
    /// should be placed. Throws MetronomeStartError when there is no output.
    virtual std::int64_t start() = 0;
    /// Stops output; clicks scheduled and not yet played are never heard.
    virtual void stop() = 0;
    virtual void schedule(MetronomeSound sound, ClickAccent accent, std::int64_t atSample) = 0;
    /// 0 is silent, 1 full; applies at once, also to clicks already scheduled.
    virtual void setVolume(float volume) = 0;
    /// Called on the main thread after the output device or its configuration changed, or the
    /// output failed while playing.
    [[nodiscard]] virtual Connection onConfigurationChange(std::function<void()> handler) = 0;
};

} // namespace brimlet
