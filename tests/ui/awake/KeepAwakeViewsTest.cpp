/*
 * Exercises the keep-awake rack tile and its live activity against a KeepAwakeModel over fakes. It
 * covers which keys and texts each size shows, how a timed hold is lengthened by wheel or keys and
 * then stopped, and how a hold with no end and the screen-on setting read. It also covers how the
 * agents key writes its setting and that each view's timeline runs only while shown. Holds are
 * driven by clicking keys, scrolling the catcher or calling the model, and time moves only through
 * the manual scheduler followed by a redraw.
 */
#include "ui/awake/KeepAwakeWidget.h"

#include "core/awake/KeepAwakeModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/QtTextMeasure.h"
#include "support/FakeHapticFeedback.h"
#include "support/FakePowerAsserting.h"
#include "support/ManualScheduler.h"
#include "ui/awake/KeepAwakeLiveActivityView.h"
#include "ui/shell/BrimletLabel.h"
#include "ui/shell/BrimletStyle.h"
#include "ui/shell/FittedText.h"
#include "ui/shell/KeyButton.h"
#include "ui/shell/KeyRow.h"
#include "ui/shell/PlainButton.h"
#include "ui/shell/ScrollWheelCatcher.h"
#include "ui/shell/Symbols.h"
#include "ui/shell/ViewTimeline.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Notch size the live activity is built for and laid out around.
constexpr Size kNotch{185, 32};

// Flattens a key row into its labels, with a trailing * on the primary key, so a whole row
// compares in one assertion.
std::vector<std::string> keyLabels(const KeyRow &row)
{
    std::vector<std::string> labels;
    for (const KeyButton *key : row.buttons()) {
        labels.push_back(key->text().toStdString() + (key->isPrimary() ? "*" : ""));
    }
    return labels;
}

// Sends one 120-unit vertical wheel event per notch, upward for positive counts and downward for
// negative; for -2 it sends two events of -120, and for zero it sends none.
void scroll(QWidget &target, int notches)
{
    const int sign = notches < 0 ? -1 : 1;
    for (int notch = 0; notch < notches * sign; ++notch) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120 * sign),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&target, &wheel);
    }
}

class KeepAwakeViewsTest : public ::testing::Test
{
protected:
    // Registers the default settings and returns the same store, so keepAwake is constructed over
    // defaults; because it runs in keepAwake's initialiser, settings must be declared above
    // keepAwake.
    static MemorySettingsStore &registered(MemorySettingsStore &settings)
    {
        SettingsKeys::registerDefaults(settings);
        return settings;
    }

    FakeClock clock;
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    FakePowerAsserting power;
    FakeHapticFeedback haptic;
    KeepAwakeModel keepAwake{registered(settings), power, clock, scheduler};
    QtTextMeasure measure;
    LiveActivityMetrics metrics{measure};
    const QString infinity = Symbols::glyph("infinity");
};

TEST_F(KeepAwakeViewsTest, EachSizePlacesItsTitleAndPresetKeys)
{
    const struct {
        WidgetSize size;
        int width;
        const char *title;
        std::vector<std::string> keys;
    } rows[] = {
        {WidgetSize::Small, 150, "AWAKE", {"1H", "2H", ""}},
        {WidgetSize::Wide, 230, "KEEP AWAKE", {"30M", "1H", "2H", ""}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.title);
        KeepAwakeWidget view(keepAwake, haptic, row.size);
        // Height 112 is given at both sizes; only the width differs, 150 small and 230 wide.
        view.resize(row.width, 112);
        view.show();
        EXPECT_EQ(view.width(), row.width);
        EXPECT_EQ(view.title()->text(), QString::fromLatin1(row.title));
        EXPECT_EQ(view.agentsKey()->text(), QStringLiteral("Agents"));
        EXPECT_EQ(view.status()->text(), QStringLiteral("OFF"));
        EXPECT_EQ(view.status()->color(), BrimletStyle::textSecondary());
        EXPECT_FALSE(view.catcher()->isVisible());
        // Agents are allowed by default: the tile says it waits for them.
        EXPECT_EQ(view.detail()->text(), QStringLiteral("WAITS FOR AGENTS"));
        // The blank last label stands for the infinity key and is replaced by the fixture's glyph,
        // marked primary.
        auto expected = row.keys;
        expected.back() = infinity.toStdString() + "*";
        EXPECT_EQ(keyLabels(*view.keys()), expected);
        for (const KeyButton *key : view.keys()->buttons()) {
            // Maps each key's origin into tile coordinates, so a key that spills past the tile
            // fails even though it sits inside the key row.
            const QRect inTile(key->mapTo(&view, QPoint()), key->size());
            EXPECT_TRUE(view.rect().contains(inTile)) << key->text().toStdString();
        }
        // The infinity key draws a glyph the symbol font has, not a missing-glyph box.
        EXPECT_TRUE(QFontMetricsF(Symbols::font(12)).inFont(infinity.at(0)));
    }
}

TEST_F(KeepAwakeViewsTest, PresetStartsAHoldWhoseEndScrollsAndStops)
{
    KeepAwakeWidget view(keepAwake, haptic, WidgetSize::Wide);
    view.resize(230, 112);
    view.show();
    // Index 1 of the wide row is 1H, the second of 30M, 1H, 2H and infinity.
    view.keys()->buttons()[1]->click(); // 1H
    ASSERT_EQ(keepAwake.remaining(), Seconds(3600));
    EXPECT_EQ(view.status()->text(), QStringLiteral("1:00:00"));
    EXPECT_EQ(view.status()->color(), BrimletStyle::textPrimary());
    EXPECT_TRUE(view.detail()->text().startsWith(QStringLiteral("UNTIL ")));
    EXPECT_TRUE(view.catcher()->isVisible());
    // During a timed hold the row becomes minus, plus and a primary Stop.
    EXPECT_EQ(keyLabels(*view.keys()), (std::vector<std::string>{"\u2212", "+", "Stop*"}));
    EXPECT_EQ(view.keys()->buttons()[0]->toolTip(), QStringLiteral("15 minutes less"));

    // Two notches add 900 s each: 3600 becomes 5400, with one haptic alignment per step.
    scroll(*view.catcher(), 2);
    EXPECT_EQ(keepAwake.remaining(), Seconds(5400));
    EXPECT_EQ(haptic.alignments, 2);
    view.keys()->buttons()[0]->click(); // −
    // The minus key takes one 900 s step off: 5400 becomes 4500.
    EXPECT_EQ(keepAwake.remaining(), Seconds(4500));

    scheduler.advance(60s);
    // The view is redrawn by hand after time moves; 4500 − 60 = 4440 s reads 1:14:00.
    view.redraw();
    EXPECT_EQ(view.status()->text(), QStringLiteral("1:14:00"));

    view.keys()->buttons().back()->click(); // Stop
    EXPECT_FALSE(keepAwake.isOn());
    EXPECT_EQ(view.status()->text(), QStringLiteral("OFF"));
    // Stopping brings back the four preset keys of the wide size.
    EXPECT_EQ(view.keys()->buttons().size(), 4u);
}

TEST_F(KeepAwakeViewsTest, UntilStoppedShowsInfinityAndScreenOn)
{
    // Turning the display setting on before the hold adds SCREEN ON to the detail line.
    settings.set(SettingsKeys::keepAwakeDisplay, true);
    KeepAwakeWidget view(keepAwake, haptic, WidgetSize::Small);
    view.resize(150, 112);
    view.show();
    // The last key of the small row is the infinity key, which starts a hold with no end.
    view.keys()->buttons().back()->click(); // until stopped
    EXPECT_EQ(view.status()->text(), infinity);
    EXPECT_FALSE(view.catcher()->isVisible());
    EXPECT_EQ(view.detail()->text(), QStringLiteral("UNTIL STOPPED \u00B7 SCREEN ON"));
    EXPECT_EQ(keyLabels(*view.keys()), (std::vector<std::string>{"Stop*"}));

    // Scrolling over a hold until stopped changes nothing.
    scroll(*view.catcher(), 1);
    EXPECT_EQ(haptic.alignments, 0);
}

TEST_F(KeepAwakeViewsTest, AgentsKeyWritesTheSettingAndShowsIt)
{
    KeepAwakeWidget view(keepAwake, haptic, WidgetSize::Wide);
    view.show();
    // Lime is the accent in force here, and the agents key wears it while keeping awake for agents
    // is allowed, which is the default.
    EXPECT_EQ(view.agentsKey()->color(), BrimletStyle::accentColor(Accent::Lime));
    view.agentsKey()->click();
    // One click turns the setting off in the store itself, not only in the view.
    EXPECT_EQ(settings.boolValue(SettingsKeys::keepAwakeWhileClaude), false);
    EXPECT_EQ(view.agentsKey()->color(), BrimletStyle::textSecondary());
    EXPECT_EQ(view.detail()->text(), QStringLiteral("SLEEPS AS USUAL"));
    EXPECT_EQ(view.agentsKey()->toolTip(), QStringLiteral("Stay awake while an agent is working"));

    // The second click turns it back on, so the model's agent-working flag then keeps the machine
    // awake without a timed hold.
    view.agentsKey()->click();
    keepAwake.setClaudeIsWorking(true);
    EXPECT_EQ(view.status()->text(), QStringLiteral("ON"));
    EXPECT_EQ(view.status()->color(), BrimletStyle::accentColor(Accent::Lime));
    EXPECT_EQ(view.detail()->text(), QStringLiteral("AN AGENT IS WORKING"));
}

TEST_F(KeepAwakeViewsTest, LiveActivityHasEqualWingsAroundTheNotch)
{
    const double wing = metrics.keepAwakeWing();
    keepAwake.start(Seconds(5400));
    KeepAwakeLiveActivityView view(keepAwake, metrics, kNotch);
    // Width is the notch plus a wing on each side.
    view.resize(int(kNotch.width + 2 * wing), int(kNotch.height));
    view.show();
    EXPECT_EQ(view.icon()->text(), Symbols::glyph("cup.and.saucer.fill"));
    EXPECT_TRUE(QFontMetricsF(Symbols::font(11)).inFont(view.icon()->text().at(0)));
    EXPECT_EQ(view.text()->text(), QStringLiteral("1:30"));
    EXPECT_EQ(view.icon()->width(), view.text()->width());
    EXPECT_LE(view.icon()->geometry().right(), wing);
    EXPECT_GE(view.text()->geometry().left(), wing + kNotch.width);

    // Leaves 59 s of the 5400; after the redraw the text reads 1M.
    scheduler.advance(5400s - 59s);
    view.redraw();
    EXPECT_EQ(view.text()->text(), QStringLiteral("1M"));

    // Replacing the timed hold with one that has no end updates the text with no redraw call.
    keepAwake.start(std::nullopt);
    EXPECT_EQ(view.text()->text(), infinity);
}

TEST_F(KeepAwakeViewsTest, TimelinesRunOnlyWhileTheirViewShows)
{
    KeepAwakeWidget widget(keepAwake, haptic, WidgetSize::Small);
    KeepAwakeLiveActivityView activity(keepAwake, metrics, kNotch);
    // Neither timeline runs before show, so building a view alone starts no ticks.
    EXPECT_FALSE(widget.timeline()->isRunning());
    EXPECT_FALSE(activity.timeline()->isRunning());
    widget.show();
    activity.show();
    EXPECT_TRUE(widget.timeline()->isRunning());
    EXPECT_TRUE(activity.timeline()->isRunning());
    widget.hide();
    activity.hide();
    EXPECT_FALSE(widget.timeline()->isRunning());
    EXPECT_FALSE(activity.timeline()->isRunning());
}

} // namespace
} // namespace brimlet
