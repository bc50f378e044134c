/*
 * Tests the now-playing adapter as a process: against a real mpv it reports track, position and
 * cover, and it carries commands both as a stream and as a one-shot call; the orphan sweep ends
 * only adapters whose parent has gone; an adapter killed from outside is restarted after about a
 * second; and killing the app that holds an adapter ends that adapter too, shown by running this
 * binary as a child.
 */
#include "MpvTest.h"
#include "MusicBusSupport.h"

#include "core/music/MusicModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/QtScheduler.h"
#include "platform/SystemClock.h"
#include "platform/music/AdapterProcessRunner.h"
#include "platform/music/MprisScriptRunner.h"
#include "platform/music/MprisSpotifyApplication.h"
#include "platform/music/QtCoverImages.h"
#include "support/TemporaryFolder.h"
#include "ui/music/MusicWidget.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QStandardPaths>

#include <csignal>
#include <fstream>

namespace brimlet {
namespace {

const QString &kAdapter = privateAdapter();

/// Gone, or a zombie waiting for whoever adopted it.
bool isProcessGone(qint64 pid)
{
    // The state letter follows the last closing parenthesis and a space, found from the end
    // because the command name may itself hold parentheses: in 1234 (brimlet-nowplaying) S it is
    // S. No file means the process is gone.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return true;
    }
    const auto end = text.rfind(')');
    return end == std::string::npos || text.substr(end + 2, 1) == "Z";
}

class NowPlayingAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus: run under dbus-run-session";
        }
    }
};

// Uses the mpv fixture, so it is skipped along with it.
TEST_F(MpvTest, TheAdapterReportsMpvAndItsCommandsReachIt)
{
    AdapterProcessRunner runner(kAdapter);
    AdapterState state;
    int exits = 0;
    // Every line from the adapter updates state; exits counts any end of the stream.
    ASSERT_TRUE(runner.start([&](std::string line) { state.apply(line); }, [&](int) { ++exits; }));

    const auto now = [] { return Date(std::chrono::system_clock::now()); };
    ASSERT_TRUE(waitFor(
        [&] {
            const auto track = state.nowPlaying(now());
            return track && track->title == "Test Tone" && track->isPlaying && state.artwork();
        },
        20000))
        << state.payload().dump();
    const auto track = *state.nowPlaying(now());
    EXPECT_NEAR(track.duration, 30, 0.5);
    EXPECT_GE(track.positionAt(now()), 0);
    EXPECT_LE(track.positionAt(now()), 30);
    // The bundle ID must start with mpv's MPRIS name.
    EXPECT_EQ(track.source.bundleID.rfind("org.mpris.MediaPlayer2.mpv", 0), 0u);
    const auto artwork = *state.artwork();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(artwork.data()),
                  static_cast<qsizetype>(artwork.size())),
        cover);

    // After this command the player must report itself paused, and after the same one is sent
    // again, playing.
    runner.send(2);
    ASSERT_TRUE(waitFor([&] { return !state.nowPlaying(now())->isPlaying; }));

    // The one-shot form, as used when no stream runs, finds the same player.
    EXPECT_EQ(QProcess::execute(kAdapter, {QStringLiteral("send"), QStringLiteral("2")}), 0);
    ASSERT_TRUE(waitFor([&] { return state.nowPlaying(now())->isPlaying; }));

    // With mpv gone, the track must vanish while the stream keeps running.
    mpv.kill();
    ASSERT_TRUE(waitFor([&] { return !state.nowPlaying(now()); }));
    EXPECT_EQ(exits, 0);
    runner.stop();
}

TEST_F(NowPlayingAdapterTest, TheWidgetNamesAPlayerByItsOwnIdentity)
{
    // A browser's bus name carries an instance number, nothing a person would call it.
    FakeMprisPlayer browser(
        QStringLiteral("org.mpris.MediaPlayer2.chromium.instance1_84"), QStringLiteral("Chromium"));
    ASSERT_TRUE(browser.appear());
    browser.play(QStringLiteral("Playing"), QStringLiteral("Song"), QStringLiteral("/track/1"));

    AdapterMusicModel music;
    music.settings.set(SettingsKeys::musicShowOtherApps, true);
    MusicModel &model = music.model;
    model.setNeeded(true);
    ASSERT_TRUE(waitFor([&] { return model.track() && model.track()->title == "Song"; }, 20000));

    MusicWidget widget(WidgetSize::Wide, model, music.clock);
    widget.resize(widget.sizeHint());
    widget.show();
    auto *player = widget.findChild<QLabel *>(QStringLiteral("player"));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->text(), QStringLiteral("CHROMIUM"));
    model.setNeeded(false);
}

TEST_F(NowPlayingAdapterTest, EndsOnlyOrphanedAdapters)
{
    QProcess launcher;
    // The shell starts the adapter's stream in the background, prints its pid and exits, so the
    // adapter loses its parent; the adapter path is passed in as $0.
    launcher.start(QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("\"$0\" stream </dev/null >/dev/null 2>&1 & echo $!"),
            kAdapter});
    ASSERT_TRUE(launcher.waitForFinished());
    const qint64 orphan = launcher.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(orphan, 1);
    // Two arguments, the path and stream, show the process is the adapter and no longer the shell.
    ASSERT_TRUE(waitFor([&] {
        const auto process = AdapterProcessRunner::readProcess(static_cast<int>(orphan));
        return process && process->arguments.size() == 2;
    }));

    AdapterProcessRunner runner(kAdapter);
    int exits = 0;
    ASSERT_TRUE(runner.start([](std::string) {}, [&](int) { ++exits; }));
    const qint64 ours = runner.processIdForTesting();
    ASSERT_GT(ours, 0);

    AdapterProcessRunner::sweepOrphansForTesting(kAdapter);
    EXPECT_TRUE(waitFor([&] { return isProcessGone(orphan); }));
    // Ends the orphan by hand if the sweep did not, so no adapter outlives the test.
    if (!isProcessGone(orphan)) {
        ::kill(static_cast<pid_t>(orphan), SIGKILL);
    }
    // Lets any exit notice from our own adapter arrive before exits is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(isProcessGone(ours));
    EXPECT_EQ(exits, 0);
    runner.stop();
}

TEST_F(NowPlayingAdapterTest, AnAdapterKilledFromOutsideIsRestartedAfterASecond)
{
    AdapterMusicModel music;
    MusicModel &model = music.model;
    AdapterProcessRunner &runner = music.runner;
    model.setNeeded(true);
    const qint64 first = runner.processIdForTesting();
    ASSERT_GT(first, 0);

    QElapsedTimer timer;
    timer.start();
    ::kill(static_cast<pid_t>(first), SIGKILL);
    ASSERT_TRUE(waitFor([&] {
        const qint64 pid = runner.processIdForTesting();
        return pid > 0 && pid != first;
    }));
    // At least 900 ms must pass before the new adapter appears.
    EXPECT_GE(timer.elapsed(), 900);

    model.setNeeded(false);
    // Once the model is no longer needed, it stops the adapter and no pid is left.
    EXPECT_EQ(runner.processIdForTesting(), 0);
}

TEST_F(NowPlayingAdapterTest, KillingTheAppLeavesNoAdapterBehind)
{
    QProcess app;
    // This very binary, running only the disabled test below, which prints its adapter's pid and
    // waits.
    app.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=NowPlayingAdapterTest.DISABLED_HoldAnAdapter")});
    ASSERT_TRUE(app.waitForStarted());
    qint64 adapter = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            const QByteArray output = app.readAllStandardOutput();
            const auto at = output.indexOf("adapter-pid ");
            if (at >= 0) {
                // The text adapter-pid and its space make 12 characters; the pid runs from there
                // to the end of that line.
                adapter = output.mid(at + 12).split('\n').value(0).toLongLong();
            }
            return adapter > 0;
        },
        20000));
    ASSERT_FALSE(isProcessGone(adapter));
    app.kill();
    app.waitForFinished();
    EXPECT_TRUE(waitFor([&] { return isProcessGone(adapter); }));
    if (!isProcessGone(adapter)) {
        ::kill(static_cast<pid_t>(adapter), SIGKILL);
    }
}

/// Run by the test above in a child process of its own, which is then killed.
TEST_F(NowPlayingAdapterTest, DISABLED_HoldAnAdapter)
{
    AdapterProcessRunner runner(kAdapter);
    ASSERT_TRUE(runner.start([](std::string) {}, [](int) {}));
    // Flushed at once, so the parent reads the pid while this process waits.
    std::printf("adapter-pid %lld\n", static_cast<long long>(runner.processIdForTesting()));
    std::fflush(stdout);
    // Never true, so this waits the full 60 seconds unless it is killed first.
    waitFor([] { return false; }, 60000);
}

} // namespace
} // namespace brimlet
