/*
 * Checks the keep-awake live activity over the shared rig: icon and countdown sit in equal wings
 * either side of the notch, the countdown drops to a minute count near its end, and a hold with no
 * end shows the infinity glyph.
 */
#include "ui/awake/KeepAwakeLiveActivityView.h"

#include "ui/awake/KeepAwakeViewRig.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace test {
namespace {

using namespace std::chrono_literals;

class KeepAwakeLiveActivityViewTest : public KeepAwakeViewRig
{
};

TEST_F(KeepAwakeLiveActivityViewTest, LiveActivityHasEqualWingsAroundTheNotch)
{
    const double wing = metrics.keepAwakeWing();
    keepAwake.start(Seconds(5400));
    KeepAwakeLiveActivityView view(keepAwake, metrics, kNotch);
    // Width is the notch plus one wing per side, so each wing can be checked against a notch edge.
    view.resize(int(kNotch.width + 2 * wing), int(kNotch.height));
    view.show();
    EXPECT_EQ(view.icon()->text(), Symbols::glyph("cup.and.saucer.fill"));
    EXPECT_TRUE(QFontMetricsF(Symbols::font(11)).inFont(view.icon()->text().at(0)));
    EXPECT_EQ(view.text()->text(), QStringLiteral("1:30"));
    EXPECT_EQ(view.icon()->width(), view.text()->width());
    EXPECT_LE(view.icon()->geometry().right(), wing);
    EXPECT_GE(view.text()->geometry().left(), wing + kNotch.width);

    // Leaves 59 of the 5400 seconds, which the view shows as 1M.
    scheduler.advance(5400s - 59s);
    view.redraw();
    EXPECT_EQ(view.text()->text(), QStringLiteral("1M"));

    keepAwake.start(std::nullopt);
    EXPECT_EQ(view.text()->text(), infinity);
}

} // namespace
} // namespace test
} // namespace brimlet
