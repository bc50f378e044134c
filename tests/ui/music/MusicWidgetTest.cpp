/*
 * Tests MusicWidget at the Small and Wide slot sizes. It checks which named parts show with and
 * without a track, that every visible named part fits in the slot, and that the time and progress
 * meter follow the fake clock. It also checks that a paused cover fades and that the keys send
 * their commands through the model. Parts are looked up by object name, so these names must match
 * the ones the widget sets. Shown builds the harness and the widget together and shows the widget
 * at its slot size.
 */
#include "ui/music/MusicWidget.h"

#include "MusicViewTestSupport.h"
#include "core/rack/WidgetLayout.h"
#include "support/QtEventLoop.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/KeyButton.h"
#include "ui/controls/SegmentedMeter.h"
#include "ui/music/MusicCover.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Small is 150 by 112, and any other size gets 230 by 112.
QSize slot(WidgetSize size)
{
    return {size == WidgetSize::Small ? 150 : 230, 112};
}

// Finds a child of type T by object name, giving nullptr when none matches.
template <typename T> T *part(QWidget &widget, const char *name)
{
    return widget.findChild<T *>(QString::fromLatin1(name));
}

// A missing part counts as not shown; isVisibleTo judges visibility relative to the widget, not
// the screen.
bool shown(QWidget &widget, const char *name)
{
    auto *child = part<QWidget>(widget, name);
    return child && child->isVisibleTo(&widget);
}

/// Every visible part lies inside the slot.
void expectInside(QWidget &widget)
{
    for (auto *child : widget.findChildren<QWidget *>()) {
        // Parts without an object name and hidden parts are skipped, so only the named, visible
        // ones are held to the slot.
        if (!child->isVisibleTo(&widget) || child->objectName().isEmpty()) {
            continue;
        }
        const QRect area(child->mapTo(&widget, QPoint()), child->size());
        EXPECT_TRUE(widget.rect().contains(area))
            << child->objectName().toStdString() << " at " << area.x() << "," << area.y() << " "
            << area.width() << "x" << area.height();
    }
}

// music is declared before widget, so the widget built from its model and clock is destroyed
// first.
struct Shown {
    MusicViewHarness music;
    std::unique_ptr<MusicWidget> widget;

    explicit Shown(WidgetSize size)
        : widget(std::make_unique<MusicWidget>(size, music.model, music.clock))
    {
        widget->resize(slot(size));
        widget->show();
    }
};

TEST(MusicWidgetTest, NothingPlayingOffersSpotify)
{
    for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
        SCOPED_TRACE(int(size));
        Shown view(size);
        EXPECT_TRUE(shown(*view.widget, "placeholder"));
        EXPECT_FALSE(part<MusicCover>(*view.widget, "placeholder")->showsImage());
        EXPECT_DOUBLE_EQ(part<MusicCover>(*view.widget, "placeholder")->opacity(), 1.0);
        EXPECT_TRUE(shown(*view.widget, "openSpotify"));
        // The "nothing playing" label fits only in the Wide tile.
        EXPECT_EQ(shown(*view.widget, "nothingPlaying"), size == WidgetSize::Wide);
        EXPECT_FALSE(shown(*view.widget, "playPause"));
        expectInside(*view.widget);
        part<KeyButton>(*view.widget, "openSpotify")->click();
        // Clicking the key opens Spotify exactly once.
        EXPECT_EQ(view.music.spotify.opened, 1);
    }
}

TEST(MusicWidgetTest, PlacesTheTrackForEachSize)
{
    for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
        SCOPED_TRACE(int(size));
        Shown view(size);
        view.music.play("A Rather Long Title For A Song", true, 60, 240,
            MusicViewHarness::coverBase64({40, 20}, Qt::darkCyan));
        EXPECT_TRUE(shown(*view.widget, "cover"));
        EXPECT_TRUE(part<MusicCover>(*view.widget, "cover")->showsImage());
        EXPECT_DOUBLE_EQ(part<MusicCover>(*view.widget, "cover")->opacity(), 1.0);
        EXPECT_EQ(
            part<MusicCover>(*view.widget, "cover")->width(), size == WidgetSize::Small ? 56 : 86);
        EXPECT_FALSE(shown(*view.widget, "openSpotify"));
        for (const char *key : {"previous", "playPause", "next"}) {
            EXPECT_TRUE(shown(*view.widget, key)) << key;
        }
        auto *title = part<ElidedLabel>(*view.widget, "title");
        // The long title is cut with an ellipsis (U+2026) rather than wrapped or clipped.
        EXPECT_TRUE(title->shownText().endsWith(QChar(0x2026))) << title->shownText().toStdString();
        EXPECT_EQ(shown(*view.widget, "time"), size == WidgetSize::Wide);
        EXPECT_EQ(shown(*view.widget, "player"), size == WidgetSize::Wide);
        expectInside(*view.widget);
    }
}

TEST(MusicWidgetTest, WideShowsPlayerArtistProgressAndTime)
{
    Shown view(WidgetSize::Wide);
    view.music.play("Song", true, 60, 240);
    EXPECT_EQ(part<BrimletLabel>(*view.widget, "player")->text(), QStringLiteral("MPV"));
    EXPECT_EQ(part<ElidedLabel>(*view.widget, "artist")->text(), QStringLiteral("THE BAND"));
    // 60 of 240 seconds reads as 1:00 / 4:00, and the key offers Pause while playing.
    EXPECT_EQ(part<QLabel>(*view.widget, "time")->text(), QStringLiteral("1:00 / 4:00"));
    EXPECT_EQ(part<KeyButton>(*view.widget, "playPause")->toolTip(), QStringLiteral("Pause"));

    // The timeline moves the time of a playing track on its own.
    view.music.clock.advance(7s);
    ASSERT_TRUE(waitFor([&] {
        return part<QLabel>(*view.widget, "time")->text() == QStringLiteral("1:07 / 4:00");
    }));
    EXPECT_NEAR(part<SegmentedMeter>(*view.widget, "progress")->fraction(), 67.0 / 240, 1e-6);

    // Past the end it holds at the duration with a full meter.
    view.music.clock.advance(600s);
    ASSERT_TRUE(waitFor([&] {
        return part<QLabel>(*view.widget, "time")->text() == QStringLiteral("4:00 / 4:00");
    }));
    EXPECT_DOUBLE_EQ(part<SegmentedMeter>(*view.widget, "progress")->fraction(), 1.0);
}

TEST(MusicWidgetTest, PausedTrackFadesItsCoverAndOffersPlay)
{
    Shown view(WidgetSize::Wide);
    // A duration of 0 stands for an unknown duration here.
    view.music.play("Song", false, 30, 0, MusicViewHarness::coverBase64({20, 20}, Qt::red));
    auto *cover = part<MusicCover>(*view.widget, "cover");
    EXPECT_TRUE(cover->showsImage());
    EXPECT_DOUBLE_EQ(cover->opacity(), 0.6);
    EXPECT_EQ(part<KeyButton>(*view.widget, "playPause")->toolTip(), QStringLiteral("Play"));
    // Without a known duration: an empty meter and 0:00.
    EXPECT_EQ(part<QLabel>(*view.widget, "time")->text(), QStringLiteral("0:30 / 0:00"));
    EXPECT_EQ(part<SegmentedMeter>(*view.widget, "progress")->fraction(), 0);
    // While paused, thirty seconds on the clock must not move the time shown.
    view.music.clock.advance(30s);
    QCoreApplication::processEvents();
    EXPECT_EQ(part<QLabel>(*view.widget, "time")->text(), QStringLiteral("0:30 / 0:00"));
}

TEST(MusicWidgetTest, KeysGoThroughTheModel)
{
    Shown view(WidgetSize::Small);
    view.music.play("Song", true);
    const struct {
        const char *key;
        int command;
    } rows[] = {{"previous", 5}, {"playPause", 2}, {"next", 4}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.key);
        view.music.adapter.sent.clear();
        part<KeyButton>(*view.widget, row.key)->click();
        EXPECT_EQ(view.music.adapter.sent, std::vector<int>{row.command});
    }
    // The key shows what the player reports, not the press.
    EXPECT_EQ(part<KeyButton>(*view.widget, "playPause")->toolTip(), QStringLiteral("Pause"));
    // The empty payload clears the track, and the Spotify key comes back.
    view.music.stop();
    EXPECT_TRUE(shown(*view.widget, "openSpotify"));
}

} // namespace
} // namespace brimlet
