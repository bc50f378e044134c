#include "ui/music/MusicLiveActivityView.h"

#include "MusicViewTestSupport.h"
#include "support/QtEventLoop.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

const QSizeF kNotch(180, 32);

QColor pixelAt(QWidget &view, QPointF point)
{
    const QImage image = view.grab().toImage();
    return image.pixelColor(point.toPoint());
}

bool allAt(const MusicFace::Levels &levels, double level)
{
    return std::all_of(levels.begin(), levels.end(),
        [level](double value) { return std::abs(value - level) < 1e-6; });
}

TEST(MusicLiveActivityViewTest, IsNotchWidePlusTwoWingsWhateverTheCover)
{
    for (const QSize cover : {QSize(40, 10), QSize(10, 40), QSize(64, 64)}) {
        MusicViewHarness music;
        music.play("Song", true, 0, 100, MusicViewHarness::coverBase64(cover, Qt::darkMagenta));
        MusicLiveActivityView view(music.model, kNotch);
        EXPECT_EQ(view.sizeHint(), QSize(254, 32));
        EXPECT_EQ(view.size(), view.sizeHint());
        EXPECT_EQ(view.coverRect().size(), QSizeF(18, 18));
        EXPECT_LE(view.coverRect().right(), 37 - 4);
        EXPECT_GE(view.coverRect().left(), 12);
        EXPECT_GE(view.barRect(0).left(), 37 + 180 + 4);
        EXPECT_LE(view.barRect(4).right(), 254 - 12);
        EXPECT_NEAR(view.barRect(4).right() - view.barRect(0).left(), 20.5, 1e-9);
    }
}

TEST(MusicLiveActivityViewTest, PlaceholderFadedAndBarsRestingWithoutATrack)
{
    MusicViewHarness music;
    MusicLiveActivityView view(music.model, kNotch);
    view.show();
    EXPECT_DOUBLE_EQ(view.coverOpacity(), 0.6);
    EXPECT_FALSE(view.isDancing());
    EXPECT_TRUE(allAt(view.shownLevels(), 0.2));
    EXPECT_NEAR(view.barRect(2).height(), 5.2, 1e-9);
    // The placeholder's note is drawn in the accent over the key surface.
    const QColor centre = pixelAt(view, view.coverRect().center());
    EXPECT_GT(centre.alpha(), 0);
}

TEST(MusicLiveActivityViewTest, BarsDanceWhilePlayingAndSettleWhenPaused)
{
    MusicViewHarness music;
    music.play("Song", true, 0, 100, MusicViewHarness::coverBase64({30, 30}, Qt::darkMagenta));
    MusicLiveActivityView view(music.model, kNotch);
    EXPECT_FALSE(view.isDancing()) << "nothing runs before the view is on screen";
    view.show();
    ASSERT_TRUE(view.isDancing());
    EXPECT_DOUBLE_EQ(view.coverOpacity(), 1.0);
    const auto first = view.targetLevels();
    for (const double level : first) {
        EXPECT_GE(level, 0.25);
        EXPECT_LE(level, 1.0);
    }
    EXPECT_TRUE(waitFor([&] { return view.targetLevels() != first; }, 5000));
    EXPECT_TRUE(waitFor([&] { return !allAt(view.shownLevels(), 0.2); }, 5000));
    const QColor cover = pixelAt(view, view.coverRect().center());
    EXPECT_NEAR(cover.red(), QColor(Qt::darkMagenta).red(), 3);
    EXPECT_EQ(cover.alpha(), 255);

    music.play("Song", false, 10, 100, MusicViewHarness::coverBase64({30, 30}, Qt::darkMagenta));
    EXPECT_FALSE(view.isDancing());
    EXPECT_TRUE(allAt(view.targetLevels(), 0.2));
    EXPECT_DOUBLE_EQ(view.coverOpacity(), 0.6);
    EXPECT_TRUE(waitFor([&] { return allAt(view.shownLevels(), 0.2); }, 5000));
    EXPECT_NEAR(pixelAt(view, view.coverRect().center()).alpha(), 153, 3);

    music.play("Song", true, 10, 100);
    EXPECT_TRUE(view.isDancing());
    view.hide();
    EXPECT_FALSE(view.isDancing()) << "a hidden view does not animate";
    view.show();
    EXPECT_TRUE(view.isDancing());
}

} // namespace
} // namespace brimlet
