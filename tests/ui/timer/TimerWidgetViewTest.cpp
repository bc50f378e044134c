#include "ui/timer/TimerWidgetView.h"

#include "ui/timer/TimerViewRig.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace test {
namespace {

using namespace std::chrono_literals;

class TimerWidgetViewTest : public TimerViewRig
{
};

TEST_F(TimerWidgetViewTest, PickerPlacesItsKeysHintAndMeterBySize)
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
            const QRect inTile(key->mapTo(&view, QPoint()), key->size());
            EXPECT_TRUE(view.rect().contains(inTile)) << key->text().toStdString();
        }
    }
}

TEST_F(TimerWidgetViewTest, ScrollingAndPresetsSetTheLength)
{
    TimerWidgetView view(timer, WidgetSize::Wide);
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

TEST_F(TimerWidgetViewTest, StartShowsTheRunningViewThatCountsDownPausesAndEnds)
{
    TimerWidgetView view(timer, WidgetSize::Wide);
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

TEST_F(TimerWidgetViewTest, LastTenSecondsTakeTheUrgentColour)
{
    TimerWidgetView view(timer, WidgetSize::Small);
    view.resize(150, 112);
    view.show();
    timer.select(1);
    timer.start();
    RunningTimerView &running = *view.running();
    EXPECT_EQ(keyLabels(*running.keys()), (std::vector<std::string>{"Pause*", "End"}));
    const QColor urgent = BrimletStyle::urgentColor(Accent::Lime);
    EXPECT_EQ(running.time()->color(), BrimletStyle::textPrimary());
    advance(50s, running);
    EXPECT_EQ(running.time()->text(), QStringLiteral("0:10"));
    EXPECT_EQ(running.time()->color(), urgent);
    EXPECT_EQ(running.meter()->tickColor(0), urgent);
    EXPECT_EQ(running.keys()->buttons()[0]->tint(), urgent);
    running.keys()->buttons()[0]->click(); // Pause: calm again
    EXPECT_EQ(running.time()->color(), BrimletStyle::textPrimary());
    EXPECT_EQ(running.keys()->buttons()[0]->tint(), BrimletStyle::accentColor(Accent::Lime));
}

TEST_F(TimerWidgetViewTest, TimelinesRunOnlyWhileTheirViewShows)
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
    auto *inside = new TimerLiveActivityView(timer, metrics, kNotch, &island);
    island.show();
    EXPECT_TRUE(inside->timeline()->isRunning());
    island.hide();
    EXPECT_FALSE(inside->timeline()->isRunning());
}

} // namespace
} // namespace test
} // namespace brimlet
