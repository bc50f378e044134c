#pragma once

#include "core/updates/Updating.h"

namespace brimlet {

/// Linux has no update framework for an application like this: the package manager updates it.
/// So the updater never can check; the automatic flag is only remembered.
class AppUpdater final : public Updating
{
public:
    bool canCheckForUpdates() const override { return false; }
    bool automaticallyChecksForUpdates() const override { return m_automatic; }
    void setAutomaticallyChecksForUpdates(bool automatic) override { m_automatic = automatic; }
    void checkForUpdates() override {}

private:
    bool m_automatic = false;
};

} // namespace brimlet
