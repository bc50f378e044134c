#pragma once

#include "core/shell/IslandModels.h"

namespace brimlet {

class AgentsModel;
class Clock;
class HapticFeedback;
class RackModel;
class Scheduler;
class SettingsStore;
class SystemSampler;

/// Every model the island and its views read, each named once, with the services those views
/// share. The program, the settings window's preview and the tests fill one of these; the
/// island's window and lifecycle take the part they use through island(). All must outlive
/// whatever is built over them.
struct IslandContentModels {
    TimerModel &timer;
    RackModel &rack;
    MusicModel &music;
    MetronomeModel &metronome;
    /// Without it the agents' views stay empty and the island shows no agent.
    AgentsModel *agents = nullptr;
    KeepAwakeModel &keepAwake;
    SystemSampler &sampler;
    SettingsStore &settings;
    const Clock &clock;
    Scheduler &scheduler;
    HapticFeedback &haptic;

    /// The same models as the island's window reads them.
    IslandModels island() const;
};

} // namespace brimlet
