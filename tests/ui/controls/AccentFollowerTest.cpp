/*
 * Tests AccentFollower, which calls back at a view's next paint after the accent inherited from
 * its ancestors changes. It then checks that every accent-wearing view follows the accent setting
 * once it sits in the island. The second test builds each view over its own idle models and paints
 * it outside the island. It then places the view as the expanded content through an
 * IslandPresenter and changes the setting while the view shows and while it is hidden. After each
 * change it compares the colour of one part with what the row expects for that accent.
 */
#include "ui/controls/AccentFollower.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/shell/LiveActivityMetrics.h"
#include "platform/QtTextMeasure.h"
#include "support/IslandTestModels.h"
#include "support/NotchedScreen.h"
#include "ui/agents/AgentViewsTestSupport.h"
#include "ui/agents/ApprovalAlertView.h"
#include "ui/agents/SessionsWidget.h"
#include "ui/awake/KeepAwakeLiveActivityView.h"
#include "ui/awake/KeepAwakeWidget.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/KeyButton.h"
#include "ui/controls/PlainButton.h"
#include "ui/controls/SegmentedMeter.h"
#include "ui/metronome/MetronomeWidget.h"
#include "ui/music/MusicWidget.h"
#include "ui/shell/IslandPresenter.h"
#include "ui/timer/RunningTimerView.h"
#include "ui/timer/TimerDoneAlertView.h"
#include "ui/timer/TimerLiveActivityView.h"
#include "ui/timer/TimerPickerView.h"
#include "ui/usage/UsageWidget.h"

#include <QLabel>
#include <QPointer>

#include <functional>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

TEST(AccentFollowerTest, CallsBackOnceForEachNewAccentAtTheNextPaint)
{
    // The accent is set on island and reaches view as its child.
    QWidget island;
    island.resize(100, 40);
    auto *view = new QWidget(&island);
    view->resize(100, 40);
    int calls = 0;
    // Lime is the accent before any is set.
    const auto *follower = new AccentFollower(*view, [&calls] { ++calls; });
    EXPECT_EQ(follower->accent(), Accent::Lime);

    island.grab();
    EXPECT_EQ(calls, 0) << "a paint in the same accent calls nothing";
    BrimletStyle::setAccent(&island, Accent::Cyan);
    EXPECT_EQ(calls, 0) << "nothing before the paint";
    island.grab();
    // Two paints after one change still make one call, because the follower records the accent it
    // has called back for.
    island.grab();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(follower->accent(), Accent::Cyan);

    // A view that has read the new accent already is not called for it.
    BrimletStyle::setAccent(&island, Accent::Amber);
    // Reading accent() takes in the new accent, so the paint that follows has nothing new to
    // report.
    EXPECT_EQ(follower->accent(), Accent::Amber);
    island.grab();
    EXPECT_EQ(calls, 1);
}

/// The island as the program runs it, its accent following the setting, with models of its own
/// that stay idle so it stays open on whatever view a row places in it; and the agents, for the
/// agents' views.
class AccentFollowingViewsTest : public ::testing::Test, protected AgentViewsHarness
{
protected:
    // The island view gets a 1134 by 300 area to lay out the expanded content in.
    AccentFollowingViewsTest() { m_view.resize(1134, 300); }

    /// Lets the island's springs come to rest, then paints it.
    void paintIsland()
    {
        // Waits at most 300 frames of 1/60 s, five seconds of simulated time, before painting.
        for (int frame = 0; frame < 300 && m_view.isAnimating(); ++frame) {
            m_view.advanceForTesting(Seconds(1.0 / 60));
        }
        m_view.grab();
    }

    FakeClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    // Settings start from SettingsKeys::defaults(), so the accent key exists before any row sets
    // it.
    MemorySettingsStore m_settings{{}, SettingsKeys::defaults()};
    QtTextMeasure m_measure;
    IslandTestModels m_island{m_clock, m_scheduler, m_settings};
    IslandTestModels m_live{m_clock, m_scheduler, m_settings};
    NotchGeometry m_geometry{kNotchedScreen};
    NotchViewModel m_model{m_geometry, m_island.models(), m_settings, m_measure, m_clock};
    NotchView m_view;
};

// Wraps an accessor typed for one view class as a function over QWidget; the static_cast holds
// only if the row's build returns that class. Rows pass their lambdas with unary + to turn them
// into plain function pointers, from which View can be deduced.
template <typename View> std::function<QColor(QWidget &)> colourOf(QColor (*part)(View &))
{
    return [part](QWidget &view) { return part(static_cast<View &>(view)); };
}

/// The colour of the caption called \p name inside \p view.
std::function<QColor(QWidget &)> captionColour(const char *name)
{
    return [name](QWidget &view) {
        const auto *label = view.findChild<BrimletLabel *>(QString::fromLatin1(name));
        // A missing caption yields an invalid QColor, so the comparison fails instead of
        // dereferencing null.
        return label ? label->palette().color(QPalette::WindowText) : QColor();
    };
}

// The accent at half opacity, which the timer picker's meter ticks are expected to wear.
QColor halfAccent(Accent accent)
{
    QColor colour = BrimletStyle::accentColor(accent);
    colour.setAlphaF(0.5f);
    return colour;
}

TEST_F(AccentFollowingViewsTest, ViewsPaintInTheAccentOfTheSettingFromTheirNextPaint)
{
    const LiveActivityMetrics metrics(m_measure);
    const struct {
        const char *name;
        std::function<QWidget *(IslandTestModels &)> build;
        /// The colour of the part that wears the accent.
        std::function<QColor(QWidget &)> painted;
        std::function<QColor(Accent)> expected;
    } rows[] = {
        {"running timer, last seconds",
            [](IslandTestModels &live) {
                live.timer.select(1);
                live.timer.start();
                // Running 55 s brings the timer to its last seconds, when its time wears the
                // urgent colour.
                live.scheduler.advance(55s);
                return new RunningTimerView(live.timer, WidgetSize::Wide);
            },
            colourOf(+[](RunningTimerView &view) { return view.time()->color(); }),
            BrimletStyle::urgentColor},
        {"timer activity, last seconds",
            [&metrics](IslandTestModels &live) {
                live.timer.select(1);
                live.timer.start();
                live.scheduler.advance(55s);
                return new TimerLiveActivityView(live.timer, metrics, kNotch);
            },
            colourOf(+[](TimerLiveActivityView &view) { return view.time()->color(); }),
            BrimletStyle::urgentColor},
        {"timer picker",
            [](IslandTestModels &live) {
                // Selecting 25 fills the picker's meter, so tick 0 is drawn in the accent.
                live.timer.select(25);
                return new TimerPickerView(live.timer, WidgetSize::Wide);
            },
            colourOf(+[](TimerPickerView &view) { return view.meter()->tickColor(0); }),
            halfAccent},
        {"timer done alert",
            [](IslandTestModels &live) { return new TimerDoneAlertView(live.timer); },
            colourOf(+[](TimerDoneAlertView &view) {
                return view.done()->palette().color(QPalette::WindowText);
            }),
            BrimletStyle::accentColor},
        {"keep-awake tile",
            [](IslandTestModels &live) {
                // Allowing holds while agents work lights the agents key in the accent.
                live.keepAwake.setWhileClaudeWorks(true);
                return new KeepAwakeWidget(live.keepAwake, live.haptic, WidgetSize::Wide);
            },
            colourOf(+[](KeepAwakeWidget &view) { return view.agentsKey()->color(); }),
            BrimletStyle::accentColor},
        {"keep-awake activity",
            [&metrics](IslandTestModels &live) {
                // A hold with no end gives the live activity something to show.
                live.keepAwake.start(std::nullopt);
                return new KeepAwakeLiveActivityView(live.keepAwake, metrics, kNotch);
            },
            colourOf(+[](KeepAwakeLiveActivityView &view) { return view.icon()->color(); }),
            BrimletStyle::accentColor},
        {"metronome tile",
            [](IslandTestModels &live) {
                return new MetronomeWidget(live.metronome, live.haptic, WidgetSize::Wide);
            },
            colourOf(+[](MetronomeWidget &view) { return view.signatureKey()->color(); }),
            BrimletStyle::accentColor},
        {"music tile",
            [](IslandTestModels &live) {
                live.music.startObservingSpotify();
                live.playMusic();
                return new MusicWidget(WidgetSize::Wide, live.music, live.clock);
            },
            captionColour("player"), BrimletStyle::accentColor},
        {"usage tile",
            [this](IslandTestModels &) { return new UsageWidget(WidgetSize::Wide, model, clock); },
            captionColour("today"), BrimletStyle::accentColor},
        {"sessions tile, someone working",
            [this](IslandTestModels &) {
                // Installing hooks and adding a busy session gives the sessions tile a working
                // agent for its note caption.
                model.installHooks(AgentKind::Codex);
                claudeSession("web-shop", "busy", clock.now() - 1min, 100);
                refreshBoth();
                return new SessionsWidget(WidgetSize::Wide, model, clock);
            },
            captionColour("note"), BrimletStyle::accentColor},
        {"approval card",
            [this](IslandTestModels &) {
                // A waiting session with a permission prompt gives the approval card a request to
                // show.
                claudeSession("s1", "waiting", clock.now() - 5s, 700, "permission prompt");
                refreshBoth();
                return new ApprovalAlertView(model, m_measure, clock);
            },
            colourOf(+[](ApprovalAlertView &view) { return view.jumpButton()->tint(); }),
            BrimletStyle::urgentColor},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The setting is already cyan when the view is built, yet its first paint must show lime:
        // outside the island the view does not take the setting.
        m_settings.set(SettingsKeys::accent, "cyan");
        // Built, and painted once, before the island takes it in.
        const QPointer<QWidget> view = row.build(m_live);
        view->grab();
        EXPECT_EQ(row.painted(*view), row.expected(Accent::Lime));

        IslandContents contents;
        // Only the expanded state has a factory, and it hands back the view already built instead
        // of making a new one.
        contents[static_cast<std::size_t>(IslandState::Expanded)] =
            [&view](const NotchViewModel &) { return view.data(); };
        // The presenter is built for each row and destroyed at the end of it.
        IslandPresenter presenter(m_model, m_view, contents);
        // Expanding makes the presenter place the row's view into the island.
        m_model.setExpanded(true);
        paintIsland();
        ASSERT_EQ(m_view.content(), view.data());
        EXPECT_EQ(row.painted(*view), row.expected(Accent::Cyan)) << "placed into the island";

        m_settings.set(SettingsKeys::accent, "amber");
        paintIsland();
        EXPECT_EQ(row.painted(*view), row.expected(Accent::Amber)) << "changed while it shows";

        // A change made while the view is hidden must still show at the first paint after it
        // returns.
        view->hide();
        m_settings.set(SettingsKeys::accent, "cyan");
        view->show();
        paintIsland();
        EXPECT_EQ(row.painted(*view), row.expected(Accent::Cyan)) << "changed while hidden";

        // Collapsing the island, cancelling the timer and stopping the hold return the live models
        // to idle for the next row.
        m_model.setExpanded(false);
        paintIsland();
        m_live.timer.cancel();
        m_live.keepAwake.stop();
    }
}

} // namespace
} // namespace brimlet
