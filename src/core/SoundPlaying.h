#pragma once

#include <string_view>

namespace brimlet {

/// Plays short named sounds ("Glass", "Ping", ...). A name with no sound, or "None", plays nothing;
/// playing never blocks and never fails loudly.
class SoundPlaying
{
public:
    SoundPlaying() = default;
    SoundPlaying(const SoundPlaying &) = delete;
    SoundPlaying &operator=(const SoundPlaying &) = delete;
    virtual ~SoundPlaying() = default;

    virtual void play(std::string_view name) = 0;
};

} // namespace brimlet
