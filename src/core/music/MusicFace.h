#pragma once

#include "core/Clock.h"
#include "core/music/NowPlaying.h"

#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace brimlet {

/// What the music live activity and the music widget draw for the shown track, as plain values.
struct MusicFace {
    static constexpr std::size_t kBarCount = 5;
    static constexpr double kRestingLevel = 0.2;
    static constexpr double kLowestPlayingLevel = 0.25;
    /// How often the bars of a playing track take new levels.
    static constexpr Seconds kBarPeriod{0.18};

    using Levels = std::array<double, kBarCount>;

    /// A track is present and playing.
    static bool isPlaying(const std::optional<NowPlaying> &track);

    /// The live activity's cover: full while playing, faded otherwise (also with no track).
    static double activityCoverOpacity(const std::optional<NowPlaying> &track);
    /// Height in points of a bar at \p level: 3 at 0, 14 at 1.
    static double barHeight(double level);
    static Levels restingLevels();
    /// Independent levels, each uniform over 0.25...1.
    static Levels playingLevels(std::mt19937 &random);

    /// The widget shows the cover image only when both a track and its image are present.
    static bool showsArtwork(bool hasTrack, bool hasArtwork);
    /// The widget's cover: faded only for a paused track that is shown.
    static double widgetCoverOpacity(bool hasTrack, bool paused);
    /// Elapsed share of the track at \p now; 0 without a known duration.
    static double progress(const NowPlaying &track, Date now);
    /// "1:07 / 3:45": elapsed at \p now and the duration.
    static std::string timeText(const NowPlaying &track, Date now);
    /// "Spotify", or the other player's own name.
    static std::string playerName(const MusicSource &source);
    /// The play/pause key's symbol and help text follow the drawn track's state.
    static std::string_view playPauseSymbol(const NowPlaying &track);
    static std::string_view playPauseHelp(const NowPlaying &track);
};

} // namespace brimlet
