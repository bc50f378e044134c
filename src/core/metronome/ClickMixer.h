#pragma once

#include "core/metronome/MetronomeSound.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brimlet {

/// Places pre-rendered clicks at exact frames of a 48 000 Hz mono float stream.
///
/// One thread schedules (the main thread) and one renders (the audio thread). They meet only in a
/// fixed-size single-producer single-consumer queue and a few atomics, so render() never
/// allocates, locks or waits, and a click lands on its frame whatever the block sizes are.
class ClickMixer
{
public:
    static constexpr double kSampleRate = 48000;
    static constexpr std::size_t kQueueCapacity = 256;
    static constexpr std::size_t kMaxVoices = 64;

    ClickMixer() = default;
    ClickMixer(const ClickMixer &) = delete;
    ClickMixer &operator=(const ClickMixer &) = delete;

    // Scheduling side.

    /// Queues \p sound to start at \p frame of the stream; the sound is synthesized the first time
    /// it is asked for and kept. A click whose start has already been rendered plays only its
    /// remaining part. False when nothing was queued: Silent, or the queue is full.
    bool schedule(MetronomeSound sound, ClickAccent accent, std::int64_t frame);
    /// Silences every click queued or sounding; clicks scheduled after this call still play.
    void clear();
    /// Takes effect from the next rendered block, for every click. Clamped to 0...1; not a
    /// number counts as 0.
    void setVolume(float volume);
    float volume() const { return m_volume.load(std::memory_order_relaxed); }
    /// Back to frame 0 with nothing queued or sounding. Only while no render() runs.
    void reset();
    /// Frames rendered since the last reset; nothing before the first render.
    std::optional<std::int64_t> position() const;
    /// How many (sound, accent) blocks have been synthesized so far.
    std::size_t cachedSoundCount() const;

    // Rendering side.

    /// Writes the next output.size() frames.
    void render(std::span<float> output) noexcept;

private:
    struct Command {
        const float *samples = nullptr;
        std::int64_t length = 0;
        std::int64_t frame = 0;
        std::uint64_t generation = 0;
    };
    struct Voice {
        const float *samples = nullptr;
        std::int64_t length = 0;
        std::int64_t frame = 0;
    };

    static std::size_t slot(MetronomeSound sound, ClickAccent accent);
    void takeCommands() noexcept;

    // Written once on the scheduling side before the first command that points into them, and
    // never changed afterwards, so the renderer may read them without a lock.
    std::array<std::vector<float>, 8> m_sounds;

    std::array<Command, kQueueCapacity> m_queue{};
    alignas(64) std::atomic<std::size_t> m_written{0};
    alignas(64) std::atomic<std::size_t> m_read{0};
    std::atomic<std::uint64_t> m_generation{0};
    std::atomic<float> m_volume{1.0F};
    std::atomic<std::int64_t> m_published{-1};

    // Owned by the renderer.
    std::array<Voice, kMaxVoices> m_voices{};
    std::size_t m_voiceCount = 0;
    std::uint64_t m_seenGeneration = 0;
    std::int64_t m_position = 0;
};

} // namespace brimlet
