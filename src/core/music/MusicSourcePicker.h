#pragma once

#include "core/music/NowPlaying.h"

#include <optional>

namespace brimlet {

/// Chooses the one track to show from Spotify's reading and the adapter's.
struct MusicSourcePicker {
    /// Spotify first; another player only when \p showOtherApps is on, and over a paused Spotify
    /// only when read at the same time or later. The adapter's own Spotify item always counts as
    /// Spotify's.
    static std::optional<NowPlaying> pick(
        std::optional<NowPlaying> spotify, std::optional<NowPlaying> other, bool showOtherApps);
};

} // namespace brimlet
