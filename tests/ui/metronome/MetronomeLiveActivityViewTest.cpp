#include "ui/metronome/MetronomeLiveActivityView.h"

#include "ui/metronome/MetronomeViewRig.h"

#include "support/FakeTextMeasure.h"
#include "support/QtEventLoop.h"
#include "ui/controls/BrimletStyle.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace test {
namespace {

using namespace std::chrono_literals;

class MetronomeLiveActivityViewTest : public MetronomeViewRig
{
};

/// Counts the texts measured through it.
class CountingTextMeasure final : public TextMeasure
{
public:
    double width(std::string_view text, const FontSpec &font) const override
    {
        ++measured;
        return m_measure.width(text, font);
    }

    mutable int measured = 0;

private:
    FakeTextMeasure m_measure;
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

TEST_F(MetronomeLiveActivityViewTest, EachBeatRepaintsOnlyTheDotAndMeasuresNoText)
{
    CountingTextMeasure counting;
    const LiveActivityMetrics countedMetrics(counting);
    const double wing = countedMetrics.metronomeWing();
    // Inside a window, as beside the notch, where the island behind the dot repaints too.
    QWidget window;
    window.resize(600, 100);
    auto *view = new MetronomeLiveActivityView(metronome, countedMetrics, kNotch, &window);
    view->setGeometry(40, 0, int(kNotch.width + 2 * wing), int(kNotch.height));
    window.show();
    metronome.start();
    settle(100);
    const int measuredBeforeBeats = counting.measured;

    PaintRecorder recorder(*view);
    const int glow = int(BrimletStyle::kGlowReach) + 1;
    const QRect dotAndGlow = view->dotRect().toAlignedRect().adjusted(-glow, -glow, glow, glow);
    std::vector<bool> flashes;
    // At 120 bpm: into the downbeat's flash, after it, into the second beat's flash.
    for (const auto step : {0.15s, 0.2s, 0.3s}) {
        scheduler.advance(step);
        view->redraw();
        settle(50);
        flashes.push_back(view->dot().isFlashing);
    }
    EXPECT_EQ(flashes, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(recorder.painted.isEmpty());
    EXPECT_TRUE(recorder.painted.subtracted(dotAndGlow).isEmpty());
    // The wing is as wide on every beat: measured once, not on every redraw and paint.
    EXPECT_EQ(counting.measured, measuredBeforeBeats);
    metronome.stop();
}

} // namespace
} // namespace test
} // namespace brimlet
