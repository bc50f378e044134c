#pragma once

#include "core/Signal.h"
#include "core/music/NowPlaying.h"

#include <functional>

namespace brimlet {

/// Spotify as an outside application: its playback-state reports, and launching it.
class SpotifyApplication
{
public:
    SpotifyApplication() = default;
    SpotifyApplication(const SpotifyApplication &) = delete;
    SpotifyApplication &operator=(const SpotifyApplication &) = delete;
    virtual ~SpotifyApplication() = default;

    /// Calls \p handler on the main thread with each playback-state record, for as long as the
    /// connection lives. A player that quits reports "Player State" "Stopped".
    [[nodiscard]] virtual Connection observe(
        std::function<void(const SpotifyUserInfo &)> handler) = 0;
    /// Launches Spotify; does nothing when it is not installed.
    virtual void open() = 0;
};

} // namespace brimlet
