#pragma once

#include "core/Signal.h"

namespace brimlet {

/// The software-update mechanism as the program uses it: two flags that may change on their own,
/// and one command.
class Updating
{
public:
    Updating() = default;
    Updating(const Updating &) = delete;
    Updating &operator=(const Updating &) = delete;
    virtual ~Updating() = default;

    /// Whether a check for updates can start now.
    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool automatic) = 0;
    /// Starts a check the user asked for; what the user sees of it is the mechanism's own.
    virtual void checkForUpdates() = 0;

    /// Each new value of canCheckForUpdates().
    Signal<bool> onCanCheckForUpdatesChange;
    /// Each change of automaticallyChecksForUpdates(), the initial value excluded.
    Signal<bool> onAutomaticallyChecksForUpdatesChange;
};

} // namespace brimlet
