/*
 * Tests the now-playing data: naming a source from its bundle identifier, projecting a track's
 * position to a later moment, and reading Spotify's notification record. It also tests
 * AdapterState, which parses the adapter's JSON lines, merges diffs, parses timestamps and decodes
 * base64 artwork.
 */
#include "core/music/NowPlaying.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

const Date kNoon =
    Date(std::chrono::sys_days(std::chrono::year(2024) / 5 / 1).time_since_epoch()) + 12h;

TEST(MusicSourceTest, NamesAppsAfterTheLastPartOfTheirBundleIdentifier)
{
    // The name is the last dot-separated part with its first letter capitalised, also beyond
    // ASCII. A trailing dot takes the part before it, a text of only dots is kept as it is, and
    // only the exact lowercase Spotify identifier becomes Spotify.
    const struct {
        std::string_view bundleID;
        MusicSource source;
    } rows[] = {
        {"com.spotify.client", MusicSource::spotify()},
        {"com.apple.Music", MusicSource::app("com.apple.Music", "Music")},
        {"com.apple.podcasts", MusicSource::app("com.apple.podcasts", "Podcasts")},
        {"com.example.app.", MusicSource::app("com.example.app.", "App")},
        {"org.mpris.MediaPlayer2.mpv", MusicSource::app("org.mpris.MediaPlayer2.mpv", "Mpv")},
        {"org.mpris.MediaPlayer2.élan", MusicSource::app("org.mpris.MediaPlayer2.élan", "Élan")},
        {"...", MusicSource::app("...", "...")},
        {"", MusicSource::app("", "")},
        {"COM.SPOTIFY.CLIENT", MusicSource::app("COM.SPOTIFY.CLIENT", "CLIENT")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.bundleID);
        EXPECT_EQ(MusicSource::fromBundleID(row.bundleID), row.source);
    }
}

TEST(NowPlayingTest, PositionRunsOnWhilePlayingWithinTheTrack)
{
    // Playing adds the time since the reading: 5 + 10 = 15, capped at a positive duration of 12. A
    // reading 2 s in the future gives 1 - 2, floored to 0.
    const struct {
        const char *name;
        bool playing;
        double position;
        double duration;
        Seconds readBefore;
        double expected;
    } rows[] = {
        {"paused stays put", false, 5, 12, 10s, 5},
        {"playing runs on", true, 5, 60, 10s, 15},
        {"capped at the duration", true, 5, 12, 10s, 12},
        {"no duration, no cap", true, 5, 0, 10s, 15},
        {"read in the future, floored at 0", true, 1, 12, -2s, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        NowPlaying track;
        track.isPlaying = row.playing;
        track.position = row.position;
        track.duration = row.duration;
        track.readAt = kNoon - toDateDuration(row.readBefore);
        EXPECT_DOUBLE_EQ(track.positionAt(kNoon), row.expected);
    }
}

TEST(SpotifyNotificationTest, ReadsTheRecordOrNothing)
{
    // The duration arrives in milliseconds and becomes seconds, 215000 to 215, while the playback
    // position is already in seconds. A missing artist reads as empty and a missing Track ID as
    // none.
    const SpotifyUserInfo paused = {{"Player State", std::string("Paused")},
        {"Name", std::string("Song")}, {"Duration", 215000.0}, {"Playback Position", 12.5}};
    const auto track = SpotifyNotification::nowPlaying(paused, kNoon);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->source, MusicSource::spotify());
    EXPECT_EQ(track->title, "Song");
    EXPECT_EQ(track->artist, "");
    EXPECT_DOUBLE_EQ(track->duration, 215);
    EXPECT_DOUBLE_EQ(track->position, 12.5);
    EXPECT_FALSE(track->isPlaying);
    EXPECT_FALSE(track->trackID);
    EXPECT_EQ(track->readAt, kNoon);

    SpotifyUserInfo playing = paused;
    playing["Player State"] = std::string("Playing");
    playing["Artist"] = std::string("Band");
    playing["Track ID"] = std::string("spotify:track:1");
    // A duration that is not a number reads as 0, and the record is still accepted.
    playing["Duration"] = std::string("not a number");
    const auto playingTrack = SpotifyNotification::nowPlaying(playing, kNoon);
    ASSERT_TRUE(playingTrack);
    EXPECT_TRUE(playingTrack->isPlaying);
    EXPECT_EQ(playingTrack->artist, "Band");
    EXPECT_EQ(playingTrack->trackID, "spotify:track:1");
    EXPECT_DOUBLE_EQ(playingTrack->duration, 0);

    // A record gives no track when stopped, without a text state, or without a non-empty name.
    const struct {
        const char *name;
        SpotifyUserInfo info;
    } none[] = {
        {"stopped", {{"Player State", std::string("Stopped")}, {"Name", std::string("Song")}}},
        {"no state", {{"Name", std::string("Song")}}},
        {"state not a text", {{"Player State", 1.0}, {"Name", std::string("Song")}}},
        {"empty name", {{"Player State", std::string("Playing")}, {"Name", std::string()}}},
        {"no name", {{"Player State", std::string("Playing")}}},
    };
    for (const auto &row : none) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(SpotifyNotification::nowPlaying(row.info, kNoon));
    }
}

TEST(AdapterStateTest, RejectsLinesThatAreNotDataWithAPayloadObject)
{
    AdapterState state;
    ASSERT_TRUE(state.apply(R"({"type":"data","payload":{"title":"Kept"}})"));
    // Each rejected line returns false and leaves the earlier state intact. Rejected are: an empty
    // line, text that is not JSON, JSON that is not an object, a type other than data, a missing
    // or non-object payload, truncated JSON, and a string holding a byte that is not valid UTF-8.
    for (const std::string_view line : {
             std::string_view(""),
             std::string_view("not json"),
             std::string_view("[1,2]"),
             std::string_view(R"("data")"),
             std::string_view(R"({"type":"other","payload":{"title":"X"}})"),
             std::string_view(R"({"payload":{"title":"X"}})"),
             std::string_view(R"({"type":"data"})"),
             std::string_view(R"({"type":"data","payload":[1]})"),
             std::string_view(R"({"type":"data","payload":{"title":"X"})"),
             std::string_view("{\"type\":\"data\",\"payload\":{\"title\":\"\xff\"}}"),
         }) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(state.apply(line));
        EXPECT_EQ(state.nowPlaying(kNoon)->title, "Kept");
    }
}

TEST(AdapterStateTest, DiffLinesMergeAndFullLinesReplace)
{
    AdapterState state;
    // A whole line maps its keys onto the track: contentItemIdentifier becomes the track id and
    // timestamp becomes the reading time, while unknown keys are ignored. The moment passed to
    // nowPlaying is only a fallback, so readAt stays at the timestamp.
    ASSERT_TRUE(state.apply(
        R"({"type":"data","payload":{"title":"One","artist":"A","album":"B","duration":200,"elapsedTime":3.5,"playing":true,"timestamp":"2024-05-01T12:00:00Z","bundleIdentifier":"org.mpris.MediaPlayer2.mpv","contentItemIdentifier":"t1","extra":[1]}})"));
    auto track = state.nowPlaying(kNoon + 1h);
    ASSERT_TRUE(track);
    EXPECT_EQ(*track,
        (NowPlaying{MusicSource::app("org.mpris.MediaPlayer2.mpv", "Mpv"), "One", "A", "B", 200,
            3.5, kNoon, true, "t1"}));

    // A diff changes only the keys it carries, so the artist stays A.
    ASSERT_TRUE(
        state.apply(R"({"type":"data","diff":true,"payload":{"title":"Two","playing":false}})"));
    track = state.nowPlaying(kNoon);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->title, "Two");
    EXPECT_EQ(track->artist, "A");
    EXPECT_FALSE(track->isPlaying);

    // A null title blanks the item until a title comes again.
    ASSERT_TRUE(state.apply(R"({"type":"data","diff":true,"payload":{"title":null}})"));
    EXPECT_FALSE(state.nowPlaying(kNoon));
    // The blanked item kept its other keys, so the album returns with the title.
    ASSERT_TRUE(state.apply(R"({"type":"data","diff":true,"payload":{"title":"Three"}})"));
    EXPECT_EQ(state.nowPlaying(kNoon)->album, "B");

    // Without diff true, earlier keys are gone; a diff that is not a flag counts as a full line.
    ASSERT_TRUE(state.apply(
        R"({"type":"data","diff":"yes","payload":{"title":"Four","duration":"long"}})"));
    // No bundle identifier gives an unnamed app source, and a non-numeric duration reads as 0.
    // With no timestamp, the reading time is the moment passed in.
    track = state.nowPlaying(kNoon);
    ASSERT_TRUE(track);
    EXPECT_EQ(
        *track, (NowPlaying{MusicSource::app("", ""), "Four", "", "", 0, 0, kNoon, false, {}}));
}

TEST(AdapterStateTest, APlayerIsNamedByItsOwnNameWhenTheAdapterKnowsIt)
{
    // A non-empty text playerName names the source. An empty or non-text one falls back to the
    // bundle identifier, and Spotify's identifier gives Spotify whatever its playerName.
    const struct {
        std::string_view payload;
        MusicSource source;
    } rows[] = {
        {R"("bundleIdentifier":"org.mpris.MediaPlayer2.chromium.instance1_84","playerName":"Chromium")",
            MusicSource::app("org.mpris.MediaPlayer2.chromium.instance1_84", "Chromium")},
        {R"("bundleIdentifier":"org.mpris.MediaPlayer2.vlc")",
            MusicSource::app("org.mpris.MediaPlayer2.vlc", "Vlc")},
        {R"("bundleIdentifier":"org.mpris.MediaPlayer2.vlc","playerName":"")",
            MusicSource::app("org.mpris.MediaPlayer2.vlc", "Vlc")},
        {R"("bundleIdentifier":"org.mpris.MediaPlayer2.vlc","playerName":7)",
            MusicSource::app("org.mpris.MediaPlayer2.vlc", "Vlc")},
        {R"("bundleIdentifier":"com.spotify.client","playerName":"Spotify Free")",
            MusicSource::spotify()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.payload);
        AdapterState state;
        ASSERT_TRUE(state.apply(
            R"({"type":"data","payload":{"title":"One",)" + std::string(row.payload) + "}}"));
        EXPECT_EQ(state.nowPlaying(kNoon)->source, row.source);
    }
}

TEST(AdapterStateTest, TimestampsWithoutFractionsOnly)
{
    // Only full date-times with a T separator and a zone, and without fractions, parse, and their
    // offsets are applied: 14:00+02:00 and 11:30-00:30 are both noon in UTC. An impossible day or
    // hour, or an empty text, gives none.
    const struct {
        std::string_view stamp;
        std::optional<Date> parsed;
    } rows[] = {
        {"2024-05-01T12:00:00Z", kNoon}, {"2024-05-01T14:00:00+02:00", kNoon},
        {"2024-05-01T11:30:00-00:30", kNoon}, {"2024-05-01T12:00:00.789Z", std::nullopt},
        {"2024-05-01 12:00:00Z", std::nullopt}, {"2024-02-30T12:00:00Z", std::nullopt},
        {"2024-05-01T24:00:00Z", std::nullopt}, {"2024-05-01T12:00:00", std::nullopt},
        {"", std::nullopt}, {"2611-07-05T11:34:33Z", std::nullopt}, // past what a date holds
    };
    const Date fallback = kNoon + 5min;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stamp);
        EXPECT_EQ(parseInternetDateTime(row.stamp), row.parsed);
        AdapterState state;
        nlohmann::json line = {
            {"type", "data"}, {"payload", {{"title", "T"}, {"timestamp", row.stamp}}}};
        ASSERT_TRUE(state.apply(line.dump()));
        // An unparsable timestamp is not an error; the reading time falls back to the moment
        // passed to nowPlaying.
        EXPECT_EQ(state.nowPlaying(fallback)->readAt, row.parsed.value_or(fallback));
    }
    // Formatting drops the fraction of a second.
    EXPECT_EQ(formatInternetDateTime(kNoon + 250ms), "2024-05-01T12:00:00Z");
}

TEST(AdapterStateTest, ArtworkIsStrictBase64)
{
    // Only standard-alphabet base64 with its padding and no line breaks decodes. Any other value,
    // including a number or null, gives no artwork, while an empty text gives empty bytes.
    const struct {
        nlohmann::json data;
        std::optional<std::vector<std::uint8_t>> bytes;
    } rows[] = {
        {"AAEC/w==", std::vector<std::uint8_t>{0, 1, 2, 255}},
        {"AAECAw==", std::vector<std::uint8_t>{0, 1, 2, 3}},
        {"AAEC", std::vector<std::uint8_t>{0, 1, 2}},
        {"", std::vector<std::uint8_t>{}},
        {"AAEC/w", std::nullopt}, // padding missing
        {"AAEC\n/w==", std::nullopt}, // line break
        {"AA=C", std::nullopt}, // padding inside
        {"AAE-", std::nullopt}, // URL-safe alphabet
        {12, std::nullopt}, // not a text
        {nullptr, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.data.dump());
        AdapterState state;
        ASSERT_TRUE(state.apply(
            nlohmann::json{{"type", "data"}, {"payload", {{"artworkData", row.data}}}}.dump()));
        EXPECT_EQ(state.artwork(), row.bytes);
    }
    std::vector<std::uint8_t> all(256);
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<std::uint8_t>(i);
    }
    // Round trips cover lengths 0, 1, 2 and 3, which are every remainder modulo three, and one
    // input holding all 256 byte values.
    for (std::size_t size : {0, 1, 2, 3, 256}) {
        const std::vector<std::uint8_t> bytes(all.begin(), all.begin() + static_cast<long>(size));
        EXPECT_EQ(decodeBase64(encodeBase64(bytes)), bytes);
    }
}

} // namespace
} // namespace brimlet
