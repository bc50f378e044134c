/*
 * Tests the music view that flanks the notch: its fixed size and where the cover and bars sit, the
 * faded placeholder without a track, bars that animate only while playing and on screen, and
 * repaints that land the bars on whole device pixels. The model is fed through MusicViewHarness,
 * but the animation runs on real Qt timers, so the tests wait with waitFor and settle instead of
 * advancing the clock. RepaintRecorder watches paint events through an event filter and grabs the
 * bars' pixels just after each paint.
 */
#include "ui/music/MusicLiveActivityView.h"

#include "MusicViewTestSupport.h"
#include "support/QtEventLoop.h"

#include <QImage>
#include <QPaintEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brimlet {
namespace {

// 180 wide plus two 37-point wings gives the 254-point width expected below (37 + 180 + 37).
const QSizeF kNotch(180, 32);

// Grabs the whole view as an image and reads one pixel, with the point rounded to whole
// coordinates by toPoint.
QColor pixelAt(QWidget &view, QPointF point)
{
    const QImage image = view.grab().toImage();
    return image.pixelColor(point.toPoint());
}

// True when every level is within 1e-6 of level; an empty set of levels also gives true, as
// std::all_of does on an empty range.
bool allAt(const MusicFace::Levels &levels, double level)
{
    return std::all_of(levels.begin(), levels.end(),
        [level](double value) { return std::abs(value - level) < 1e-6; });
}

TEST(MusicLiveActivityViewTest, IsNotchWidePlusTwoWingsWhateverTheCover)
{
    // Wide, tall and square covers must all give the same view size and the same 18 by 18 cover
    // slot.
    for (const QSize cover : {QSize(40, 10), QSize(10, 40), QSize(64, 64)}) {
        MusicViewHarness music;
        music.play("Song", true, 0, 100, MusicViewHarness::coverBase64(cover, Qt::darkMagenta));
        MusicLiveActivityView view(music.model, kNotch);
        EXPECT_EQ(view.sizeHint(), QSize(254, 32));
        EXPECT_EQ(view.size(), view.sizeHint());
        EXPECT_EQ(view.coverRect().size(), QSizeF(18, 18));
        // The cover stays in the left wing (0 to 37), at least 4 points clear of the notch and 12
        // from the outer edge.
        EXPECT_LE(view.coverRect().right(), 37 - 4);
        EXPECT_GE(view.coverRect().left(), 12);
        // The bars start at least 4 points past the notch's right edge at 217 and end by 242, and
        // all five span 20.5 points from the first bar's left to the last bar's right.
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
    // Without a track, the placeholder shows at 0.6 opacity and the bars rest at level 0.2.
    EXPECT_DOUBLE_EQ(view.coverOpacity(), 0.6);
    EXPECT_FALSE(view.isDancing());
    EXPECT_TRUE(allAt(view.shownLevels(), 0.2));
    // 5.2 points, drawn on whole pixels.
    EXPECT_DOUBLE_EQ(view.barRect(2).height(), 6);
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
    // The first targets all fall between 0.25 and 1, then new targets must arrive and the shown
    // levels must leave the resting 0.2.
    const auto first = view.targetLevels();
    for (const double level : first) {
        EXPECT_GE(level, 0.25);
        EXPECT_LE(level, 1.0);
    }
    EXPECT_TRUE(waitFor([&] { return view.targetLevels() != first; }, 5000));
    EXPECT_TRUE(waitFor([&] { return !allAt(view.shownLevels(), 0.2); }, 5000));
    const QColor cover = pixelAt(view, view.coverRect().center());
    // The opaque cover is drawn at full alpha, with its red close to the colour it was made from.
    EXPECT_NEAR(cover.red(), QColor(Qt::darkMagenta).red(), 3);
    EXPECT_EQ(cover.alpha(), 255);

    // On pause the targets drop to 0.2 at once while the shown levels ease down, and the cover at
    // 0.6 opacity gives an alpha near 153 (0.6 × 255).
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

/// What each repaint of the view put on screen: the bars' rectangles, and the pixels of their box
/// grabbed as soon as the repaint is done.
class RepaintRecorder final : public QObject
{
public:
    // Watches the view's events without consuming any: every path of eventFilter returns false, so
    // the view still paints.
    explicit RepaintRecorder(MusicLiveActivityView &view) : m_view(view)
    {
        view.installEventFilter(this);
    }

    struct Repaint {
        std::vector<QRectF> bars;
        QImage pixels;
    };
    std::vector<Repaint> repaints;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Grabbing paints the view again, so the flag keeps that paint from being recorded as a
        // frame of its own.
        if (event->type() != QEvent::Paint || m_grabbing) {
            return false;
        }
        // The whole view is drawn again when the track changes: only the bars' frames count.
        if (static_cast<QPaintEvent *>(event)->rect().intersects(
                m_view.coverRect().toAlignedRect())) {
            return false;
        }
        Repaint repaint;
        // The filter sees the paint before the view handles it, so these are the rectangles about
        // to be drawn.
        for (std::size_t index = 0; index < MusicFace::kBarCount; ++index) {
            repaint.bars.push_back(m_view.barRect(index));
        }
        repaints.push_back(repaint);
        // Before the next frame can move the bars.
        const std::size_t at = repaints.size() - 1;
        // A zero-delay timer runs once control returns to the event loop, after this paint has
        // finished.
        QTimer::singleShot(0, this, [this, at] {
            m_grabbing = true;
            repaints[at].pixels = m_view.grab(m_view.barsBox().toAlignedRect()).toImage();
            m_grabbing = false;
        });
        return false;
    }

private:
    MusicLiveActivityView &m_view;
    bool m_grabbing = false;
};

TEST(MusicLiveActivityViewTest, EachRepaintDrawsTheBarsAnewOnWholePixels)
{
    MusicViewHarness music;
    music.play("Song", true);
    MusicLiveActivityView view(music.model, kNotch);
    view.show();
    RepaintRecorder recorder(view);
    // A dozen beats, then the pause and the bars settling.
    EXPECT_TRUE(waitFor([&] { return recorder.repaints.size() >= 40; }));
    music.play("Song", false);
    EXPECT_TRUE(waitFor([&] { return allAt(view.shownLevels(), 0.2); }));
    settle(100);

    ASSERT_GE(recorder.repaints.size(), 40u);
    // Tops and heights are checked in device pixels: at a ratio of 2, a top of 10.5 gives 21 and
    // passes, while 10.25 gives 20.5 and fails.
    const double ratio = view.devicePixelRatioF();
    for (std::size_t at = 0; at < recorder.repaints.size(); ++at) {
        SCOPED_TRACE(at);
        const auto &repaint = recorder.repaints[at];
        // Edges between pixels stay sharp: a bar a fraction of a pixel taller only blurs.
        for (const QRectF &bar : repaint.bars) {
            EXPECT_DOUBLE_EQ(bar.top() * ratio, std::round(bar.top() * ratio));
            EXPECT_DOUBLE_EQ(bar.height() * ratio, std::round(bar.height() * ratio));
        }
        // Each frame must differ from the one before in both rectangles and pixels, so no repaint
        // redraws an unchanged frame.
        if (at > 0) {
            const auto &before = recorder.repaints[at - 1];
            EXPECT_NE(repaint.bars, before.bars) << "a repaint that draws the bars as they were";
            EXPECT_NE(repaint.pixels, before.pixels);
        }
    }
}

} // namespace
} // namespace brimlet
