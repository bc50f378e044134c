#include "ui/timer/TimerWidget.h"

#include "ui/controls/RollProbe.h"
#include "ui/timer/TimerViewRig.h"

#include <QFontMetricsF>

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace test {
namespace {

using namespace std::chrono_literals;

class TimerWidgetTest : public TimerViewRig
{
};

TEST_F(TimerWidgetTest, PickerPlacesItsKeysHintAndMeterBySize)
{
    timer.select(7);
    const struct {
        WidgetSize size;
        int width;
        std::vector<std::string> keys;
        bool hint;
        int lit;
    } rows[] = {
        {WidgetSize::Small, 150, {"Start*"}, false, 3},
        {WidgetSize::Wide, 230, {"5", "15", "25", "Start*"}, true, 6},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.width);
        TimerWidget view(timer, row.size);
        view.resize(row.width, 112);
        view.show();
        ASSERT_TRUE(view.picker()->isVisible());
        EXPECT_FALSE(view.running()->isVisible());
        EXPECT_EQ(view.width(), row.width);
        EXPECT_EQ(view.picker()->header()->text(), QStringLiteral("TIMER"));
        EXPECT_EQ(view.picker()->hint()->isVisible(), row.hint);
        EXPECT_EQ(view.picker()->time()->text(), QStringLiteral("7:00"));
        EXPECT_EQ(keyLabels(*view.picker()->keys()), row.keys);
        EXPECT_EQ(view.picker()->meter()->litCount(), row.lit);
        // Every key and the time lie inside the tile.
        for (const KeyButton *key : view.picker()->keys()->buttons()) {
            const QRect inTile(key->mapTo(&view, QPoint()), key->size());
            EXPECT_TRUE(view.rect().contains(inTile)) << key->text().toStdString();
        }
    }
}

TEST_F(TimerWidgetTest, ScrollingAndPresetsSetTheLength)
{
    TimerWidget view(timer, WidgetSize::Wide);
    view.resize(230, 112);
    view.show();
    timer.select(10);
    scrollUp(*view.picker()->catcher(), 1);
    EXPECT_EQ(timer.selectedMinutes(), 15);
    EXPECT_EQ(view.picker()->time()->text(), QStringLiteral("15:00"));
    EXPECT_EQ(keyLabels(*view.picker()->keys())[1], "15(selected)");
    view.picker()->keys()->buttons()[2]->click();
    EXPECT_EQ(timer.selectedMinutes(), 25);
    EXPECT_EQ(keyLabels(*view.picker()->keys())[2], "25(selected)");
    EXPECT_EQ(view.picker()->catcher()->toolTip(), QStringLiteral("Scroll to change the time"));
}

TEST_F(TimerWidgetTest, ATouchpadSwipeOfAFewPointsMovesThePickerOneStepAtMost)
{
    TimerWidget view(timer, WidgetSize::Wide);
    view.resize(230, 112);
    view.show();
    timer.select(10);
    // A touchpad or a high-resolution wheel under X11 gives small angles and no points: eight
    // events of 15 units make one notch's worth.
    ScrollWheelCatcher &catcher = *view.picker()->catcher();
    for (int event = 0; event < 8; ++event) {
        QWheelEvent wheel(QPointF(5, 5), catcher.mapToGlobal(QPointF(5, 5)), QPoint(),
            QPoint(0, 15), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&catcher, &wheel);
    }
    EXPECT_EQ(timer.selectedMinutes(), 15);
}

TEST_F(TimerWidgetTest, StartShowsTheRunningViewThatCountsDownPausesAndEnds)
{
    TimerWidget view(timer, WidgetSize::Wide);
    view.resize(230, 112);
    view.show();
    view.picker()->keys()->buttons().back()->click(); // Start, 5 minutes
    ASSERT_TRUE(timer.countdown());
    RunningTimerView &running = *view.running();
    ASSERT_TRUE(running.isVisible());
    EXPECT_EQ(running.time()->text(), QStringLiteral("5:00"));
    EXPECT_EQ(keyLabels(*running.keys()), (std::vector<std::string>{"Pause*", "+1", "+5", "End"}));
    EXPECT_TRUE(running.lamp()->isOn());

    advance(60s, running);
    EXPECT_EQ(running.time()->text(), QStringLiteral("4:00"));
    EXPECT_EQ(running.meter()->litCount(), 20); // 4/5 of 24, rounded up

    running.keys()->buttons()[1]->click(); // +1
    EXPECT_EQ(running.time()->text(), QStringLiteral("5:00"));
    running.keys()->buttons()[0]->click(); // Pause
    EXPECT_EQ(running.header()->text(), QStringLiteral("PAUSED"));
    EXPECT_EQ(keyLabels(*running.keys())[0], "Resume*");
    EXPECT_FALSE(running.lamp()->isOn());
    EXPECT_DOUBLE_EQ(running.meter()->opacity(), 0.4);

    running.keys()->buttons().back()->click(); // End
    EXPECT_FALSE(timer.countdown());
    EXPECT_TRUE(view.picker()->isVisible());
}

TEST_F(TimerWidgetTest, LastTenSecondsEaseIntoTheUrgentColourAndPausingEasesBack)
{
    TimerWidget view(timer, WidgetSize::Small);
    view.resize(150, 112);
    view.show();
    timer.select(1);
    timer.start();
    RunningTimerView &running = *view.running();
    EXPECT_EQ(keyLabels(*running.keys()), (std::vector<std::string>{"Pause*", "End"}));
    const QColor urgent = BrimletStyle::urgentColor(Accent::Lime);
    const QColor accent = BrimletStyle::accentColor(Accent::Lime);
    EXPECT_EQ(running.time()->color(), BrimletStyle::textPrimary());
    advance(50s, running);
    EXPECT_EQ(running.time()->text(), QStringLiteral("0:10"));
    // The whole view turns together, eased out over a fifth of a second.
    const struct {
        const char *name;
        double after;
        double share; // of the way to the urgent colour
    } entering[] = {{"at once", 0, 0}, {"half the time", 0.1, 0.685}, {"done", 0.2, 1}};
    for (const auto &row : entering) {
        SCOPED_TRACE(row.name);
        running.urgency()->advanceForTesting(Seconds(row.after));
        EXPECT_NEAR(colourShare(running.time()->color(), BrimletStyle::textPrimary(), urgent),
            row.share, 0.02);
        EXPECT_NEAR(colourShare(running.meter()->tickColor(0), accent, urgent), row.share, 0.02);
        EXPECT_NEAR(
            colourShare(running.keys()->buttons()[0]->tint(), accent, urgent), row.share, 0.02);
        EXPECT_NEAR(colourShare(running.lamp()->lampColor(), accent, urgent), row.share, 0.02);
    }
    EXPECT_EQ(running.time()->color(), urgent);

    running.keys()->buttons()[0]->click(); // Pause: calm again, as gently
    EXPECT_EQ(running.time()->color(), urgent);
    running.urgency()->advanceForTesting(0.2s);
    EXPECT_EQ(running.time()->color(), BrimletStyle::textPrimary());
    EXPECT_EQ(running.keys()->buttons()[0]->tint(), accent);
}

/// The lowest row of \p view, as drawn on black, that holds a pixel of the digits' grey-white
/// between \p top and \p bottom; -1 when none does. The meter is tinted, never grey.
int lowestDigitRow(QWidget &view, int top, int bottom)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = std::min(bottom, image.height() - 1); y >= top; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int low = std::min({pixel.red(), pixel.green(), pixel.blue()});
            const int high = std::max({pixel.red(), pixel.green(), pixel.blue()});
            if (low > 60 && high - low < 30) {
                return y;
            }
        }
    }
    return -1;
}

TEST_F(TimerWidgetTest, RollingDigitsStayInTheirRowAboveTheMeter)
{
    for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
        SCOPED_TRACE(size == WidgetSize::Small ? "small" : "wide");
        timer.cancel();
        TimerWidget view(timer, size);
        view.resize(size == WidgetSize::Small ? 150 : 230, 112);
        view.show();
        timer.select(1);
        timer.start();
        RunningTimerView &running = *view.running();
        const QRect time(running.time()->mapTo(&view, QPoint()), running.time()->size());
        const QRect meter(running.meter()->mapTo(&view, QPoint()), running.meter()->size());
        // Where the digits end at rest; nothing of them may show lower, down through the meter.
        const int restingBottom = lowestDigitRow(view, time.top(), meter.bottom());
        ASSERT_GT(restingBottom, time.top());
        advance(1s, running); // 1:00 to 0:59: every digit rolls
        ASSERT_EQ(running.time()->text(), QStringLiteral("0:59"));
        ASSERT_TRUE(running.time()->isRolling());
        int frame = 0;
        do {
            ASSERT_LE(lowestDigitRow(view, time.top(), meter.bottom()), restingBottom + 1)
                << "frame " << frame;
            running.time()->advanceRollForTesting(Seconds(1.0 / 30));
        } while (running.time()->isRolling() && ++frame < 40);
    }
}

TEST_F(TimerWidgetTest, TheDigitsRollOnTheTimersSpring)
{
    TimerWidget view(timer, WidgetSize::Wide);
    view.resize(230, 112);
    view.show();
    timer.select(10);
    timer.start();
    RunningTimerView &running = *view.running();
    FittedText &time = *running.time();
    while (time.isRolling()) {
        time.advanceRollForTesting(1s);
    }
    ASSERT_EQ(time.text(), QStringLiteral("10:00"));
    const QImage resting = drawnOnBlack(time);

    // 10:00 to 9:59: the leading 1 sinks out of its row as the text closes up to the left.
    advance(1s, running);
    ASSERT_EQ(time.text(), QStringLiteral("9:59"));
    ASSERT_TRUE(time.isRolling());
    constexpr int frames = 3;
    const Seconds frame(1.0 / 30);
    for (int step = 0; step < frames; ++step) {
        time.advanceRollForTesting(frame);
    }
    const double progress = rollProgressAfter(TimerFace::kTimeRoll.spring, frames, frame);
    // The island's own spring would stand far enough from this one to tell them apart.
    ASSERT_GT(std::abs(rollProgressAfter(BrimletStyle::motion, frames, frame) - progress), 0.15);

    // What still shows of the 1 is its right part, as far below its place as the roll puts it.
    const QFontMetricsF metrics(time.fittedFont());
    const double advance = metrics.horizontalAdvance(QStringLiteral("1"));
    const double shown = std::clamp(progress, 0.0, 1.0);
    const auto rolling = inkTop(drawnOnBlack(time), 0, int(std::floor(advance * (1 - shown))) - 2);
    const auto atRest =
        inkTop(resting, int(std::ceil(advance * shown)), int(std::floor(advance)) - 2);
    ASSERT_TRUE(rolling && atRest);
    const RollGlyphs glyphs = rollGlyphs(TimerFace::kTimeRoll.direction, progress);
    EXPECT_NEAR(*rolling - *atRest, glyphs.leavingOffset * metrics.height(), 1.5);
}

TEST_F(TimerWidgetTest, TimelinesRunOnlyWhileTheirViewShows)
{
    TimerWidget widget(timer, WidgetSize::Wide);
    TimerLiveActivityView activity(timer, metrics, kNotch);
    EXPECT_FALSE(widget.running()->timeline()->isRunning());
    EXPECT_FALSE(activity.timeline()->isRunning());

    widget.show();
    activity.show();
    // The picker shows: the running view's timeline has nothing to draw.
    EXPECT_FALSE(widget.running()->timeline()->isRunning());
    timer.start();
    EXPECT_TRUE(widget.running()->timeline()->isRunning());
    EXPECT_TRUE(activity.timeline()->isRunning());

    widget.hide();
    activity.hide();
    EXPECT_FALSE(widget.running()->timeline()->isRunning());
    EXPECT_FALSE(activity.timeline()->isRunning());

    // Hidden with its parent, as when the island closes.
    QWidget island;
    auto *inside = new TimerLiveActivityView(timer, metrics, kNotch, &island);
    island.show();
    EXPECT_TRUE(inside->timeline()->isRunning());
    island.hide();
    EXPECT_FALSE(inside->timeline()->isRunning());
}

} // namespace
} // namespace test
} // namespace brimlet
