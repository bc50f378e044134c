#include "core/shell/ActivityWings.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(ActivityWingsTest, KeepsTheNotchClearAndInsetsEachWing)
{
    const struct {
        double view;
        double notch;
        double wing;
        ActivityWings wings;
    } rows[] = {
        // A view exactly as wide as the island.
        {185 + 2 * 57, 185, 57, {{12, 41}, {57 + 185 + 4, 41}}},
        // The same island centred in a wider view.
        {185 + 2 * 57 + 100, 185, 57, {{62, 41}, {50 + 57 + 185 + 4, 41}}},
        // A wing too narrow for its insets has no room left, never a negative one.
        {200, 180, 10, {{12, 0}, {194, 0}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.wing);
        EXPECT_EQ(ActivityWings::place(row.view, row.notch, row.wing), row.wings);
    }
}

} // namespace
} // namespace brimlet
