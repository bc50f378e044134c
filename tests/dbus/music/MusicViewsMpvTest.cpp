/*
 * Drives the music views from a real mpv: a model over the platform services and the private
 * adapter follows mpv, the live activity view must animate its bars and draw mpv's cover, and the
 * play key of the wide widget must pause mpv, after which both views show the paused state.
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
#include "ui/controls/KeyButton.h"
#include "ui/music/MusicLiveActivityView.h"
#include "ui/music/MusicWidget.h"

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

// Resolved at namespace scope, so the adapter copy exists before any test starts.
const QString &kAdapter = privateAdapter();

bool resting(const MusicFace::Levels &levels)
{
    // Resting when every level is within 1e-6 of the resting level.
    return std::all_of(levels.begin(), levels.end(),
        [](double level) { return std::abs(level - MusicFace::kRestingLevel) < 1e-6; });
}

class MusicViewsMpvTest : public MpvTest
{
protected:
    void SetUp() override
    {
        MpvTest::SetUp();
        // If mpv did not start, the model is never started.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // mpv is not Spotify, so the model is told to show other players too.
        settings.set(SettingsKeys::musicShowOtherApps, true);
        model.setNeeded(true);
    }

    MemorySettingsStore settings;
    MprisScriptRunner scripts;
    AdapterProcessRunner adapter{kAdapter};
    MprisSpotifyApplication spotify;
    QtCoverImages covers;
    SystemClock clock;
    QtScheduler scheduler;
    MusicModel model{settings, scripts, adapter, spotify, covers, clock, scheduler};
};

TEST_F(MusicViewsMpvTest, ActivityDancesWithMpvsCoverAndTheWidgetPausesIt)
{
    // Waits up to 20 seconds, until mpv's track is playing and its cover has arrived.
    ASSERT_TRUE(waitFor(
        [&] {
            return model.track() && model.track()->title == "Test Tone" && model.track()->isPlaying
                && model.artwork();
        },
        20000));

    MusicLiveActivityView activity(model, QSizeF(180, 32));
    activity.show();
    ASSERT_TRUE(activity.isDancing());
    const auto first = activity.targetLevels();
    EXPECT_TRUE(waitFor([&] { return activity.targetLevels() != first; }));
    // The pixel at the cover's centre must be close to the dark magenta mpv was given.
    const QColor cover =
        activity.grab().toImage().pixelColor(activity.coverRect().center().toPoint());
    EXPECT_NEAR(cover.red(), QColor(Qt::darkMagenta).red(), 3);
    EXPECT_NEAR(cover.blue(), QColor(Qt::darkMagenta).blue(), 3);
    EXPECT_EQ(cover.alpha(), 255);

    MusicWidget widget(WidgetSize::Wide, model, clock);
    widget.resize(widget.sizeHint());
    widget.show();
    auto *playPause = widget.findChild<KeyButton *>(QStringLiteral("playPause"));
    ASSERT_TRUE(playPause);
    EXPECT_EQ(playPause->toolTip(), QStringLiteral("Pause"));
    playPause->click();

    // mpv pauses and says so; only then do the key and the bars follow.
    ASSERT_TRUE(waitFor([&] { return model.track() && !model.track()->isPlaying; }));
    EXPECT_EQ(playPause->toolTip(), QStringLiteral("Play"));
    EXPECT_FALSE(activity.isDancing());
    EXPECT_TRUE(resting(activity.targetLevels()));
    EXPECT_TRUE(waitFor([&] { return resting(activity.shownLevels()); }));
    // Paused, the cover is drawn at an alpha of 153 of 255, three fifths opacity, within 3.
    EXPECT_NEAR(
        activity.grab().toImage().pixelColor(activity.coverRect().center().toPoint()).alpha(), 153,
        3);
}

} // namespace
} // namespace brimlet
