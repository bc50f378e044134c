#include "core/shell/Accent.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(AccentTest, RoundTripsRawValuesAndRejectsAnythingInexact)
{
    for (const Accent value : accent::allCases) {
        EXPECT_EQ(accent::fromRawValue(accent::rawValue(value)), value);
    }
    EXPECT_EQ(accent::displayName(Accent::Amber), "Amber");
    for (const char *text : {"Lime", "LIME", " lime", "", "green"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(accent::fromRawValue(text), std::nullopt);
    }
}

} // namespace
} // namespace brimlet
