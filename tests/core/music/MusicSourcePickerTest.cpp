/*
 * Tests MusicSourcePicker::pick. It chooses between Spotify's own reading and the adapter's
 * reading of another player, given whether other players may be shown.
 */
#include "core/music/MusicSourcePicker.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

const Date kStart =
    Date(std::chrono::sys_days(std::chrono::year(2024) / 5 / 1).time_since_epoch()) + 10h;

// Builds a reading taken the given time after a fixed start.
NowPlaying reading(MusicSource source, std::string title, bool playing, Seconds readAfter)
{
    NowPlaying track;
    track.source = std::move(source);
    track.title = std::move(title);
    track.isPlaying = playing;
    track.readAt = kStart + toDateDuration(readAfter);
    return track;
}

TEST(MusicSourcePickerTest, PrefersSpotifyAndFoldsTheAdaptersSpotifyIntoIt)
{
    const auto app = MusicSource::app("org.mpris.MediaPlayer2.mpv", "Mpv");
    const auto spotifyPlaying = reading(MusicSource::spotify(), "S", true, 5s);
    const auto spotifyPaused = reading(MusicSource::spotify(), "S", false, 5s);
    const auto otherLater = reading(app, "O", false, 7s);
    const auto otherSame = reading(app, "O", true, 5s);
    const auto otherEarlier = reading(app, "O", true, 3s);
    const auto adapterSpotify = reading(MusicSource::spotify(), "A", true, 9s);
    const std::optional<NowPlaying> none;

    // Playing Spotify wins even over a later reading from another player. Paused Spotify yields to
    // an allowed other reading taken at the same moment or later: readings at 7 s and 5 s beat
    // Spotify's 5 s, while one at 3 s does not. A Spotify track reported through the adapter is
    // shown even when others are hidden, but Spotify's own reading takes its place when present.
    const struct {
        const char *name;
        std::optional<NowPlaying> spotify;
        std::optional<NowPlaying> other;
        bool showOtherApps;
        std::optional<NowPlaying> expected;
    } rows[] = {
        {"spotify playing wins", spotifyPlaying, otherLater, true, spotifyPlaying},
        {"nothing at all", none, none, true, none},
        {"other alone, shown", none, otherLater, true, otherLater},
        {"other alone, hidden", none, otherLater, false, none},
        {"spotify paused alone", spotifyPaused, none, false, spotifyPaused},
        {"other read later wins over paused", spotifyPaused, otherLater, true, otherLater},
        {"tie goes to other", spotifyPaused, otherSame, true, otherSame},
        {"other read earlier loses", spotifyPaused, otherEarlier, true, spotifyPaused},
        {"other hidden behind paused", spotifyPaused, otherLater, false, spotifyPaused},
        {"adapter's spotify shown even when others are hidden", none, adapterSpotify, false,
            adapterSpotify},
        {"adapter's spotify ignored beside spotify's own", spotifyPaused, adapterSpotify, true,
            spotifyPaused},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MusicSourcePicker::pick(row.spotify, row.other, row.showOtherApps), row.expected);
    }
}

} // namespace
} // namespace brimlet
