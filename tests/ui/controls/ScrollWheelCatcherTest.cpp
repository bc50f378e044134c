/*
 * Checks that a scroll-wheel catcher turns wheel and trackpad scrolling into whole steps and keeps
 * every wheel event away from its parent. A counter filter on the parent counts the wheel events
 * that would reach it, and the catcher's step callback records each step count in order.
 */
#include "ui/controls/ScrollWheelCatcher.h"

#include <QApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace brimlet {
namespace {

TEST(ScrollWheelCatcherTest, TurnsWheelAndTrackpadScrollingIntoStepsAndSwallowsIt)
{
    QWidget behind;
    int behindWheels = 0;
    // Returns false so it only counts and leaves each event to go on as usual.
    struct Counter : QObject {
        int *count;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Wheel) {
                ++*count;
            }
            return false;
        }
    } counter;
    counter.count = &behindWheels;
    behind.installEventFilter(&counter);
    // The catcher is a child of the parent, so any wheel event it did not accept would travel on
    // to the parent and show up in the count.
    auto *catcher = new ScrollWheelCatcher(&behind);
    std::vector<int> steps;
    catcher->setOnSteps([&](int count) { steps.push_back(count); });

    const struct {
        const char *name;
        QPoint pixels;
        QPoint angle;
        Qt::ScrollPhase phase;
        bool inverted;
    } rows[] = {
        {"a wheel notch up", {}, {0, 120}, Qt::NoScrollPhase, false},
        {"a wheel notch down", {}, {0, -120}, Qt::NoScrollPhase, false},
        {"trackpad, not yet a step", {0, 40}, {0, 40}, Qt::ScrollUpdate, false},
        {"trackpad, completing a step", {0, 30}, {0, 30}, Qt::ScrollUpdate, false},
        {"momentum after a flick", {0, 500}, {0, 500}, Qt::ScrollMomentum, false},
        {"natural scrolling, same finger movement", {}, {0, -120}, Qt::NoScrollPhase, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), row.pixels, row.angle, Qt::NoButton,
            Qt::NoModifier, row.phase, row.inverted);
        QApplication::sendEvent(catcher, &event);
        EXPECT_TRUE(event.isAccepted());
    }
    EXPECT_EQ(steps, (std::vector<int>{1, -1, 1, 1}));
    // Every event was accepted, so none reached the parent.
    EXPECT_EQ(behindWheels, 0);
}

} // namespace
} // namespace brimlet
