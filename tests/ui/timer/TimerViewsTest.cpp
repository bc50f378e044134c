/*
 * Tests the timer's views on a TimerModel over fakes: the picker and running views inside the
 * widget tile, the live activity around the notch and the alert shown when a countdown ends. The
 * fixture declares its members in dependency order (clock, scheduler, settings, fakes, model,
 * metrics), and advance moves the manual scheduler on and redraws a running view. keyLabels turns
 * a key row into strings, so whole rows can be compared, and scrollUp sends wheel notches. Tests
 * start the countdown through keys or the model and read the labels, meter and colours the views
 * show.
 */
#include "ui/timer/TimerWidgetView.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/timer/TimerModel.h"
#include "platform/QtTextMeasure.h"
#include "support/FakeHapticFeedback.h"
#include "support/FakeSoundPlayer.h"
#include "support/ManualScheduler.h"
#include "support/QtEventLoop.h"
#include "ui/shell/BrimletLabel.h"
#include "ui/shell/BrimletStyle.h"
#include "ui/shell/FittedText.h"
#include "ui/shell/Fuse.h"
#include "ui/shell/KeyButton.h"
#include "ui/shell/KeyRow.h"
#include "ui/shell/ScrollWheelCatcher.h"
#include "ui/shell/SegmentedMeter.h"
#include "ui/shell/StatusLight.h"
#include "ui/shell/ViewTimeline.h"
#include "ui/timer/RunningTimerView.h"
#include "ui/timer/TimerDoneAlertView.h"
#include "ui/timer/TimerLiveActivityView.h"
#include "ui/timer/TimerPickerView.h"

#include <QApplication>
#include <QLabel>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// The notch size the live activity views are built around: 185 wide, 32 high.
constexpr Size kNotch{185, 32};

// Marks primary keys with "*" and selected keys with "(selected)", so the 15-minute preset
// selected shows as "15(selected)".
std::vector<std::string> keyLabels(const KeyRow &row)
{
    std::vector<std::string> labels;
    for (const KeyButton *key : row.buttons()) {
        labels.push_back(key->text().toStdString() + (key->isPrimary() ? "*" : "")
            + (key->isSelected() ? "(selected)" : ""));
    }
    return labels;
}

void scrollUp(QWidget &target, int notches)
{
    for (int notch = 0; notch < notches; ++notch) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&target, &wheel);
    }
}

// Members are declared in dependency order: the scheduler needs the clock, the timer needs those
// above it, and metrics needs the text measure.
class TimerViewsTest : public ::testing::Test
{
protected:
    TimerViewsTest() { SettingsKeys::registerDefaults(settings); }

    /// Moves time on and lets a shown view's timeline draw the new moment.
    void advance(Seconds by, RunningTimerView &view)
    {
        scheduler.advance(by);
        view.redraw();
    }

    FakeClock clock;
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    FakeSoundPlayer sound;
    FakeHapticFeedback haptic;
    TimerModel timer{nullptr, settings, clock, scheduler, sound, haptic};
    QtTextMeasure measure;
    LiveActivityMetrics metrics{measure};
};

TEST_F(TimerViewsTest, PickerPlacesItsKeysHintAndMeterBySize)
{
    // Seven minutes is selected before the view is built, so each size shows 7:00 and its own
    // number of lit segments.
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
        TimerWidgetView view(timer, row.size);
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
            // Each key's top-left is mapped into the tile's coordinates, so the containment check
            // covers keys nested inside layouts.
            const QRect inTile(key->mapTo(&view, QPoint()), key->size());
            EXPECT_TRUE(view.rect().contains(inTile)) << key->text().toStdString();
        }
    }
}

TEST_F(TimerViewsTest, ScrollingAndPresetsSetTheLength)
{
    TimerWidgetView view(timer, WidgetSize::Wide);
    view.resize(230, 112);
    view.show();
    timer.select(10);
    // One notch up from 10 minutes lands on 15, which also selects the 15 preset key.
    scrollUp(*view.picker()->catcher(), 1);
    EXPECT_EQ(timer.selectedMinutes(), 15);
    EXPECT_EQ(view.picker()->time()->text(), QStringLiteral("15:00"));
    EXPECT_EQ(keyLabels(*view.picker()->keys())[1], "15(selected)");
    view.picker()->keys()->buttons()[2]->click();
    EXPECT_EQ(timer.selectedMinutes(), 25);
    EXPECT_EQ(keyLabels(*view.picker()->keys())[2], "25(selected)");
    EXPECT_EQ(view.picker()->catcher()->toolTip(), QStringLiteral("Scroll to change the time"));
}

TEST_F(TimerViewsTest, StartShowsTheRunningViewThatCountsDownPausesAndEnds)
{
    TimerWidgetView view(timer, WidgetSize::Wide);
    view.resize(230, 112);
    view.show();
    // With nothing selected the length is 5 minutes.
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

    // 4:00 plus one minute shows 5:00 again.
    running.keys()->buttons()[1]->click(); // +1
    EXPECT_EQ(running.time()->text(), QStringLiteral("5:00"));
    running.keys()->buttons()[0]->click(); // Pause
    EXPECT_EQ(running.header()->text(), QStringLiteral("PAUSED"));
    EXPECT_EQ(keyLabels(*running.keys())[0], "Resume*");
    EXPECT_FALSE(running.lamp()->isOn());
    EXPECT_DOUBLE_EQ(running.meter()->opacity(), 0.4);

    // Ending clears the countdown and brings the picker back.
    running.keys()->buttons().back()->click(); // End
    EXPECT_FALSE(timer.countdown());
    EXPECT_TRUE(view.picker()->isVisible());
}

TEST_F(TimerViewsTest, LastTenSecondsTakeTheUrgentColour)
{
    TimerWidgetView view(timer, WidgetSize::Small);
    view.resize(150, 112);
    view.show();
    timer.select(1);
    timer.start();
    RunningTimerView &running = *view.running();
    // The small tile has only Pause and End, with no add keys.
    EXPECT_EQ(keyLabels(*running.keys()), (std::vector<std::string>{"Pause*", "End"}));
    const QColor urgent = BrimletStyle::urgentColor(Accent::Lime);
    EXPECT_EQ(running.time()->color(), BrimletStyle::textPrimary());
    // 50 s of the one-minute countdown leaves 0:10, and the time, the meter and the primary key
    // all turn urgent within this single redraw.
    advance(50s, running);
    EXPECT_EQ(running.time()->text(), QStringLiteral("0:10"));
    EXPECT_EQ(running.time()->color(), urgent);
    EXPECT_EQ(running.meter()->tickColor(0), urgent);
    EXPECT_EQ(running.keys()->buttons()[0]->tint(), urgent);
    // Pausing puts the time back to the plain text colour and the key back to the accent tint.
    running.keys()->buttons()[0]->click(); // Pause: calm again
    EXPECT_EQ(running.time()->color(), BrimletStyle::textPrimary());
    EXPECT_EQ(running.keys()->buttons()[0]->tint(), BrimletStyle::accentColor(Accent::Lime));
}

TEST_F(TimerViewsTest, TimelinesRunOnlyWhileTheirViewShows)
{
    TimerWidgetView widget(timer, WidgetSize::Wide);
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
    // The island owns the view as its parent and deletes it; hiding the island hides the view with
    // it, which stops the timeline.
    auto *inside = new TimerLiveActivityView(timer, metrics, kNotch, &island);
    island.show();
    EXPECT_TRUE(inside->timeline()->isRunning());
    island.hide();
    EXPECT_FALSE(inside->timeline()->isRunning());
}

TEST_F(TimerViewsTest, LiveActivityPutsTheMeterLeftAndTheTimeRightOfTheNotch)
{
    // The default 5-minute length sizes the wings, and the view is as wide as the notch plus both
    // wings.
    const double wing = metrics.wingWidth(Seconds(300));
    TimerLiveActivityView empty(timer, metrics, kNotch);
    empty.resize(int(kNotch.width + 2 * wing), int(kNotch.height));
    empty.show();
    EXPECT_FALSE(empty.meter()->isVisible());
    EXPECT_FALSE(empty.time()->isVisible());

    timer.start();
    TimerLiveActivityView view(timer, metrics, kNotch);
    view.resize(int(kNotch.width + 2 * wing), int(kNotch.height));
    view.show();
    EXPECT_DOUBLE_EQ(view.wingWidth(), wing);
    EXPECT_EQ(view.time()->text(), QStringLiteral("5:00"));
    EXPECT_EQ(view.meter()->litCount(), 6);
    const QRect meter = view.meter()->geometry();
    const QRect time = view.time()->geometry();
    EXPECT_EQ(meter.width(), 25);
    EXPECT_LE(meter.right(), wing);
    EXPECT_GE(meter.left(), 12);
    EXPECT_GE(time.left(), wing + kNotch.width);
    EXPECT_LE(time.right(), view.width() - 12);

    timer.pause();
    view.redraw();
    EXPECT_DOUBLE_EQ(view.time()->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(view.meter()->opacity(), 0.4);

    // 55 minutes extended by 5 reaches the hour: the wings widen.
    timer.cancel();
    timer.select(55);
    timer.start();
    const double before = view.wingWidth();
    timer.add(5);
    EXPECT_GT(view.wingWidth(), before);
    EXPECT_DOUBLE_EQ(view.wingWidth(), metrics.wingWidth(Seconds(3600)));
}

TEST_F(TimerViewsTest, DoneAlertNamesTheLengthRestartsAndFlashesItsFuseOnce)
{
    timer.select(1);
    timer.start();
    timer.add(1);
    // Two minutes in all; 121 s ends the countdown one second earlier.
    scheduler.advance(121s);
    ASSERT_TRUE(timer.isShowingDone());

    TimerDoneAlertView alert(timer);
    alert.resize(400, 80);
    EXPECT_EQ(alert.caption()->text(), QStringLiteral("TIMER \u00B7 2:00"));
    EXPECT_EQ(alert.done()->text(), QStringLiteral("DONE"));
    EXPECT_TRUE(alert.restart()->isPrimary());
    EXPECT_FALSE(alert.dismiss()->isPrimary());
    EXPECT_DOUBLE_EQ(alert.fuse()->fraction(), 1.0);
    EXPECT_TRUE(alert.isFuseLit());

    alert.show();
    EXPECT_FALSE(alert.isFuseLit());
    EXPECT_DOUBLE_EQ(alert.fuse()->opacity(), TimerDoneAlertView::kFuseDimmed);
    // The flash is waited out on the event loop rather than moved on by the scheduler, up to
    // 10000.
    EXPECT_TRUE(waitFor([&] { return !alert.isFlashing(); }, 10000));
    EXPECT_TRUE(alert.isFuseLit());
    EXPECT_DOUBLE_EQ(alert.fuse()->opacity(), 1.0);

    alert.restart()->click();
    ASSERT_TRUE(timer.countdown());
    EXPECT_EQ(timer.countdown()->duration, Seconds(120));
    EXPECT_FALSE(timer.isShowingDone());
}

TEST_F(TimerViewsTest, HidingTheAlertMidFlashStopsItLit)
{
    timer.select(1);
    timer.start();
    // One second past a one-minute countdown, so the alert is showing done.
    scheduler.advance(61s);
    TimerDoneAlertView alert(timer);
    alert.show();
    EXPECT_TRUE(alert.isFlashing());
    alert.hide();
    EXPECT_FALSE(alert.isFlashing());
    EXPECT_TRUE(alert.isFuseLit());
    alert.show(); // shown again: no second flash for the same alert
    EXPECT_FALSE(alert.isFlashing());
}

} // namespace
} // namespace brimlet
