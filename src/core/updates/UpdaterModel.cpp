/*
 * Holds local copies of an updater's two flags. They are read in the constructor and then kept
 * current through the updater's change signals. onChange fires only when a copy really changes.
 */
#include "core/updates/UpdaterModel.h"

#include "core/updates/Updating.h"

namespace brimlet {

UpdaterModel::UpdaterModel(Updating &updater)
    : m_updater(updater), m_canCheckForUpdates(updater.canCheckForUpdates()),
      m_automaticallyChecks(updater.automaticallyChecksForUpdates())
{
    m_canCheckConnection = m_updater.onCanCheckForUpdatesChange.connect(
        [this](bool canCheck) { setCanCheckForUpdates(canCheck); });
    m_automaticConnection = m_updater.onAutomaticallyChecksForUpdatesChange.connect(
        [this](bool automatic) { setAutomaticallyChecks(automatic); });
}

void UpdaterModel::setAutomaticallyChecks(bool automatic)
{
    if (automatic != m_automaticallyChecks) {
        m_automaticallyChecks = automatic;
        onChange.emit();
    }
    // Example: the switch turns automatic checks on while the updater reads off, so the value is
    // written. The updater's echo then arrives as true, matches both copies, and causes no second
    // write or signal.
    if (m_updater.automaticallyChecksForUpdates() != m_automaticallyChecks) {
        m_updater.setAutomaticallyChecksForUpdates(m_automaticallyChecks);
    }
}

void UpdaterModel::checkForUpdates()
{
    m_updater.checkForUpdates();
}

void UpdaterModel::setCanCheckForUpdates(bool canCheck)
{
    // Repeated reports of the same value raise no onChange.
    if (canCheck == m_canCheckForUpdates) {
        return;
    }
    m_canCheckForUpdates = canCheck;
    onChange.emit();
}

} // namespace brimlet
