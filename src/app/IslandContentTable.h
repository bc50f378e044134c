#pragma once

#include "ui/shell/IslandPresenter.h"

namespace brimlet {

class AgentsModel;
class Clock;
class HapticFeedback;
class KeepAwakeModel;
class MetronomeModel;
class MusicModel;
class Scheduler;
class SettingsStore;
class RackModel;
class SystemSampler;
class TimerModel;

/// The program's models as the island's content views read them. All must outlive the views.
struct IslandContentModels {
    TimerModel &timer;
    MusicModel &music;
    MetronomeModel &metronome;
    KeepAwakeModel &keepAwake;
    RackModel &rack;
    SettingsStore &settings;
    const Clock &clock;
    Scheduler &scheduler;
    SystemSampler &sampler;
    HapticFeedback &haptic;
    /// Without it the agents' views stay empty.
    AgentsModel *agents = nullptr;
};

/// The content view of every island state, each built over \p models when its state is shown.
/// A state without an entry shows the bare island.
IslandContents islandContentTable(const IslandContentModels &models);

} // namespace brimlet
