#include "ui/metronome/MetronomeLiveActivityView.h"

#include "ui/metronome/MetronomeViewRig.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace test {
namespace {

using namespace std::chrono_literals;

class MetronomeLiveActivityViewTest : public MetronomeViewRig
{
};

TEST_F(MetronomeLiveActivityViewTest, LiveActivityFlashesItsDotOnEachHeardBeat)
{
    const double wing = metrics.metronomeWing();
    MetronomeLiveActivityView view(metronome, metrics, kNotch);
    view.resize(int(kNotch.width + 2 * wing), int(kNotch.height));
    view.show();
    EXPECT_FALSE(view.timeline()->isRunning());
    EXPECT_EQ(view.dot(), (BeatDotFace{false, 0.2}));

    metronome.setBpm(300);
    metronome.start();
    EXPECT_TRUE(view.timeline()->isRunning());
    EXPECT_EQ(view.tempo()->text(), QStringLiteral("300"));
    // A three-digit tempo fits the right wing.
    EXPECT_LE(view.tempo()->sizeHint().width(), view.tempo()->width());
    EXPECT_GE(view.tempo()->geometry().left(), wing + kNotch.width);
    EXPECT_LE(view.dotRect().right(), wing);

    scheduler.advance(0.15s); // 0.05 s into the downbeat
    view.redraw();
    EXPECT_EQ(view.dot(), (BeatDotFace{true, 1.0}));
    scheduler.advance(0.1s); // 0.15 s in: the flash is over
    view.redraw();
    EXPECT_EQ(view.dot(), (BeatDotFace{false, 0.2}));
    scheduler.advance(0.1s); // 0.05 s into the second beat
    view.redraw();
    EXPECT_EQ(view.dot(), (BeatDotFace{true, 0.75}));

    view.hide();
    EXPECT_FALSE(view.timeline()->isRunning());
    view.show();
    EXPECT_TRUE(view.timeline()->isRunning());
    metronome.stop();
    EXPECT_FALSE(view.timeline()->isRunning());
}

} // namespace
} // namespace test
} // namespace brimlet
