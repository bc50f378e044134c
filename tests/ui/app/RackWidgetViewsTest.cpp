/*
 * Checks that the rack's widget factory builds each widget as its concrete class, parented to the
 * widget passed to build and sized for the requested WidgetSize. Each test assembles the same
 * models over a fake clock, manual scheduler and fake system probes, then asks rackWidgetViews for
 * a factory. The last test also shows that the agent tiles exist only when an AgentsModel is
 * supplied.
 */
#include "app/RackWidgetViews.h"

#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/rack/RackModel.h"
#include "core/rack/SystemSampler.h"
#include "core/settings/MemorySettingsStore.h"
#include "support/AgentMonitorHarness.h"
#include "support/FakeSystemProbes.h"
#include "support/IslandTestModels.h"
#include "support/RegisteredSettings.h"
#include "ui/music/MusicWidget.h"
#include "ui/rack/ClockWidget.h"
#include "ui/rack/MetersWidget.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(RackWidgetViewsTest, BuildsTheRacksOwnWidgetsAtTheirSize)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    MemorySettingsStore settings;
    IslandTestModels models(clock, scheduler, registered(settings));
    FakeSystemProbes probes;
    SystemSampler sampler(probes, scheduler);
    RackModel rack(settings, models.haptic);
    const WidgetViewFactory views = rackWidgetViews(models.contentModels(rack, sampler));

    // Every built view becomes a child of parent, so Qt deletes them all when parent goes out of
    // scope.
    QWidget parent;
    EXPECT_TRUE(
        qobject_cast<ClockWidget *>(views.build(WidgetID::Clock, WidgetSize::Small, &parent)));
    auto *meters =
        qobject_cast<MetersWidget *>(views.build(WidgetID::Meters, WidgetSize::Wide, &parent));
    ASSERT_TRUE(meters);
    // The wide meters tile asks for 230 pixels of width through its size hint.
    EXPECT_EQ(meters->sizeHint().width(), 230);
    EXPECT_EQ(meters->parent(), &parent);
    EXPECT_TRUE(
        qobject_cast<MusicWidget *>(views.build(WidgetID::Music, WidgetSize::Wide, &parent)));
}

TEST(RackWidgetViewsTest, BuildsTheTimerMetronomeAndKeepAwakeTilesAtTheirWidths)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    MemorySettingsStore settings;
    IslandTestModels models(clock, scheduler, registered(settings));
    FakeSystemProbes probes;
    SystemSampler sampler(probes, scheduler);
    RackModel rack(settings, models.haptic);
    const WidgetViewFactory views = rackWidgetViews(models.contentModels(rack, sampler));

    const struct {
        WidgetID id;
        const char *view;
    } rows[] = {
        {WidgetID::Timer, "brimlet::TimerWidget"},
        {WidgetID::Metronome, "brimlet::MetronomeWidget"},
        {WidgetID::KeepAwake, "brimlet::KeepAwakeWidget"},
    };
    QWidget parent;
    for (const auto &row : rows) {
        // Both sizes are built for every row, six views in all, each checked against
        // widget_id::width for that size.
        for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
            // The trace names the view class and the size in units, so a failure shows which of
            // the six builds broke.
            SCOPED_TRACE(testing::Message() << row.view << " " << units(size));
            QWidget *view = views.build(row.id, size, &parent);
            ASSERT_TRUE(view);
            EXPECT_STREQ(view->metaObject()->className(), row.view);
            EXPECT_EQ(view->parent(), &parent);
            EXPECT_EQ(view->width(), int(widget_id::width(row.id, size)));
        }
    }
}

TEST(RackWidgetViewsTest, BuildsTheMusicSessionsAndUsageTilesAtTheirWidths)
{
    // The harness supplies the clock and scheduler used below, so the agent monitors and the other
    // models run on one timeline.
    AgentMonitorHarness harness;
    ClaudeMonitor claude(ClaudeMonitor::Locations::standard(harness.home(), harness.support(), {}),
        harness.services);
    CodexMonitor codex(
        CodexMonitor::Locations::standard(harness.home(), harness.support(), {}), harness.services);
    AgentsModel agents(claude, codex);
    FakeClock &clock = harness.clock;
    ManualScheduler &scheduler = harness.scheduler;
    MemorySettingsStore settings;
    IslandTestModels models(clock, scheduler, registered(settings));
    FakeSystemProbes probes;
    SystemSampler sampler(probes, scheduler);
    RackModel rack(settings, models.haptic);
    const IslandContentModels withoutAgents = models.contentModels(rack, sampler);
    // Without an AgentsModel the factory has no entry for either agent tile.
    EXPECT_FALSE(rackWidgetViews(withoutAgents).has(WidgetID::Claude));
    EXPECT_FALSE(rackWidgetViews(withoutAgents).has(WidgetID::ClaudeUsage));
    // Only this factory, built with &agents, can build the sessions and usage tiles.
    const WidgetViewFactory views = rackWidgetViews(models.contentModels(rack, sampler, &agents));

    const struct {
        WidgetID id;
        const char *view;
    } rows[] = {
        {WidgetID::Music, "brimlet::MusicWidget"},
        {WidgetID::Claude, "brimlet::SessionsWidget"},
        {WidgetID::ClaudeUsage, "brimlet::UsageWidget"},
    };
    QWidget parent;
    for (const auto &row : rows) {
        for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
            SCOPED_TRACE(testing::Message() << row.view << " " << units(size));
            QWidget *view = views.build(row.id, size, &parent);
            ASSERT_TRUE(view);
            EXPECT_STREQ(view->metaObject()->className(), row.view);
            EXPECT_EQ(view->parent(), &parent);
            EXPECT_EQ(view->width(), int(widget_id::width(row.id, size)));
            // These tiles also keep the rack's shared widget height at both sizes.
            EXPECT_EQ(view->height(), int(WidgetLayout::widgetHeight));
        }
    }
}

} // namespace
} // namespace brimlet
