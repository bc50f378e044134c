#pragma once

#include "core/settings/MemorySettingsStore.h"
#include "support/FakeClock.h"
#include "support/IslandTestModels.h"
#include "support/ManualScheduler.h"
#include "support/RegisteredSettings.h"

namespace brimlet {

/// The island's models on fakes with a clock, a scheduler and a settings store of their own, the
/// defaults registered.
struct IslandTestRig {
    FakeClock clock;
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    IslandTestModels models{clock, scheduler, registered(settings)};
};

} // namespace brimlet
