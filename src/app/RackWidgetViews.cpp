#include "RackWidgetViews.h"

#include "ui/agents/SessionsWidget.h"
#include "ui/awake/KeepAwakeWidget.h"
#include "ui/metronome/MetronomeWidget.h"
#include "ui/music/MusicWidget.h"
#include "ui/rack/ClockWidget.h"
#include "ui/rack/MetersWidget.h"
#include "ui/timer/TimerWidget.h"
#include "ui/usage/UsageWidget.h"

namespace brimlet {

WidgetViewFactory rackWidgetViews(const IslandContentModels &models)
{
    WidgetViewFactory views;
    // One entry per widget with a view.
    views.add(WidgetID::Clock, [&clock = models.clock](WidgetSize, QWidget *parent) -> QWidget * {
        return new ClockWidget(clock, parent);
    });
    views.add(WidgetID::Meters,
        [&sampler = models.sampler](WidgetSize size, QWidget *parent) -> QWidget * {
            return new MetersWidget(size, sampler, parent);
        });
    views.add(
        WidgetID::Timer, [&timer = models.timer](WidgetSize size, QWidget *parent) -> QWidget * {
            return new TimerWidget(timer, size, parent);
        });
    views.add(WidgetID::Metronome,
        [&metronome = models.metronome, &haptic = models.haptic](WidgetSize size, QWidget *parent)
            -> QWidget * { return new MetronomeWidget(metronome, haptic, size, parent); });
    views.add(WidgetID::KeepAwake,
        [&keepAwake = models.keepAwake, &haptic = models.haptic](WidgetSize size, QWidget *parent)
            -> QWidget * { return new KeepAwakeWidget(keepAwake, haptic, size, parent); });
    views.add(WidgetID::Music,
        [&music = models.music, &clock = models.clock](WidgetSize size,
            QWidget *parent) -> QWidget * { return new MusicWidget(size, music, clock, parent); });
    if (AgentsModel *agents = models.agents) {
        views.add(WidgetID::Claude,
            [agents, &clock = models.clock](WidgetSize size, QWidget *parent) -> QWidget * {
                return new SessionsWidget(size, *agents, clock, parent);
            });
        views.add(WidgetID::ClaudeUsage,
            [agents, &clock = models.clock](WidgetSize size, QWidget *parent) -> QWidget * {
                return new UsageWidget(size, *agents, clock, parent);
            });
    }
    return views;
}

} // namespace brimlet
