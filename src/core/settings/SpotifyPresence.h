#pragma once

namespace brimlet {

/// Whether Spotify is running where Brimlet can reach it.
class SpotifyPresence
{
public:
    SpotifyPresence() = default;
    SpotifyPresence(const SpotifyPresence &) = delete;
    SpotifyPresence &operator=(const SpotifyPresence &) = delete;
    virtual ~SpotifyPresence() = default;

    /// Asks afresh on every call; false when nothing can be asked.
    virtual bool isRunning() const = 0;
};

} // namespace brimlet
