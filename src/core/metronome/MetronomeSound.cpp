/*
 * Maps each sound to its stored name and its display name, and synthesises the sample buffers of
 * the clicks. samples() takes a length for each sound and accent, then computes each sample from a
 * decaying sine, a decaying pair of harmonics, filtered noise or a steady tone. envelope() shapes
 * each sample with a linear fade-in and a linear fade-out over a tail whose length depends on the
 * sound. Silent has length 0 and yields no buffer. The noise comes from fixed seeds, so a given
 * sound and accent always produce the same samples.
 */
#include "core/metronome/MetronomeSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brimlet {

namespace {

constexpr std::size_t kFadeInLength = 48; // 1 ms
constexpr std::size_t kBeepFadeOutLength = 240; // 5 ms: a held tone needs a softer end
constexpr std::size_t kFadeOutLength = 96; // 2 ms

constexpr double kTwoPi = 2 * std::numbers::pi;

double sine(double frequency, double seconds)
{
    return std::sin(kTwoPi * frequency * seconds);
}

} // namespace

std::string_view rawValue(MetronomeSound sound)
{
    switch (sound) {
    case MetronomeSound::Click:
        return "click";
    case MetronomeSound::Woodblock:
        return "woodblock";
    case MetronomeSound::Hihat:
        return "hihat";
    case MetronomeSound::Beep:
        return "beep";
    case MetronomeSound::Silent:
        return "silent";
    }
    // A value outside the enumeration falls back to the click.
    return "click";
}

std::string_view displayName(MetronomeSound sound)
{
    switch (sound) {
    case MetronomeSound::Click:
        return "Click";
    case MetronomeSound::Woodblock:
        return "Woodblock";
    case MetronomeSound::Hihat:
        return "Hi-hat";
    case MetronomeSound::Beep:
        return "Beep";
    case MetronomeSound::Silent:
        return "Silent";
    }
    return "Click";
}

std::optional<MetronomeSound> metronomeSoundFromRawValue(std::string_view text)
{
    // An exact, case-sensitive match against each sound's raw name; no match gives nothing.
    for (const MetronomeSound sound : kAllMetronomeSounds) {
        if (rawValue(sound) == text) {
            return sound;
        }
    }
    return std::nullopt;
}

std::size_t MetronomeSounds::length(MetronomeSound sound, ClickAccent accent)
{
    const bool accented = accent == ClickAccent::Accented;
    switch (sound) {
    case MetronomeSound::Click:
        return 720;
    case MetronomeSound::Woodblock:
        return 1920;
    case MetronomeSound::Hihat:
        // The accented hi-hat is longer, to hold its slower decay.
        return accented ? 2160 : 1440;
    case MetronomeSound::Beep:
        return 2880;
    case MetronomeSound::Silent:
        return 0;
    }
    return 0;
}

double MetronomeSounds::envelope(std::size_t index, std::size_t length, std::size_t fadeOutLength)
{
    // A zero fade-out gives 0 rather than a division by zero.
    if (index >= length || fadeOutLength == 0) {
        return 0;
    }
    // Index 24 gives a fade-in of 0.5. With length 720 and a fade-out of 96, index 700 gives 19 /
    // 96, about 0.2; the smaller of the two wins.
    const double fadeIn = std::min(static_cast<double>(index) / kFadeInLength, 1.0);
    const double fadeOut =
        static_cast<double>(length - 1 - index) / static_cast<double>(fadeOutLength);
    return std::max(std::min(fadeIn, fadeOut), 0.0);
}

std::vector<float> MetronomeSounds::hihatNoise(std::uint32_t seed, std::size_t count)
{
    std::vector<float> noise(count);
    std::uint32_t state = seed;
    float previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Starting from a fixed seed makes the sequence the same on every call.
        state = state * 1664525U + 1013904223U; // unsigned arithmetic wraps modulo 2^32
        // Dividing by 2^32 gives a unit in [0, 1), so white falls in [-1, 1).
        const auto unit = static_cast<float>(static_cast<double>(state) / 4294967296.0);
        const float white = 2.0F * unit - 1.0F;
        // The first difference removes the low end and leaves the hiss of a closed hi-hat.
        noise[i] = (white - previous) * 0.5F;
        previous = white;
    }
    return noise;
}

std::optional<std::vector<float>> MetronomeSounds::samples(MetronomeSound sound, ClickAccent accent)
{
    const std::size_t count = length(sound, accent);
    if (count == 0) {
        return std::nullopt;
    }
    const bool accented = accent == ClickAccent::Accented;
    const std::size_t fadeOutLength =
        sound == MetronomeSound::Beep ? kBeepFadeOutLength : kFadeOutLength;
    std::vector<float> noise;
    if (sound == MetronomeSound::Hihat) {
        // The two seeds give the accented and normal hi-hats different noise, each of them
        // reproducible.
        noise = hihatNoise(accented ? 7 : 3, count);
    }

    std::vector<float> block(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double value = 0;
        switch (sound) {
        case MetronomeSound::Click:
            // With a decay constant of 0.003 s, the amplitude falls to about 0.37 of its start
            // after 3 ms.
            value = sine(accented ? 3000 : 2000, t) * std::exp(-t / 0.003);
            break;
        case MetronomeSound::Woodblock: {
            const double frequency = accented ? 1600 : 1200;
            // Dividing by 1.5, the sum of the two peak amplitudes, keeps the value within ±1.
            value =
                (sine(frequency, t) + 0.5 * sine(2 * frequency, t)) / 1.5 * std::exp(-t / 0.008);
            break;
        }
        case MetronomeSound::Hihat:
            value = (accented ? 1.0 : 0.5) * std::exp(-t / (accented ? 0.012 : 0.008))
                * static_cast<double>(noise[i]);
            break;
        case MetronomeSound::Beep:
            // The beep does not decay; only the envelope's longer fade-out ends it.
            value = sine(accented ? 1320 : 880, t);
            break;
        case MetronomeSound::Silent:
            break;
        }
        // The envelope is applied in double precision before the value is narrowed to float and
        // scaled by kGain.
        block[i] = static_cast<float>(envelope(i, count, fadeOutLength) * value) * kGain;
    }
    return block;
}

} // namespace brimlet
