#pragma once

#include "core/SoundPlaying.h"

#include <functional>
#include <string>
#include <vector>

namespace brimlet {

/// Records the names it is asked to play.
class FakeSoundPlayer final : public SoundPlaying
{
public:
    void play(std::string_view name) override
    {
        played.emplace_back(name);
        if (onPlay) {
            onPlay();
        }
    }

    std::vector<std::string> played;
    /// Called after each play, for tests that check the order of effects.
    std::function<void()> onPlay;
};

} // namespace brimlet
