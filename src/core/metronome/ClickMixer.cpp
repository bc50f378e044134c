/*
 * Mixes scheduled clicks into audio blocks. schedule() writes Commands into a ring indexed by two
 * ever-growing counters. Each render() first calls takeCommands(), which moves them into a fixed
 * list of voices. clear() only bumps a generation number that the renderer compares against, so
 * the scheduling side never touches renderer-owned state. render() then sums the voices
 * overlapping the block, keeps those that run past its end, applies the volume and publishes the
 * frame count.
 */
#include "core/metronome/ClickMixer.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

std::size_t ClickMixer::slot(MetronomeSound sound, ClickAccent accent)
{
    // Two slots per sound, plain then accented: sound 2 accented maps to slot 5.
    return static_cast<std::size_t>(sound) * 2 + (accent == ClickAccent::Accented ? 1 : 0);
}

bool ClickMixer::schedule(MetronomeSound sound, ClickAccent accent, std::int64_t frame)
{
    if (sound == MetronomeSound::Silent) {
        return false;
    }
    std::vector<float> &samples = m_sounds[slot(sound, accent)];
    if (samples.empty()) {
        samples = MetronomeSounds::samples(sound, accent).value_or(std::vector<float>{});
        // An empty result leaves the slot empty, so synthesis is tried again on the next request.
        if (samples.empty()) {
            return false;
        }
    }

    const std::size_t written = m_written.load(std::memory_order_relaxed);
    const std::size_t read = m_read.load(std::memory_order_acquire);
    // The counters only grow and are unsigned, so their difference is the number of unread
    // commands even after they wrap.
    if (written - read >= kQueueCapacity) {
        return false;
    }
    // The current generation is stamped on the command so that a later clear() makes the renderer
    // drop it.
    m_queue[written % kQueueCapacity] =
        Command{samples.data(), static_cast<std::int64_t>(samples.size()), frame,
            m_generation.load(std::memory_order_relaxed)};
    // The release pairs with the renderer's acquire load of m_written, so the command's fields are
    // visible before the count that covers it.
    m_written.store(written + 1, std::memory_order_release);
    return true;
}

void ClickMixer::clear()
{
    // Neither the queue nor the voices are touched; the renderer notices the new number at its
    // next block.
    m_generation.fetch_add(1, std::memory_order_release);
}

void ClickMixer::setVolume(float volume)
{
    m_volume.store(
        std::isnan(volume) ? 0.0F : std::clamp(volume, 0.0F, 1.0F), std::memory_order_relaxed);
}

void ClickMixer::reset()
{
    m_read.store(m_written.load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_seenGeneration = m_generation.load(std::memory_order_relaxed);
    m_voiceCount = 0;
    m_position = 0;
    m_published.store(-1, std::memory_order_release);
}

std::optional<std::int64_t> ClickMixer::position() const
{
    const std::int64_t published = m_published.load(std::memory_order_acquire);
    if (published < 0) {
        return std::nullopt;
    }
    return published;
}

std::size_t ClickMixer::cachedSoundCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_sounds.begin(), m_sounds.end(), [](const auto &s) { return !s.empty(); }));
}

void ClickMixer::takeCommands() noexcept
{
    const std::uint64_t generation = m_generation.load(std::memory_order_acquire);
    // A clear since the last block drops every sounding voice.
    if (generation != m_seenGeneration) {
        m_voiceCount = 0;
        m_seenGeneration = generation;
    }
    std::size_t read = m_read.load(std::memory_order_relaxed);
    const std::size_t written = m_written.load(std::memory_order_acquire);
    for (; read != written; ++read) {
        const Command &command = m_queue[read % kQueueCapacity];
        // A command older than the last clear is dropped; a newer one means a clear we have not
        // seen yet came before it.
        if (command.generation < m_seenGeneration) {
            continue;
        }
        if (command.generation > m_seenGeneration) {
            m_voiceCount = 0;
            m_seenGeneration = command.generation;
        }
        // Past kMaxVoices, new commands are dropped rather than held back.
        if (m_voiceCount == kMaxVoices) {
            continue;
        }
        m_voices[m_voiceCount++] = Voice{command.samples, command.length, command.frame};
    }
    m_read.store(read, std::memory_order_release);
}

void ClickMixer::render(std::span<float> output) noexcept
{
    takeCommands();
    std::fill(output.begin(), output.end(), 0.0F);

    const std::int64_t blockStart = m_position;
    const std::int64_t blockEnd = blockStart + static_cast<std::int64_t>(output.size());
    // Voices stay in the order they were queued, so overlapping clicks are always summed in the
    // same order and the output does not depend on where the blocks begin.
    std::size_t kept = 0;
    for (std::size_t v = 0; v < m_voiceCount; ++v) {
        const Voice voice = m_voices[v];
        const std::int64_t voiceEnd = voice.frame + voice.length;
        // Clips the voice to the block. A voice at frame 100 with length 50, in the block
        // 128..256, gives from 128 and to 150, writing output[0..21] from samples[28..49]. A voice
        // that ended before the block writes nothing and is not kept.
        const std::int64_t from = std::max(voice.frame, blockStart);
        const std::int64_t to = std::min(voiceEnd, blockEnd);
        for (std::int64_t frame = from; frame < to; ++frame) {
            output[static_cast<std::size_t>(frame - blockStart)] +=
                voice.samples[frame - voice.frame];
        }
        if (voiceEnd > blockEnd) {
            m_voices[kept++] = voice;
        }
    }
    m_voiceCount = kept;

    const float volume = m_volume.load(std::memory_order_relaxed);
    // At full volume the multiply is skipped.
    if (volume != 1.0F) {
        for (float &sample : output) {
            sample *= volume;
        }
    }
    m_position = blockEnd;
    // The release lets position() read the count from the scheduling thread.
    m_published.store(m_position, std::memory_order_release);
}

} // namespace brimlet
