/*
 * Tests the metronome's tile and notch views against a real MetronomeModel that runs on a fake
 * clock, a manual scheduler and a fake player, so time moves only when a test advances the
 * scheduler. The fixture registers the settings defaults before the model is built from them. Each
 * test builds a view, shows it, then drives it through clicks, wheel events or calls on the model.
 * It then checks key labels, the lit pad, whether the view's timeline runs, and the haptic count.
 * Two helpers turn a key row into comparable strings and find the lit pad.
 */
#include "ui/metronome/MetronomeWidget.h"

#include "core/metronome/MetronomeModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/QtTextMeasure.h"
#include "support/FakeHapticFeedback.h"
#include "support/FakeMetronomePlayer.h"
#include "support/FakeSleepNotifier.h"
#include "support/ManualScheduler.h"
#include "ui/metronome/MetronomeLiveActivityView.h"
#include "ui/metronome/PadRow.h"
#include "ui/shell/BrimletLabel.h"
#include "ui/shell/FittedText.h"
#include "ui/shell/KeyButton.h"
#include "ui/shell/KeyRow.h"
#include "ui/shell/PlainButton.h"
#include "ui/shell/ScrollWheelCatcher.h"
#include "ui/shell/ViewTimeline.h"

#include <QApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// The notch that the live activity view straddles: the view is this wide plus one wing on each
// side.
constexpr Size kNotch{185, 32};

// Gives each key's text in button order, with a trailing "*" on the primary key, so a row whose
// only key is a primary Start compares equal to {"Start*"}.
std::vector<std::string> keyLabels(const KeyRow &row)
{
    std::vector<std::string> labels;
    for (const KeyButton *key : row.buttons()) {
        labels.push_back(key->text().toStdString() + (key->isPrimary() ? "*" : ""));
    }
    return labels;
}

// Returns the index of the first lit pad, or nullopt when no pad is lit, so EXPECT_FALSE on the
// result means every pad is dark; a second lit pad after the first is not seen.
std::optional<std::size_t> litPad(const PadRow &row)
{
    for (std::size_t index = 0; index < row.pads().size(); ++index) {
        if (row.pads()[index].isLit) {
            return index;
        }
    }
    return std::nullopt;
}

class MetronomeViewsTest : public ::testing::Test
{
protected:
    // Registers the defaults and hands the same store back so the model's initializer can use it;
    // settings is declared before metronome, so it is built by the time this runs.
    static MemorySettingsStore &registered(MemorySettingsStore &settings)
    {
        SettingsKeys::registerDefaults(settings);
        return settings;
    }

    // Puts the fake player at sample 0 and makes it follow the fake clock before any test starts
    // the metronome.
    MetronomeViewsTest()
    {
        player.setCurrentSample(0);
        player.followClock();
    }

    // Declared before the scheduler, player and model that take it, because members are built in
    // declaration order.
    FakeClock clock;
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    FakeMetronomePlayer player{clock};
    FakeSleepNotifier sleep;
    FakeHapticFeedback haptic;
    MetronomeModel metronome{registered(settings), player, scheduler, clock, sleep};
    QtTextMeasure measure;
    LiveActivityMetrics metrics{measure};
};

TEST_F(MetronomeViewsTest, EachSizePlacesItsPadsKeysAndLabels)
{
    const struct {
        WidgetSize size;
        std::vector<std::string> keys;
        bool label;
        bool numbered;
    } rows[] = {
        {WidgetSize::Small, {"Start*"}, false, false},
        {WidgetSize::Wide, {"Tap", "\u2212", "+", "Start*"}, true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        MetronomeWidget view(metronome, haptic, row.size);
        // The tile's width for this size comes from the widget table, and the view is expected to
        // keep exactly that width once shown.
        const int width = int(widget_id::width(WidgetID::Metronome, row.size));
        view.resize(width, 112);
        view.show();
        EXPECT_EQ(view.width(), width);
        EXPECT_EQ(view.signatureKey()->text(), QStringLiteral("4/4"));
        EXPECT_EQ(view.tempo()->text(), QStringLiteral("120"));
        EXPECT_EQ(view.label()->isVisible(), row.label);
        EXPECT_EQ(keyLabels(*view.keys()), row.keys);
        ASSERT_EQ(view.pads()->pads().size(), 4u);
        EXPECT_EQ(!view.pads()->pads()[0].number.empty(), row.numbered);
        EXPECT_FALSE(litPad(*view.pads()));
        // Maps each part's origin into the tile's coordinates so its whole rectangle can be
        // checked against the tile's own rect; the last key is Start.
        for (QWidget *part : std::vector<QWidget *>{
                 view.signatureKey(), view.tempo(), view.pads(), view.keys()->buttons().back()}) {
            const QRect inTile(part->mapTo(&view, QPoint()), part->size());
            EXPECT_TRUE(view.rect().contains(inTile)) << part->metaObject()->className();
        }
    }
}

TEST_F(MetronomeViewsTest, PadsLightInStepWithTheHeardBeats)
{
    MetronomeWidget view(metronome, haptic, WidgetSize::Wide);
    view.resize(230, 112);
    view.show();
    view.keys()->buttons().back()->click(); // Start
    ASSERT_TRUE(metronome.isRunning());
    EXPECT_EQ(keyLabels(*view.keys()).back(), "Stop*");
    EXPECT_TRUE(view.timeline()->isRunning());

    // Beat 0 is heard 0.1 s after the start, then one beat every half second at 120.
    std::vector<std::optional<std::size_t>> lit;
    for (int beat = 0; beat < 5; ++beat) {
        // With beat 0 heard at 0.1 s, the first advance lands 0.1 s into beat 0, and each 0.5 s
        // after lands 0.1 s into the next beat, so five samples in 4/4 read pads 0, 1, 2, 3 and
        // then wrap to 0.
        scheduler.advance(beat == 0 ? 0.2s : 0.5s);
        view.redraw();
        lit.push_back(litPad(*view.pads()));
    }
    EXPECT_EQ(lit, (std::vector<std::optional<std::size_t>>{0, 1, 2, 3, 0}));

    view.signatureKey()->click(); // 4/4 to 5/4
    EXPECT_EQ(view.signatureKey()->text(), QStringLiteral("5/4"));
    EXPECT_EQ(view.pads()->pads().size(), 5u);

    // Stopping must both darken every pad and stop the timeline, not just stop the model.
    view.keys()->buttons().back()->click(); // Stop
    EXPECT_FALSE(metronome.isRunning());
    EXPECT_FALSE(litPad(*view.pads()));
    EXPECT_FALSE(view.timeline()->isRunning());
}

TEST_F(MetronomeViewsTest, ScrollAndKeysChangeTheTempoWithinItsBounds)
{
    MetronomeWidget view(metronome, haptic, WidgetSize::Wide);
    view.show();
    // Two notches below the upper bound of 300, so the third notch meets the bound.
    metronome.setBpm(298);
    for (int notch = 0; notch < 3; ++notch) {
        // An angle delta of 120 on the y axis is one notch of a standard wheel turned away from
        // the user; three are sent, one at a time, to the catcher.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.catcher(), &wheel);
    }
    EXPECT_EQ(view.tempo()->text(), QStringLiteral("300"));
    // Only real changes count: 298 to 299 and 299 to 300 give two, and the third notch at the
    // bound adds none.
    EXPECT_EQ(haptic.alignments, 2);
    view.keys()->buttons()[2]->click(); // + at 300
    EXPECT_EQ(haptic.alignments, 2);
    view.keys()->buttons()[1]->click(); // −
    EXPECT_EQ(view.tempo()->text(), QStringLiteral("299"));
    // The minus key moves 300 to 299, a real change, so the count goes from 2 to 3.
    EXPECT_EQ(haptic.alignments, 3);
}

TEST_F(MetronomeViewsTest, LiveActivityFlashesItsDotOnEachHeardBeat)
{
    const double wing = metrics.metronomeWing();
    MetronomeLiveActivityView view(metronome, metrics, kNotch);
    view.resize(int(kNotch.width + 2 * wing), int(kNotch.height));
    view.show();
    EXPECT_FALSE(view.timeline()->isRunning());
    // At rest the dot is unlit, with its second field at 0.2.
    EXPECT_EQ(view.dot(), (BeatDotFace{false, 0.2}));

    // At 300 bpm the beats are 0.2 s apart, so with beat 0 heard at 0.1 s the second beat is heard
    // at 0.3 s.
    metronome.setBpm(300);
    metronome.start();
    EXPECT_TRUE(view.timeline()->isRunning());
    EXPECT_EQ(view.tempo()->text(), QStringLiteral("300"));
    // A three-digit tempo fits the right wing.
    EXPECT_LE(view.tempo()->sizeHint().width(), view.tempo()->width());
    // The tempo sits wholly in the right wing and the dot wholly in the left, so neither overlaps
    // the notch.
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
    // The second beat flashes with 0.75 where the downbeat flashed with 1.0.
    EXPECT_EQ(view.dot(), (BeatDotFace{true, 0.75}));

    // Hiding the view stops its timeline and showing it again restarts it; stopping the model
    // stops the timeline even while the view is shown.
    view.hide();
    EXPECT_FALSE(view.timeline()->isRunning());
    view.show();
    EXPECT_TRUE(view.timeline()->isRunning());
    metronome.stop();
    EXPECT_FALSE(view.timeline()->isRunning());
}

} // namespace
} // namespace brimlet
