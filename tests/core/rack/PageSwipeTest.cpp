/*
 * Feeds scroll samples into a PageSwipe and checks each outcome: pass the event on, consume it, or
 * step to the next or previous page. A sample carries horizontal and vertical deltas, a precise
 * flag, a natural-scrolling flag, a phase and a time. One PageSwipe keeps state between calls, so
 * the order and timestamps within a test matter.
 */
#include "core/rack/PageSwipe.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;
using Outcome = PageSwipe::Outcome;
using Phase = ScrollSample::Phase;

MonotonicTime at(double seconds)
{
    // Builds a monotonic time point that many seconds after the clock's epoch.
    return MonotonicTime(std::chrono::duration_cast<MonotonicTime::duration>(Seconds(seconds)));
}

ScrollSample precise(double dx, double time, Phase phase = Phase::None)
{
    // A precise, purely horizontal sample without the natural-scrolling flag.
    return {dx, 0, true, false, phase, at(time)};
}

TEST(PageSwipeTest, TakesOnlyClearlyHorizontalMotion)
{
    PageSwipe swipe;
    // Equal horizontal and vertical movement is not clearly horizontal, so it is passed on.
    EXPECT_EQ(swipe.handle({-30, 30, true, false, Phase::None, at(0)}), Outcome::PassOn);
    EXPECT_EQ(swipe.handle({0, -120, false, false, Phase::None, at(1)}), Outcome::PassOn);
    // A negative horizontal delta turns to the next page, and a positive one to the previous page.
    EXPECT_EQ(swipe.handle({-120, 0, false, false, Phase::None, at(2)}), Outcome::NextPage);
    EXPECT_EQ(swipe.handle({120, 0, false, false, Phase::None, at(2.01)}), Outcome::PreviousPage);
    // Natural scrolling turns the same finger movement the same way.
    EXPECT_EQ(swipe.handle({120, 0, false, true, Phase::None, at(3)}), Outcome::NextPage);
}

TEST(PageSwipeTest, EveryWheelNotchStepsAPage)
{
    PageSwipe swipe;
    // Notches 50 ms apart each step a page, so wheel input is not merged into one gesture.
    for (int notch = 0; notch < 3; ++notch) {
        EXPECT_EQ(swipe.handle({-120, 0, false, false, Phase::None, at(notch * 0.05)}),
            Outcome::NextPage);
    }
}

TEST(PageSwipeTest, ATrackpadGestureStepsOnceHoweverFarItGoes)
{
    PageSwipe swipe;
    std::vector<Outcome> outcomes;
    // 200 points in events 16 ms apart, with no phases, as X11 delivers them.
    for (int event = 0; event < 20; ++event) {
        // Without phases, events 16 ms apart form one gesture. It steps once, and every later
        // event is consumed.
        outcomes.push_back(swipe.handle(precise(-10, event * 0.016)));
    }
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Outcome::NextPage), 1);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Outcome::PassOn), 0);

    // A pause, then a second swipe: a new gesture.
    outcomes.clear();
    for (int event = 0; event < 20; ++event) {
        // These samples start at 1 s, well after the first series ended near 0.3 s, so they count
        // as a new gesture.
        outcomes.push_back(swipe.handle(precise(-10, 1 + event * 0.016)));
    }
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Outcome::NextPage), 1);
}

TEST(PageSwipeTest, ReportedPhasesDecideWhereGesturesBegin)
{
    PageSwipe swipe;
    // A Begin phase starts a gesture, and 70 points is enough to step at once.
    EXPECT_EQ(swipe.handle(precise(-70, 0, Phase::Begin)), Outcome::NextPage);
    EXPECT_EQ(swipe.handle(precise(-70, 0.5, Phase::Update)), Outcome::Consumed);
    // Momentum never steps but is still consumed.
    EXPECT_EQ(swipe.handle(precise(-500, 0.6, Phase::Momentum)), Outcome::Consumed);
    // This Begin starts another gesture. Its 10 points do not step, but 10 + 50 = 60 does on the
    // next Update.
    EXPECT_EQ(swipe.handle(precise(-10, 0.7, Phase::Begin)), Outcome::Consumed);
    EXPECT_EQ(swipe.handle(precise(-50, 0.71, Phase::Update)), Outcome::NextPage);
}

} // namespace
} // namespace brimlet
