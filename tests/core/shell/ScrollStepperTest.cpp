/*
 * Feeds a ScrollStepper sequences of deltas and checks, after each one, the whole steps it returns
 * and the remainder it keeps.
 */
#include "core/shell/ScrollStepper.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace brimlet {
namespace {

// One delta fed in with its precise flag, and the steps and accumulated remainder expected right
// after it.
struct Event {
    double delta;
    bool isPrecise;
    int steps;
    double remainder;
};

TEST(ScrollStepperTest, TurnsSequencesOfDeltasIntoSteps)
{
    const struct {
        std::string name;
        // The precise rows imply 60 per step. 25, 25, 25 collect to 75, which gives one step and
        // leaves 15. A remainder of 10 plus -20 and -55 reaches -65, which gives -1 step and
        // leaves -5. Wheel events count one step by sign and leave the remainder alone.
        std::vector<Event> events;
    } rows[] = {
        {"precise deltas collect", {{25, true, 0, 25}, {25, true, 0, 50}, {25, true, 1, 15}}},
        {"remainder keeps its sign",
            {{130, true, 2, 10}, {-20, true, 0, -10}, {-55, true, -1, -5}}},
        {"wheel events are one step each",
            {{0.1, false, 1, 0}, {-0.1, false, -1, 0}, {0, false, 0, 0}}},
        {"wheel events leave the remainder",
            {{50, true, 0, 50}, {-3, false, -1, 50}, {10, true, 1, 0}}},
        {"non-finite deltas are ignored",
            {{30, true, 0, 30}, {std::numeric_limits<double>::quiet_NaN(), true, 0, 30},
                {std::numeric_limits<double>::infinity(), false, 0, 30}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Made fresh in each row so no remainder carries from one sequence into the next.
        ScrollStepper stepper;
        for (const auto &event : row.events) {
            EXPECT_EQ(stepper.steps(event.delta, event.isPrecise), event.steps);
            EXPECT_DOUBLE_EQ(stepper.accumulated(), event.remainder);
        }
    }
}

} // namespace
} // namespace brimlet
