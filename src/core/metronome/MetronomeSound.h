#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace brimlet {

/// The click sounds the user can choose; stored by raw value under "metronomeSound".
enum class MetronomeSound {
    Click,
    Woodblock,
    Hihat,
    Beep,
    Silent,
};

/// Whether a click marks the first beat of a bar.
enum class ClickAccent {
    Normal,
    Accented,
};

inline constexpr std::array<MetronomeSound, 5> kAllMetronomeSounds = {
    MetronomeSound::Click,
    MetronomeSound::Woodblock,
    MetronomeSound::Hihat,
    MetronomeSound::Beep,
    MetronomeSound::Silent,
};

/// The stored text: "click", "woodblock", "hihat", "beep", "silent".
std::string_view rawValue(MetronomeSound sound);
/// The name shown in the settings.
std::string_view displayName(MetronomeSound sound);
/// Exactly one of the five raw values, letter case included; anything else gives nothing.
std::optional<MetronomeSound> metronomeSoundFromRawValue(std::string_view text);

/// Synthesis of the click sounds as mono single-precision samples at 48 000 Hz.
struct MetronomeSounds {
    static constexpr double kSampleRate = 48000;
    /// Every block is scaled by this, so no sample ever exceeds it in magnitude.
    static constexpr float kGain = 0.8F;

    /// The block for one sound; nothing for Silent. Same arguments, same samples.
    static std::optional<std::vector<float>> samples(MetronomeSound sound, ClickAccent accent);

    /// Length of the block in samples; 0 for Silent.
    static std::size_t length(MetronomeSound sound, ClickAccent accent);

    /// The fade applied to every block: a 1 ms rise from sample 0 and a fall of \p fadeOutLength
    /// samples that reaches 0 at the last sample; never below 0.
    static double envelope(std::size_t index, std::size_t length, std::size_t fadeOutLength);

    /// The hi-hat's noise: the first difference of a linear congruential generator's output,
    /// halved. The generator's state is advanced before its first use.
    static std::vector<float> hihatNoise(std::uint32_t seed, std::size_t count);
};

} // namespace brimlet
