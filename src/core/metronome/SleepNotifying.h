#pragma once

#include "core/Signal.h"

#include <functional>

namespace brimlet {

/// Tells when the system is about to sleep.
class SleepNotifying
{
public:
    SleepNotifying() = default;
    SleepNotifying(const SleepNotifying &) = delete;
    SleepNotifying &operator=(const SleepNotifying &) = delete;
    virtual ~SleepNotifying() = default;

    /// \p handler runs on the main thread just before the system goes to sleep; never when no
    /// system service reports sleep.
    [[nodiscard]] virtual Connection onWillSleep(std::function<void()> handler) = 0;
};

} // namespace brimlet
