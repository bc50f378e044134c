#include "IslandContentTable.h"

#include "RackWidgetViews.h"
#include "platform/QtTextMeasure.h"
#include "ui/agents/AgentActivityViews.h"
#include "ui/agents/ApprovalAlertView.h"
#include "ui/awake/KeepAwakeLiveActivityView.h"
#include "ui/metronome/MetronomeLiveActivityView.h"
#include "ui/music/MusicLiveActivityView.h"
#include "ui/rack/OpenIslandView.h"
#include "ui/timer/TimerDoneAlertView.h"
#include "ui/timer/TimerLiveActivityView.h"

#include <memory>
#include <utility>

namespace brimlet {
namespace {

/// Fills the table one state at a time, so each view adds a single line.
class TableBuilder
{
public:
    void add(IslandState state, IslandContentFactory factory)
    {
        m_contents[static_cast<std::size_t>(state)] = std::move(factory);
    }
    IslandContents take() { return std::move(m_contents); }

private:
    IslandContents m_contents;
};

} // namespace

IslandContents islandContentTable(const IslandContentModels &models)
{
    TableBuilder table;
    // One entry per state with a view, for example:
    //   table.add(IslandState::LiveActivity, [models](const NotchViewModel &island) -> QWidget * {
    //       return new TimerActivityView(models.timer, island);
    //   });
    table.add(IslandState::LiveActivity,
        [&timer = models.timer](const NotchViewModel &island) -> QWidget * {
            return new TimerLiveActivityView(timer, island.metrics(), island.notchSize());
        });
    table.add(IslandState::Alert, [&timer = models.timer](const NotchViewModel &) -> QWidget * {
        return new TimerDoneAlertView(timer);
    });
    table.add(IslandState::MetronomeActivity,
        [&metronome = models.metronome](const NotchViewModel &island) -> QWidget * {
            return new MetronomeLiveActivityView(metronome, island.metrics(), island.notchSize());
        });
    table.add(IslandState::KeepAwakeActivity,
        [&keepAwake = models.keepAwake](const NotchViewModel &island) -> QWidget * {
            return new KeepAwakeLiveActivityView(keepAwake, island.metrics(), island.notchSize());
        });
    table.add(IslandState::MusicActivity,
        [&music = models.music](const NotchViewModel &island) -> QWidget * {
            const Size notch = island.notchSize();
            return new MusicLiveActivityView(music, QSizeF(notch.width, notch.height));
        });
    if (models.agents) {
        AgentsModel &agents = *models.agents;
        // The alert lays its request text out in the fonts it draws with.
        auto measure = std::make_shared<const QtTextMeasure>();
        table.add(IslandState::ClaudeAlert,
            [&agents, measure, &clock = models.clock](const NotchViewModel &) -> QWidget * {
                return new ApprovalAlertView(agents, *measure, clock);
            });
        table.add(
            IslandState::ClaudeActivity, [&agents](const NotchViewModel &island) -> QWidget * {
                return new ClaudeLiveActivityView(agents, island.notchSize());
            });
        table.add(IslandState::ClaudeWorkingActivity,
            [&agents, &clock = models.clock](const NotchViewModel &island) -> QWidget * {
                return new ClaudeWorkingActivityView(agents, island.notchSize(), clock);
            });
    }
    // The open island's widgets are built through one factory, shared by every open island.
    auto rackViews = std::make_shared<const WidgetViewFactory>(rackWidgetViews(models));
    table.add(
        IslandState::Expanded, [models, rackViews](const NotchViewModel &island) -> QWidget * {
            return new OpenIslandView(models.rack, *rackViews, models.scheduler, models.settings,
                island.notchSize().height, island.expandedSize().height);
        });
    return table.take();
}

} // namespace brimlet
