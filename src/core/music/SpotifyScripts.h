#pragma once

#include <string_view>

namespace brimlet {

/// Everything we ask of Spotify, as script texts; the runner answers each one it knows.
struct SpotifyScripts {
    static constexpr std::string_view kPrefix = "tell application \"Spotify\" to ";
    static constexpr std::string_view kPlayPause = "tell application \"Spotify\" to playpause";
    static constexpr std::string_view kNextTrack = "tell application \"Spotify\" to next track";
    static constexpr std::string_view kPreviousTrack =
        "tell application \"Spotify\" to previous track";
    static constexpr std::string_view kArtworkURL =
        "tell application \"Spotify\" to artwork url of current track";
    /// The current track's id and cover address, one per line, read together so that a cover is
    /// never filed under a track that was skipped meanwhile.
    static constexpr std::string_view kTrackArtwork =
        "tell application \"Spotify\" to (id of current track) & linefeed & (artwork url of "
        "current track)";
};

} // namespace brimlet
