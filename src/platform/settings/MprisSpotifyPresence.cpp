/*
 * Asks the bus daemon whether the Spotify MPRIS name has an owner; a disconnected bus, a missing
 * bus interface or a failed reply all count as not running.
 */
#include "platform/settings/MprisSpotifyPresence.h"

#include <QDBusConnectionInterface>

namespace brimlet {

MprisSpotifyPresence::MprisSpotifyPresence(QDBusConnection bus) : m_bus(std::move(bus)) {}

bool MprisSpotifyPresence::isRunning() const
{
    if (!m_bus.isConnected() || !m_bus.interface()) {
        return false;
    }
    const QDBusReply<bool> owned =
        m_bus.interface()->isServiceRegistered(QStringLiteral("org.mpris.MediaPlayer2.spotify"));
    return owned.isValid() && owned.value();
}

} // namespace brimlet
