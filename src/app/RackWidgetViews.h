#pragma once

#include "ui/rack/WidgetViewFactory.h"

namespace brimlet {

class AgentsModel;
class Clock;
class HapticFeedback;
class KeepAwakeModel;
class MetronomeModel;
class MusicModel;
class Scheduler;
class SettingsStore;
class SystemSampler;
class TimerModel;

/// The program's models as the rack's widget views read them. All must outlive the views.
struct RackWidgetModels {
    TimerModel &timer;
    SystemSampler &sampler;
    MusicModel &music;
    MetronomeModel &metronome;
    KeepAwakeModel &keepAwake;
    SettingsStore &settings;
    const Clock &clock;
    Scheduler &scheduler;
    HapticFeedback &haptic;
    /// Without it the agents' sessions and usage tiles stay empty.
    AgentsModel *agents = nullptr;
};

/// The view of every rack widget that has one, each built over \p models. A widget without an
/// entry leaves its slot empty.
WidgetViewFactory rackWidgetViews(const RackWidgetModels &models);

} // namespace brimlet
