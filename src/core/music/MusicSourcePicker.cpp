/*
 * Picks the one track to show. An adapter item that reports Spotify is first folded into the
 * Spotify slot, so the same track is never compared with itself.
 */
#include "core/music/MusicSourcePicker.h"

namespace brimlet {

std::optional<NowPlaying> MusicSourcePicker::pick(
    std::optional<NowPlaying> spotify, std::optional<NowPlaying> other, bool showOtherApps)
{
    if (other && other->source.isSpotify()) {
        if (!spotify) {
            spotify = std::move(other);
        }
        other.reset();
    }
    if (spotify && spotify->isPlaying) {
        return spotify;
    }
    if (!spotify) {
        return showOtherApps ? other : std::nullopt;
    }
    if (!other) {
        return spotify;
    }
    // Spotify is paused here. Equal read times favour the other player.
    if (showOtherApps && spotify->readAt <= other->readAt) {
        return other;
    }
    return spotify;
}

} // namespace brimlet
