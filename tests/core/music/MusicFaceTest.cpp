/*
 * Tests MusicFace's helpers that turn a NowPlaying reading into what is drawn. They cover the
 * progress fraction and time text at a given moment, cover opacity, whether artwork shows, bar
 * heights, random playing levels, and the player name and play/pause key.
 */
#include "core/music/MusicFace.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

const Date kNoon =
    Date(std::chrono::sys_days(std::chrono::year(2024) / 5 / 1).time_since_epoch()) + 12h;

// Builds a Spotify track read at noon unless told otherwise; only the playing state, position and
// duration vary.
NowPlaying track(bool playing, double position, double duration, Date readAt = kNoon)
{
    NowPlaying track;
    track.source = MusicSource::spotify();
    track.title = "Song";
    track.isPlaying = playing;
    track.position = position;
    track.duration = duration;
    track.readAt = readAt;
    return track;
}

TEST(MusicFaceTest, ProgressAndTimeFollowTheTrackAtTheDrawnMoment)
{
    // The position is projected to the drawn moment and clamped. Playing 60 s into 240 s, 30 s
    // later gives 90 / 240; 220 + 60 s is capped at 225; a reading 10 s in the future gives 2 -
    // 10, floored to 0. Without a positive duration the fraction is 0, but the time still runs: 30
    // + 5 = 35 s, shown as 0:35. Hours appear only when needed, so 3725 s is 1:02:05.
    const struct {
        const char *name;
        NowPlaying track;
        Date now;
        double fraction;
        std::string time;
    } rows[] = {
        {"paused keeps its position", track(false, 67, 225), kNoon + 40s, 67.0 / 225,
            "1:07 / 3:45"},
        {"playing runs on", track(true, 60, 240), kNoon + 30s, 90.0 / 240, "1:30 / 4:00"},
        {"playing past the end stops at the end", track(true, 220, 225), kNoon + 60s, 1,
            "3:45 / 3:45"},
        {"a reading from the future starts at 0", track(true, 2, 225), kNoon - 10s, 0,
            "0:00 / 3:45"},
        {"no duration gives an empty meter", track(true, 30, 0), kNoon + 5s, 0, "0:35 / 0:00"},
        {"a negative duration counts as none", track(false, 30, -4), kNoon, 0, "0:30 / 0:00"},
        {"an hour long", track(false, 3725, 7200), kNoon, 3725.0 / 7200, "1:02:05 / 2:00:00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(MusicFace::progress(row.track, row.now), row.fraction, 1e-9);
        EXPECT_EQ(MusicFace::timeText(row.track, row.now), row.time);
    }
}

TEST(MusicFaceTest, CoversFadeOnlyWhenNotPlaying)
{
    // With no track at all, the activity cover is dimmed like a paused one.
    EXPECT_EQ(MusicFace::activityCoverOpacity(std::nullopt), 0.6);
    EXPECT_EQ(MusicFace::activityCoverOpacity(track(false, 0, 100)), 0.6);
    EXPECT_EQ(MusicFace::activityCoverOpacity(track(true, 0, 100)), 1.0);

    const struct {
        bool hasTrack;
        bool hasArtwork;
        bool paused;
        bool showsArtwork;
        double opacity;
    } rows[] = {
        {true, true, false, true, 1.0},
        {true, true, true, true, 0.6},
        {true, false, true, false, 0.6},
        // Nothing shown: the placeholder, opaque, even when an image is still at hand.
        {false, true, true, false, 1.0},
        {false, false, true, false, 1.0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.hasTrack << row.hasArtwork << row.paused);
        EXPECT_EQ(MusicFace::showsArtwork(row.hasTrack, row.hasArtwork), row.showsArtwork);
        EXPECT_EQ(MusicFace::widgetCoverOpacity(row.hasTrack, row.paused), row.opacity);
    }
}

TEST(MusicFaceTest, BarsRestLowAndPlayWithinTheirRange)
{
    // Every resting level is drawn 5.2 points high, and the top level 14.
    for (const double level : MusicFace::restingLevels()) {
        EXPECT_DOUBLE_EQ(MusicFace::barHeight(level), 5.2);
    }
    EXPECT_DOUBLE_EQ(MusicFace::barHeight(1), 14);
    std::mt19937 random(7);
    double lowest = 1;
    double highest = 0;
    MusicFace::Levels previous = MusicFace::restingLevels();
    int changed = 0;
    // Two thousand seeded draws must stay within 0.25 to 1, come close to both ends, and each
    // differ from the draw before.
    for (int round = 0; round < 2000; ++round) {
        const auto levels = MusicFace::playingLevels(random);
        for (const double level : levels) {
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
        }
        changed += levels != previous;
        previous = levels;
    }
    EXPECT_GE(lowest, 0.25);
    EXPECT_LE(highest, 1.0);
    EXPECT_LT(lowest, 0.27);
    EXPECT_GT(highest, 0.98);
    EXPECT_EQ(changed, 2000);
}

TEST(MusicFaceTest, KeysAndPlayerNameFollowTheDrawnTrack)
{
    auto other = track(true, 0, 10);
    other.source = MusicSource::fromBundleID("org.mpris.MediaPlayer2.mpv");
    // A player's name comes from the last part of its bundle identifier, capitalised.
    EXPECT_EQ(MusicFace::playerName(other.source), "Mpv");
    EXPECT_EQ(MusicFace::playerName(MusicSource::spotify()), "Spotify");
    // The key shows pause while playing and play while paused.
    EXPECT_EQ(MusicFace::playPauseSymbol(other), "pause.fill");
    EXPECT_EQ(MusicFace::playPauseHelp(other), "Pause");
    other.isPlaying = false;
    EXPECT_EQ(MusicFace::playPauseSymbol(other), "play.fill");
    EXPECT_EQ(MusicFace::playPauseHelp(other), "Play");
}

} // namespace
} // namespace brimlet
