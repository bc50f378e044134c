/*
 * Checks the keep-awake rack tile over the shared view rig. It covers the title, status, detail
 * and keys each size shows, adjusting and stopping a timed hold, and the end-time format under the
 * C locale. It also covers holds with no end and the screen kept on, the agents key, and that the
 * timelines run only while their views show. Keys are clicked and the catcher scrolled as a user
 * would, and time moves through the rig's fake clock and manual scheduler.
 */
#include "ui/awake/KeepAwakeWidget.h"

#include "ui/awake/KeepAwakeViewRig.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace brimlet {
namespace test {
namespace {

using namespace std::chrono_literals;

class KeepAwakeWidgetTest : public KeepAwakeViewRig
{
};

TEST_F(KeepAwakeWidgetTest, EachSizePlacesItsTitleAndPresetKeys)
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
        auto expected = row.keys;
        // Replaces the blank label with the infinity glyph, marked * as the primary key.
        expected.back() = infinity.toStdString() + "*";
        EXPECT_EQ(keyLabels(*view.keys()), expected);
        for (const KeyButton *key : view.keys()->buttons()) {
            const QRect inTile(key->mapTo(&view, QPoint()), key->size());
            // The key's label is streamed into the failure message to name the key that spills
            // out.
            EXPECT_TRUE(view.rect().contains(inTile)) << key->text().toStdString();
        }
        // The infinity key draws a glyph the symbol font has, not a missing-glyph box.
        EXPECT_TRUE(QFontMetricsF(Symbols::font(12)).inFont(infinity.at(0)));
    }
}

TEST_F(KeepAwakeWidgetTest, PresetStartsAHoldWhoseEndScrollsAndStops)
{
    KeepAwakeWidget view(keepAwake, haptic, WidgetSize::Wide);
    view.resize(230, 112);
    view.show();
    // The second wide key, 1H, starts a 3600 s hold.
    view.keys()->buttons()[1]->click(); // 1H
    ASSERT_EQ(keepAwake.remaining(), Seconds(3600));
    EXPECT_EQ(view.status()->text(), QStringLiteral("1:00:00"));
    EXPECT_EQ(view.status()->color(), BrimletStyle::textPrimary());
    EXPECT_TRUE(view.detail()->text().startsWith(QStringLiteral("UNTIL ")));
    EXPECT_TRUE(view.catcher()->isVisible());
    EXPECT_EQ(keyLabels(*view.keys()), (std::vector<std::string>{"\u2212", "+", "Stop*"}));
    // Each step is a quarter hour, which the minus key's tooltip names.
    EXPECT_EQ(view.keys()->buttons()[0]->toolTip(), QStringLiteral("15 minutes less"));

    // Two upward notches: 3600 + 2 × 900 = 5400 s.
    scroll(*view.catcher(), 2);
    EXPECT_EQ(keepAwake.remaining(), Seconds(5400));
    EXPECT_EQ(haptic.alignments, 2);
    view.keys()->buttons()[0]->click(); // −
    // 5400 − 900 = 4500 s.
    EXPECT_EQ(keepAwake.remaining(), Seconds(4500));

    scheduler.advance(60s);
    view.redraw();
    // After 60 s, 4440 s remain, which reads 1 h 14 min 0 s.
    EXPECT_EQ(view.status()->text(), QStringLiteral("1:14:00"));

    view.keys()->buttons().back()->click(); // Stop
    EXPECT_FALSE(keepAwake.isOn());
    EXPECT_EQ(view.status()->text(), QStringLiteral("OFF"));
    // Back to four keys: 30M, 1H, 2H and infinity.
    EXPECT_EQ(view.keys()->buttons().size(), 4u);
}

TEST_F(KeepAwakeWidgetTest, TheEndTimeHasNoSecondsInTheCLocale)
{
    // The C locale's short time form carries seconds; an end time never needs them.
    const QLocale before;
    // Views built after this format times in the C locale until the default is restored below.
    QLocale::setDefault(QLocale::c());
    KeepAwakeWidget view(keepAwake, haptic, WidgetSize::Wide);
    view.resize(230, 112);
    view.show();
    // Moving 37 s off the minute gives the end time nonzero seconds, so a format that kept seconds
    // would not match HH:mm.
    clock.advance(37s);
    view.keys()->buttons()[1]->click(); // 1H
    // The expected end is now plus the hour, in milliseconds since the epoch for QDateTime, which
    // formats it in local time.
    const auto end = std::chrono::duration_cast<std::chrono::milliseconds>(
        (clock.now() + 1h).time_since_epoch());
    const QString time =
        QDateTime::fromMSecsSinceEpoch(end.count()).toString(QStringLiteral("HH:mm"));
    EXPECT_EQ(view.detail()->text(), QStringLiteral("UNTIL ") + time);
    // Restores the default locale for later tests; EXPECT failures above do not return early, so
    // this line is still reached.
    QLocale::setDefault(before);
}

TEST_F(KeepAwakeWidgetTest, UntilStoppedShowsInfinityAndScreenOn)
{
    settings.set(SettingsKeys::keepAwakeDisplay, true);
    KeepAwakeWidget view(keepAwake, haptic, WidgetSize::Small);
    view.resize(150, 112);
    view.show();
    // In the small row the last key starts a hold with no end.
    view.keys()->buttons().back()->click(); // until stopped
    EXPECT_EQ(view.status()->text(), infinity);
    // A hold with no end hides the catcher, since there is no end to scroll.
    EXPECT_FALSE(view.catcher()->isVisible());
    EXPECT_EQ(view.detail()->text(), QStringLiteral("UNTIL STOPPED \u00B7 SCREEN ON"));
    // Stop is the only key left, marked primary.
    EXPECT_EQ(keyLabels(*view.keys()), (std::vector<std::string>{"Stop*"}));

    // Scrolling over a hold until stopped changes nothing.
    scroll(*view.catcher(), 1);
    EXPECT_EQ(haptic.alignments, 0);
}

TEST_F(KeepAwakeWidgetTest, AgentsKeyWritesTheSettingAndShowsIt)
{
    KeepAwakeWidget view(keepAwake, haptic, WidgetSize::Wide);
    view.show();
    EXPECT_EQ(view.agentsKey()->color(), BrimletStyle::accentColor(Accent::Lime));
    view.agentsKey()->click();
    EXPECT_EQ(settings.boolValue(SettingsKeys::keepAwakeWhileClaude), false);
    EXPECT_EQ(view.agentsKey()->color(), BrimletStyle::textSecondary());
    EXPECT_EQ(view.detail()->text(), QStringLiteral("SLEEPS AS USUAL"));
    EXPECT_EQ(view.agentsKey()->toolTip(), QStringLiteral("Stay awake while an agent is working"));

    view.agentsKey()->click();
    // With the setting back on, an agent at work turns the tile ON without any hold.
    keepAwake.setClaudeIsWorking(true);
    EXPECT_EQ(view.status()->text(), QStringLiteral("ON"));
    EXPECT_EQ(view.status()->color(), BrimletStyle::accentColor(Accent::Lime));
    EXPECT_EQ(view.detail()->text(), QStringLiteral("AN AGENT IS WORKING"));
}

TEST_F(KeepAwakeWidgetTest, TimelinesRunOnlyWhileTheirViewShows)
{
    KeepAwakeWidget widget(keepAwake, haptic, WidgetSize::Small);
    // The live activity is checked alongside the tile, shown and hidden at the same moments.
    KeepAwakeLiveActivityView activity(keepAwake, metrics, kNotch);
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
} // namespace test
} // namespace brimlet
