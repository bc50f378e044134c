#pragma once

#include "core/Signal.h"

namespace brimlet {

class Updating;

/// Mirrors an updater's two flags for the menu item and the settings switch.
class UpdaterModel
{
public:
    /// \p updater must outlive the model.
    explicit UpdaterModel(Updating &updater);

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyChecks() const { return m_automaticallyChecks; }
    /// Stores the flag, then writes it to the updater only where the updater holds another value,
    /// so the updater's own echo of a change is never written back.
    void setAutomaticallyChecks(bool automatic);
    void checkForUpdates();

    /// A flag really changed.
    Signal<> onChange;

private:
    void setCanCheckForUpdates(bool canCheck);

    Updating &m_updater;
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecks = false;
    Connection m_canCheckConnection;
    Connection m_automaticConnection;
};

} // namespace brimlet
