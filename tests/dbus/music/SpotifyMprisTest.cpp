/*
 * Tests the Spotify side of music over a fake MPRIS player that takes Spotify's bus name before
 * each test: the Spotify application reports the player's state as Spotify records, the script
 * runner answers Spotify scripts by calling the player, the cover downloader fetches only https
 * images within its limits, and the music model brings these together with a cover cache. Every
 * answer comes later through the event loop, so each check waits for it.
 */
#include "MusicBusSupport.h"

#include "core/music/MusicModel.h"
#include "core/music/SpotifyScripts.h"
#include "core/settings/MemorySettingsStore.h"
#include "platform/QtScheduler.h"
#include "platform/SystemClock.h"
#include "platform/music/MprisScriptRunner.h"
#include "platform/music/MprisSpotifyApplication.h"
#include "platform/music/QtCoverImages.h"
#include "support/FakeMusicPorts.h"
#include "support/TemporaryFolder.h"

#include <QBuffer>
#include <QImage>

namespace brimlet {
namespace {

QByteArray pngBytes(int side)
{
    // A square PNG of side pixels in dark cyan; the tests tell covers apart by width.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class SpotifyMprisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus: run under dbus-run-session";
        }
        // The player is on the bus before any test body runs.
        ASSERT_TRUE(player.appear());
    }

    FakeMprisPlayer player;
};

TEST_F(SpotifyMprisTest, ReportsPlayerChangesAsSpotifyRecordsAndQuittingAsStopped)
{
    // Set before anything observes, so the first report comes from reading the player's current
    // state.
    player.play(QStringLiteral("Paused"), QStringLiteral("First"), QStringLiteral("/track/1"), {},
        12500000);
    MprisSpotifyApplication spotify;
    std::vector<SpotifyUserInfo> reports;
    const auto connection =
        spotify.observe([&](const SpotifyUserInfo &info) { reports.push_back(info); });

    ASSERT_TRUE(waitFor([&] { return !reports.empty(); }));
    const auto first = SpotifyNotification::nowPlaying(reports.back(), Date{});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "First");
    // The two artists are joined with a comma, the length of 215000000 microseconds becomes 215
    // seconds, and the position of 12500000 microseconds becomes 12.5.
    EXPECT_EQ(first->artist, "Band, Guest");
    EXPECT_EQ(first->album, "Album");
    EXPECT_DOUBLE_EQ(first->duration, 215);
    EXPECT_DOUBLE_EQ(first->position, 12.5);
    EXPECT_FALSE(first->isPlaying);
    EXPECT_EQ(first->trackID, "/track/1");

    // A change announced later must replace the first report.
    player.play(QStringLiteral("Playing"), QStringLiteral("Second"), QStringLiteral("/track/2"));
    ASSERT_TRUE(waitFor([&] {
        const auto track = SpotifyNotification::nowPlaying(reports.back(), Date{});
        return track && track->title == "Second" && track->isPlaying;
    }));

    player.quit();
    ASSERT_TRUE(waitFor(
        [&] { return std::get<std::string>(reports.back().at("Player State")) == "Stopped"; }));
    EXPECT_FALSE(SpotifyNotification::nowPlaying(reports.back(), Date{}));
}

TEST_F(SpotifyMprisTest, AnswersTheScriptsThroughMpris)
{
    player.play(QStringLiteral("Playing"), QStringLiteral("Song"), QStringLiteral("/track/7"),
        QStringLiteral("https://covers.example/7"));
    MprisScriptRunner runner;
    std::vector<std::pair<std::string, ScriptResult>> results;
    const auto ask = [&](std::string_view script) {
        runner.run(std::string(script), [&results, script](ScriptResult result) {
            results.emplace_back(std::string(script), std::move(result));
        });
    };
    // Six scripts: three player commands, two artwork questions, and a quit script, which ends in
    // Failed.
    ask(SpotifyScripts::kPlayPause);
    ask(SpotifyScripts::kNextTrack);
    ask(SpotifyScripts::kPreviousTrack);
    ask(SpotifyScripts::kTrackArtwork);
    ask(SpotifyScripts::kArtworkURL);
    ask("tell application \"Spotify\" to quit");
    EXPECT_TRUE(results.empty()); // never answered from inside the call
    ASSERT_TRUE(waitFor([&] { return results.size() == 6; }));

    // Answered in the order asked.
    EXPECT_EQ(results[0].first, SpotifyScripts::kPlayPause);
    EXPECT_EQ(results[0].second, ScriptResult(std::string()));
    // The artwork script answers with the track ID and the cover address on two lines; the artwork
    // URL script answers with the address alone.
    EXPECT_EQ(results[3].second, ScriptResult(std::string("/track/7\nhttps://covers.example/7")));
    EXPECT_EQ(results[4].second, ScriptResult(std::string("https://covers.example/7")));
    EXPECT_EQ(results[5].second, ScriptResult(MusicError::Failed));
    // Only the three commands reached the player; the rest were answered from properties or
    // failed.
    EXPECT_EQ(player.calls(),
        (QStringList{
            QStringLiteral("PlayPause"), QStringLiteral("Next"), QStringLiteral("Previous")}));

    player.setDenying(true);
    ask(SpotifyScripts::kPlayPause);
    ASSERT_TRUE(waitFor([&] { return results.size() == 7; }));
    // The player's AccessDenied error comes back as AutomationDenied.
    EXPECT_EQ(results[6].second, ScriptResult(MusicError::AutomationDenied));

    player.quit();
    ask(SpotifyScripts::kNextTrack);
    ASSERT_TRUE(waitFor([&] { return results.size() == 8; }));
    // With no player on the name, a command fails.
    EXPECT_EQ(results[7].second, ScriptResult(MusicError::Failed));
}

TEST(QtCoverImagesTest, DownloadsHttpsCoversWithinLimits)
{
    TemporaryFolder folder("brimlet-covers");
    LoopbackTlsServer server;
    if (!LoopbackTlsServer::isAvailable()) {
        GTEST_SKIP() << "openssl is not installed: it makes the test certificate";
    }
    ASSERT_TRUE(server.start(folder.path()));
    CountingTcpServer plain;
    ASSERT_TRUE(plain.start());
    const QByteArray cover = pngBytes(16);
    server.route("/cover.png", {"200 OK", {}, cover});
    server.route("/text", {"200 OK", {}, "not an image"});
    server.route("/big.png", {"200 OK", {}, QByteArray(64 * 1024, 'x')});
    server.route("/to-http",
        {"302 Found", "Location: " + plain.address(QStringLiteral("/cover.png")).toUtf8() + "\r\n",
            {}});
    server.route("/to-https",
        {"302 Found", "Location: " + server.address(QStringLiteral("/cover.png")).toUtf8() + "\r\n",
            {}});

    // A 5000 ms timeout and a limit of 32 * 1024 = 32768 bytes, so the 65536-byte body of /big.png
    // is refused.
    QtCoverImages covers(
        QtCoverImages::Limits{std::chrono::milliseconds(5000), 32 * 1024}, nullptr);
    // Each address, with whether an image must come back: a redirect to https is followed, but
    // text, an oversized body, a 404, a redirect to plain http, plain http itself and an address
    // with no host all give nothing.
    const struct {
        QString address;
        bool image;
    } rows[] = {
        {server.address(QStringLiteral("/cover.png")), true},
        {server.address(QStringLiteral("/to-https")), true},
        {server.address(QStringLiteral("/text")), false},
        {server.address(QStringLiteral("/big.png")), false},
        {server.address(QStringLiteral("/missing")), false},
        {server.address(QStringLiteral("/to-http")), false},
        {plain.address(QStringLiteral("/cover.png")), false},
        {QStringLiteral("https://"), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.address.toStdString());
        bool finished = false;
        std::shared_ptr<const CoverImage> image;
        covers.download(row.address.toStdString(), [&](std::shared_ptr<const CoverImage> result) {
            finished = true;
            image = std::move(result);
        });
        // The answer never comes from inside download.
        EXPECT_FALSE(finished);
        ASSERT_TRUE(waitFor([&] { return finished; }));
        EXPECT_EQ(image != nullptr, row.image);
        if (image) {
            EXPECT_EQ(image->width, 16);
        }
    }
    // No request, not even the redirected one, ever connected over plain http.
    EXPECT_EQ(plain.connections(), 0);
}

TEST_F(SpotifyMprisTest, TheModelShowsSpotifysTrackAndItsHttpsCover)
{
    TemporaryFolder folder("brimlet-covers");
    LoopbackTlsServer server;
    if (!LoopbackTlsServer::isAvailable()) {
        GTEST_SKIP() << "openssl is not installed: it makes the test certificate";
    }
    ASSERT_TRUE(server.start(folder.path()));
    CountingTcpServer plain;
    ASSERT_TRUE(plain.start());
    server.route("/one.png", {"200 OK", {}, pngBytes(8)});
    server.route("/three.png", {"200 OK", {}, pngBytes(12)});

    MemorySettingsStore settings;
    MprisScriptRunner scripts;
    // A fake adapter, so only the Spotify path can bring the track.
    FakeAdapterProcess adapter;
    MprisSpotifyApplication spotify;
    QtCoverImages covers;
    SystemClock clock;
    QtScheduler scheduler;
    MusicModel model(settings, scripts, adapter, spotify, covers, clock, scheduler);
    model.setNeeded(true);
    // The model is told it is needed and to watch Spotify before the player announces anything.
    model.startObservingSpotify();

    player.play(QStringLiteral("Playing"), QStringLiteral("One"), QStringLiteral("/track/1"),
        server.address(QStringLiteral("/one.png")));
    ASSERT_TRUE(
        waitFor([&] { return model.artwork() && model.track() && model.track()->title == "One"; }));
    EXPECT_EQ(model.artwork()->width, 8);
    EXPECT_TRUE(model.track()->source.isSpotify());

    model.togglePlayPause();
    // Play-pause reaches the player as a single call.
    ASSERT_TRUE(waitFor([&] { return player.calls().size() == 1; }));
    player.setDenying(true);
    model.next();
    // A refused command sets the model's automation-denied flag.
    ASSERT_TRUE(waitFor([&] { return model.automationDenied(); }));
    player.setDenying(false);

    // A cover offered over plain http is never fetched.
    player.play(QStringLiteral("Playing"), QStringLiteral("Two"), QStringLiteral("/track/2"),
        plain.address(QStringLiteral("/two.png")));
    ASSERT_TRUE(waitFor([&] { return model.track()->title == "Two"; }));
    // Checked once the title has changed: the plain http cover yields no artwork.
    EXPECT_FALSE(model.artwork());
    player.play(QStringLiteral("Playing"), QStringLiteral("Three"), QStringLiteral("/track/3"),
        server.address(QStringLiteral("/three.png")));
    // The https cover of the third track replaces the empty artwork.
    ASSERT_TRUE(waitFor([&] { return model.artwork() && model.artwork()->width == 12; }));
    EXPECT_EQ(plain.connections(), 0);

    // Back to the first track: its cover comes from the cache.
    player.play(QStringLiteral("Paused"), QStringLiteral("One"), QStringLiteral("/track/1"),
        server.address(QStringLiteral("/one.png")));
    ASSERT_TRUE(waitFor([&] { return model.track()->title == "One"; }));
    ASSERT_TRUE(model.artwork());
    EXPECT_EQ(model.artwork()->width, 8);
    // One request for /one.png in all: the second time, the cover came from the cache.
    EXPECT_EQ(server.requests("/one.png"), 1);

    player.quit();
    // With the player gone, track and artwork both clear.
    ASSERT_TRUE(waitFor([&] { return !model.track(); }));
    EXPECT_FALSE(model.artwork());
}

} // namespace
} // namespace brimlet
