#pragma once

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"

namespace brimlet {

/// \p settings with the defaults the program registers at start, for a model built in a member
/// initialiser.
inline MemorySettingsStore &registered(MemorySettingsStore &settings)
{
    SettingsKeys::registerDefaults(settings);
    return settings;
}

} // namespace brimlet
