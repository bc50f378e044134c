#pragma once

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeClock.h"
#include "support/IslandTestModels.h"
#include "support/ManualScheduler.h"

#include <optional>

namespace brimlet {

/// The island's models on fakes with a clock, a scheduler and a settings store of their own, the
/// defaults registered before any model reads them.
struct IslandTestRig {
    IslandTestRig()
    {
        SettingsKeys::registerDefaults(settings);
        models.emplace(clock, scheduler, settings);
    }

    FakeClock clock;
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    std::optional<IslandTestModels> models;
};

} // namespace brimlet
