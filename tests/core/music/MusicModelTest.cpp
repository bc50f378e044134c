/*
 * Tests MusicModel, which joins Spotify's own notifications with lines from an adapter process and
 * picks one track to show. It also routes transport keys to the player shown, restarts the adapter
 * with back-off, and finds covers. All its ports are fakes: the clock and scheduler move only when
 * a test advances them. Scripts and downloads finish only when a test answers them, and the
 * adapter's lines and exits are injected by hand.
 */
#include "core/music/MusicModel.h"

#include "core/music/SpotifyScripts.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeClock.h"
#include "support/FakeMusicPorts.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Builds the record Spotify sends; the Track ID is added only when given.
SpotifyUserInfo spotifyReport(
    std::string state, std::string name, std::optional<std::string> trackID = {})
{
    SpotifyUserInfo info{{"Player State", std::move(state)}, {"Name", std::move(name)}};
    if (trackID) {
        info["Track ID"] = *trackID;
    }
    return info;
}

// Serialises a payload as one adapter data line, flagged as a diff only when asked.
std::string adapterLine(nlohmann::json payload, bool diff = false)
{
    nlohmann::json line = {{"type", "data"}, {"payload", std::move(payload)}};
    if (diff) {
        line["diff"] = true;
    }
    return line.dump();
}

/// Concatenation by appending: GCC 12 reports a false -Wrestrict on chained operator+ at -O2.
template <typename... Parts> std::string joined(const Parts &...parts)
{
    std::string text;
    (text.append(parts), ...);
    return text;
}

// Encodes the bytes of a text as base64, the form in which adapter lines carry artworkData.
std::string base64(std::string_view text)
{
    return encodeBase64(std::vector<std::uint8_t>(text.begin(), text.end()));
}

class MusicModelTest : public testing::Test
{
protected:
    MusicModelTest()
    {
        // Other players are allowed by default here, so adapter tracks show unless a test turns
        // the setting off. Every onChange is counted.
        settings.set(SettingsKeys::musicShowOtherApps, true);
        changes = model->onChange.connect([this] { ++changeCount; });
    }

    void report(const SpotifyUserInfo &info) { spotify.reports.emit(info); }
    void adapterSays(const std::string &line) { adapter.onLine(line); }
    std::string shownTitle() const { return model->track() ? model->track()->title : "(none)"; }

    FakeClock clock;
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    FakeScriptRunner scripts;
    FakeAdapterProcess adapter;
    FakeSpotifyApplication spotify;
    FakeCoverImages covers;
    // Declared after the fakes, so it is built after them, since members are initialised in
    // declaration order. It is held by pointer so a test can destroy it while the fakes live on.
    std::unique_ptr<MusicModel> model =
        std::make_unique<MusicModel>(settings, scripts, adapter, spotify, covers, clock, scheduler);
    int changeCount = 0;
    Connection changes;
};

TEST_F(MusicModelTest, PausedSinceMarksTheMomentPlaybackStopped)
{
    // A second call does not observe again.
    model->startObservingSpotify();
    model->startObservingSpotify();
    EXPECT_EQ(spotify.observations, 1);

    report(spotifyReport("Paused", "First"));
    EXPECT_EQ(shownTitle(), "First");
    EXPECT_FALSE(model->pausedSince()); // never seen playing

    report(spotifyReport("Playing", "First"));
    EXPECT_FALSE(model->pausedSince());
    clock.advance(5s);
    const Date pausedAt = clock.now();
    report(spotifyReport("Paused", "First"));
    EXPECT_EQ(model->pausedSince(), pausedAt);

    clock.advance(5s);
    // A different paused track keeps the moment playback first stopped.
    report(spotifyReport("Paused", "Second"));
    EXPECT_EQ(shownTitle(), "Second");
    EXPECT_EQ(model->pausedSince(), pausedAt);

    const int before = changeCount;
    settings.set(SettingsKeys::hoverDelay, 0.5); // any setting
    EXPECT_EQ(changeCount, before + 1); // reported even though nothing changed

    // A stopped report clears both the track and the pause moment.
    report(spotifyReport("Stopped", "Second"));
    EXPECT_FALSE(model->track());
    EXPECT_FALSE(model->pausedSince());
}

TEST_F(MusicModelTest, ShowsOtherPlayersOnlyWhenAllowedButAlwaysTheAdaptersSpotify)
{
    settings.set(SettingsKeys::musicShowOtherApps, false);
    model->setNeeded(true);
    adapterSays(
        adapterLine({{"title", "Elsewhere"}, {"bundleIdentifier", "org.mpris.MediaPlayer2.mpv"}}));
    EXPECT_FALSE(model->track());
    // Turning the setting on picks again at once from the last adapter line; no new line is
    // needed.
    settings.set(SettingsKeys::musicShowOtherApps, true); // as the settings window does
    EXPECT_EQ(shownTitle(), "Elsewhere");

    settings.set(SettingsKeys::musicShowOtherApps, false);
    adapterSays(
        adapterLine({{"title", "Via adapter"}, {"bundleIdentifier", "com.spotify.client"}}));
    // A Spotify bundle identifier from the adapter is shown even with other players hidden.
    EXPECT_EQ(shownTitle(), "Via adapter");
    EXPECT_TRUE(model->track()->source.isSpotify());
}

TEST_F(MusicModelTest, IgnoresAdapterLinesThatDoNotApply)
{
    model->setNeeded(true);
    adapterSays(adapterLine({{"title", "Song"}}));
    const int before = changeCount;
    // Unparsable lines, lines of another type and lines without a payload change nothing and are
    // not reported.
    for (const std::string line :
        {"garbage", R"({"type":"other","payload":{}})", R"({"type":"data"})"}) {
        adapterSays(line);
    }
    EXPECT_EQ(changeCount, before);
    EXPECT_EQ(shownTitle(), "Song");
}

TEST_F(MusicModelTest, RoutesTransportKeysToTheShownPlayer)
{
    // With no track shown, a key goes nowhere.
    model->togglePlayPause();
    EXPECT_TRUE(scripts.calls.empty());
    EXPECT_TRUE(adapter.sent.empty());

    model->setNeeded(true);
    adapterSays(adapterLine({{"title", "Other"}, {"playing", true},
        {"bundleIdentifier", "org.mpris.MediaPlayer2.mpv"}}));
    model->togglePlayPause();
    model->next();
    model->previous();
    // The adapter gets one number per key, in the order the keys were pressed.
    EXPECT_EQ(adapter.sent, (std::vector<int>{2, 4, 5}));
    EXPECT_TRUE(scripts.calls.empty());

    // Once Spotify reports playing, it is the shown player, so keys run Spotify scripts and the
    // adapter receives nothing more.
    model->startObservingSpotify();
    report(spotifyReport("Playing", "Spotify song"));
    model->togglePlayPause();
    model->next();
    model->previous();
    ASSERT_EQ(scripts.calls.size(), 3u);
    EXPECT_EQ(scripts.calls[0].script, SpotifyScripts::kPlayPause);
    EXPECT_EQ(scripts.calls[1].script, SpotifyScripts::kNextTrack);
    EXPECT_EQ(scripts.calls[2].script, SpotifyScripts::kPreviousTrack);
    EXPECT_EQ(adapter.sent.size(), 3u);
    EXPECT_EQ(shownTitle(), "Spotify song"); // nothing changes in advance

    // Replies arrive later: a denial sets automationDenied, a plain failure leaves it as it was,
    // and a success clears it.
    scripts.reply(0, MusicError::AutomationDenied);
    EXPECT_TRUE(model->automationDenied());
    scripts.reply(1, MusicError::Failed);
    EXPECT_TRUE(model->automationDenied());
    scripts.reply(2, std::string());
    EXPECT_FALSE(model->automationDenied());
}

TEST_F(MusicModelTest, NeededStartsTheAdapterOnceAndNotNeededForgetsTheOtherPlayer)
{
    model->setNeeded(true);
    model->setNeeded(true);
    // A second setNeeded(true) while already needed starts nothing.
    EXPECT_EQ(adapter.starts, 1);
    adapterSays(adapterLine({{"title", "Other"}, {"playing", true}}));
    EXPECT_EQ(shownTitle(), "Other");

    // An adapter exit schedules one restart. setNeeded(false) then stops the adapter, cancels that
    // restart, drops the adapter's track and notifies once.
    adapter.onExit(1);
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    const int before = changeCount;
    model->setNeeded(false);
    EXPECT_EQ(adapter.stops, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_FALSE(model->track());
    EXPECT_EQ(changeCount, before + 1);
    scheduler.advance(60s);
    EXPECT_EQ(adapter.starts, 1);

    // A late exit report of the stopped adapter schedules nothing.
    adapter.onExit(0);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(MusicModelTest, RestartsAFailingAdapterWithBackOff)
{
    adapter.startSucceeds = false;
    model->setNeeded(true);
    std::vector<double> delays;
    // Each failed start schedules the next with twice the delay, capped at 30 s: 1, 2, 4, 8, 16,
    // 30, 30. The first start plus seven retries make eight starts.
    for (int i = 0; i < 7; ++i) {
        const auto delay = scheduler.nextDelay();
        ASSERT_TRUE(delay);
        delays.push_back(delay->count());
        scheduler.advance(*delay);
    }
    EXPECT_EQ(delays, (std::vector<double>{1, 2, 4, 8, 16, 30, 30}));
    EXPECT_EQ(adapter.starts, 8);
}

TEST_F(MusicModelTest, AnAdapterThatRanLongRestartsAfterOneSecond)
{
    adapter.startSucceeds = false;
    model->setNeeded(true);
    for (int i = 0; i < 4; ++i) {
        scheduler.advance(*scheduler.nextDelay());
    }
    EXPECT_DOUBLE_EQ(scheduler.nextDelay()->count(), 16);
    adapter.startSucceeds = true;
    // The restart due after 16 s succeeds and the clock then moves 45 s before the exit. After
    // such a run, the next delay is back to 1 s.
    scheduler.advance(16s);
    clock.advance(45s);
    adapter.onExit(0);
    EXPECT_DOUBLE_EQ(scheduler.nextDelay()->count(), 1);

    // A quick exit after that goes on with the schedule from its start.
    scheduler.advance(1s);
    adapter.onExit(0);
    EXPECT_DOUBLE_EQ(scheduler.nextDelay()->count(), 2);
}

TEST_F(MusicModelTest, OtherPlayersCoversComeFromTheAdapter)
{
    model->setNeeded(true);
    // A whole line with artworkData yields a decoded cover.
    adapterSays(adapterLine({{"title", "Song"}, {"artworkData", base64("Image one")}}));
    ASSERT_TRUE(model->artwork());
    const auto first = model->artwork();
    adapterSays(adapterLine({{"elapsedTime", 3}}, true));
    EXPECT_EQ(model->artwork(), first); // the same bytes are not decoded again
    EXPECT_EQ(covers.decodes, 1);

    // Bytes that are valid base64 but not an image, and text that is not base64, both leave no
    // cover.
    adapterSays(adapterLine({{"artworkData", base64("not an image")}}, true));
    EXPECT_FALSE(model->artwork());
    adapterSays(adapterLine({{"artworkData", "%%%"}}, true));
    EXPECT_FALSE(model->artwork());
    adapterSays(adapterLine({{"artworkData", base64("Image two")}}, true));
    EXPECT_TRUE(model->artwork());
    // A whole line replaces every earlier key, so the cover goes along with the missing
    // artworkData.
    adapterSays(adapterLine({{"title", "Song"}}));
    EXPECT_FALSE(model->artwork());
    // Covers for other players asked for no download here.
    EXPECT_TRUE(covers.downloads.empty());
}

class SpotifyCoverTest : public MusicModelTest
{
protected:
    // Spotify is observed and the model is needed, so playing a track with an id starts a cover
    // query.
    SpotifyCoverTest()
    {
        model->startObservingSpotify();
        model->setNeeded(true);
    }

    void play(const std::string &trackID)
    {
        // Reports a playing track titled after its id.
        report(spotifyReport("Playing", joined("Song ", trackID), trackID));
    }
    /// Answers the latest cover query with \p address for \p trackID.
    void answerCoverQuery(const std::string &trackID, const std::string &address)
    {
        ASSERT_FALSE(scripts.calls.empty());
        ASSERT_EQ(scripts.calls.back().script, SpotifyScripts::kTrackArtwork);
        // The reply is the track id line, then the address line; the id must match the track still
        // shown.
        scripts.calls.back().done(joined(trackID, "\n", address, "\n"));
    }
};

TEST_F(SpotifyCoverTest, DownloadsOverHttpsAndCachesByTrack)
{
    play("a");
    answerCoverQuery("a", "https://covers.example/a");
    ASSERT_EQ(covers.downloads.size(), 1u);
    EXPECT_EQ(covers.downloads[0].address, "https://covers.example/a");
    covers.finish(0, "Image a");
    ASSERT_TRUE(model->artwork());
    const auto coverA = model->artwork();

    play("b");
    // A new track drops the previous cover until its own arrives.
    EXPECT_FALSE(model->artwork());
    answerCoverQuery("b", "https://covers.example/b");
    play("a"); // back before b's cover arrived: cached, no script, no download
    EXPECT_EQ(model->artwork(), coverA);
    EXPECT_EQ(scripts.calls.size(), 2u);
    covers.finish(1, "Image b"); // fills the cache only
    EXPECT_EQ(model->artwork(), coverA);
    play("b");
    ASSERT_TRUE(model->artwork());
    EXPECT_NE(model->artwork(), coverA);
    EXPECT_EQ(covers.downloads.size(), 2u);

    // The same track reported again does not ask again.
    report(spotifyReport("Paused", "Song b", "b"));
    EXPECT_EQ(scripts.calls.size(), 2u);
}

TEST_F(SpotifyCoverTest, FetchesNothingItShouldNot)
{
    // Only a lowercase https address with no space and something after the scheme is fetched. It
    // is fetched only when the reply's first line names the current track; a reply that is just an
    // address lacks that line.
    const struct {
        const char *name;
        std::string reply;
    } rows[] = {
        {"plain http", "id\nhttp://covers.example/x"},
        {"https in capitals", "id\nHTTPS://covers.example/x"},
        {"file", "id\nfile:///etc/passwd"},
        {"space inside", "id\nhttps://covers.example/a b"},
        {"only the scheme", "id\nhttps://"},
        {"skipped meanwhile", "another\nhttps://covers.example/x"},
        {"no id line", "https://covers.example/x"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A stopped report clears the track between rows, so the same id is treated as a new track
        // and queried again.
        report(spotifyReport("Stopped", ""));
        play("id");
        ASSERT_EQ(scripts.calls.back().script, SpotifyScripts::kTrackArtwork);
        scripts.calls.back().done(row.reply);
        EXPECT_TRUE(covers.downloads.empty());
        EXPECT_FALSE(model->artwork());
    }
    scripts.calls.clear();
    report(spotifyReport("Stopped", ""));
    play("denied");
    scripts.calls.back().done(MusicError::AutomationDenied);
    EXPECT_TRUE(covers.downloads.empty());
}

TEST_F(SpotifyCoverTest, DoesNotFetchWhileNotNeeded)
{
    play("a");
    answerCoverQuery("a", "https://covers.example/a");
    covers.finish(0, "Image a");
    ASSERT_TRUE(model->artwork());
    model->setNeeded(false);
    const std::size_t queries = scripts.calls.size();
    // While not needed, a new track brings no query and no cover.
    play("b");
    EXPECT_FALSE(model->artwork());
    EXPECT_EQ(scripts.calls.size(), queries);
}

TEST_F(SpotifyCoverTest, KeepsTheCoverOfATrackWithoutIdAndPrefersTheAdaptersBytes)
{
    play("a");
    answerCoverQuery("a", "https://covers.example/a");
    covers.finish(0, "Image a");
    const auto coverA = model->artwork();
    // A report without a Track ID keeps the cover already shown.
    report(spotifyReport("Playing", "Advert"));
    EXPECT_EQ(model->artwork(), coverA);

    adapterSays(adapterLine({{"title", "Song a"}, {"bundleIdentifier", "com.spotify.client"},
        {"artworkData", base64("Image from adapter")}}));
    ASSERT_TRUE(model->artwork());
    // The seventh byte is the 'f' of the adapter's text, where the downloaded 'Image a' has 'a',
    // so the adapter's bytes won.
    EXPECT_EQ(model->artwork()->bytes[6], 'f');
}

TEST_F(SpotifyCoverTest, KeepsTwentyCoversOldestFirst)
{
    // Twenty-one tracks, t0 to t20, each get a downloaded cover. The cache holds twenty and evicts
    // the oldest.
    for (int i = 0; i <= 20; ++i) {
        const std::string id = joined("t", std::to_string(i));
        play(id);
        answerCoverQuery(id, joined("https://covers.example/", id));
        covers.finish(covers.downloads.size() - 1, joined("Image ", id));
    }
    const std::size_t queries = scripts.calls.size();
    play("t1"); // still cached
    EXPECT_TRUE(model->artwork());
    EXPECT_EQ(scripts.calls.size(), queries);
    play("t0"); // evicted by the 21st
    EXPECT_FALSE(model->artwork());
    EXPECT_EQ(scripts.calls.size(), queries + 1);
}

TEST_F(SpotifyCoverTest, LateRepliesAfterTheModelIsGoneAreDropped)
{
    play("a");
    model->togglePlayPause();
    // Two callbacks stay pending: the cover query started by play, and the play/pause script.
    // After the model is gone, they and the adapter's line and exit must do nothing and schedule
    // nothing.
    auto pendingScripts = std::move(scripts.calls);
    model.reset();
    pendingScripts[0].done(std::string("a\nhttps://covers.example/a"));
    pendingScripts[1].done(MusicError::AutomationDenied);
    EXPECT_TRUE(covers.downloads.empty());
    adapter.onLine(adapterLine({{"title", "x"}}));
    adapter.onExit(1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(MusicModelTest, OpensSpotify)
{
    model->openSpotify();
    EXPECT_EQ(spotify.opened, 1);
}

} // namespace
} // namespace brimlet
