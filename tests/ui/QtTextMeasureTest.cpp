#include "platform/QtTextMeasure.h"

#include <QFontInfo>

#include <limits>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(QtTextMeasureTest, MeasuresTheIslandsMonospacedFont)
{
    const QtTextMeasure measure;
    const FontSpec activity{{}, 12, FontWeight::Semibold, true};
    EXPECT_TRUE(QFontInfo(QtTextMeasure::font(activity)).fixedPitch());
    const double zero = measure.width("0", activity);
    EXPECT_GT(zero, 5);
    EXPECT_NEAR(measure.width("00:00", activity), 5 * zero, 0.01);
    EXPECT_EQ(measure.width("", activity), 0);
    // Larger text is wider; bad sizes fall back instead of failing.
    EXPECT_GT(measure.width("0", {{}, 24, FontWeight::Semibold, true}), zero);
    EXPECT_GT(measure.width(
                  "0", {{}, std::numeric_limits<double>::quiet_NaN(), FontWeight::Regular, true}),
        0);
}

} // namespace
} // namespace brimlet
