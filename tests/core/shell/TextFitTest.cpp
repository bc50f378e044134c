#include "core/shell/TextFit.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(TextFitTest, ShrinksToFitDownToTheMinimumScale)
{
    const struct {
        double natural;
        double available;
        double size;
    } rows[] = {
        {100, 150, 36}, // fits
        {150, 150, 36}, // fits exactly
        {200, 150, 27}, // three quarters
        {400, 150, 21.6}, // would need 0.375: stops at 0.6
        {100, -5, 21.6},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.natural);
        EXPECT_DOUBLE_EQ(fittedPointSize(36, row.natural, row.available, 0.6), row.size);
    }
}

} // namespace
} // namespace brimlet
