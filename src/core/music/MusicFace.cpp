/*
 * Turns a now-playing track into the plain values the music views draw: bar heights and random
 * levels, cover opacities, progress, time text and play/pause labels. Only playingLevels touches
 * outside state, advancing the caller's generator.
 */
#include "core/music/MusicFace.h"

#include "core/timer/TimerFormat.h"

#include <cmath>
#include <limits>

namespace brimlet {

bool MusicFace::isPlaying(const std::optional<NowPlaying> &track)
{
    return track && track->isPlaying;
}

double MusicFace::activityCoverOpacity(const std::optional<NowPlaying> &track)
{
    return isPlaying(track) ? 1.0 : 0.6;
}

double MusicFace::barHeight(double level)
{
    // Level 0.2 at rest gives 5.2 points; level 1 gives 14, the bars' box height.
    return level * 11 + 3;
}

MusicFace::Levels MusicFace::restingLevels()
{
    Levels levels;
    levels.fill(kRestingLevel);
    return levels;
}

MusicFace::Levels MusicFace::playingLevels(std::mt19937 &random)
{
    // The upper bound is part of the range, so the distribution's open end is moved just past it.
    std::uniform_real_distribution<double> level(
        kLowestPlayingLevel, std::nextafter(1.0, std::numeric_limits<double>::max()));
    Levels levels;
    for (double &value : levels) {
        // The min guards against a draw at the distribution's bound itself, keeping every level
        // within 0.25 to 1.
        value = std::min(level(random), 1.0);
    }
    return levels;
}

bool MusicFace::showsArtwork(bool hasTrack, bool hasArtwork)
{
    return hasTrack && hasArtwork;
}

double MusicFace::widgetCoverOpacity(bool hasTrack, bool paused)
{
    // With no track nothing is shown to fade, so opacity stays full.
    return hasTrack && paused ? 0.6 : 1.0;
}

double MusicFace::progress(const NowPlaying &track, Date now)
{
    // The negated test also catches a NaN duration, and it keeps a zero duration from dividing by
    // zero.
    if (!(track.duration > 0)) {
        return 0;
    }
    return track.positionAt(now) / track.duration;
}

std::string MusicFace::timeText(const NowPlaying &track, Date now)
{
    return TimerFormat::remaining(Seconds(track.positionAt(now))) + " / "
        + TimerFormat::remaining(Seconds(track.duration));
}

std::string MusicFace::playerName(const MusicSource &source)
{
    return source.isSpotify() ? std::string("Spotify") : source.name;
}

std::string_view MusicFace::playPauseSymbol(const NowPlaying &track)
{
    return track.isPlaying ? "pause.fill" : "play.fill";
}

std::string_view MusicFace::playPauseHelp(const NowPlaying &track)
{
    return track.isPlaying ? "Pause" : "Play";
}

} // namespace brimlet
