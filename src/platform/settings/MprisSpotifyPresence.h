#pragma once

#include "core/settings/SpotifyPresence.h"

#include <QDBusConnection>

namespace brimlet {

/// Spotify is running when its MPRIS player name on the session bus has an owner.
class MprisSpotifyPresence final : public SpotifyPresence
{
public:
    explicit MprisSpotifyPresence(QDBusConnection bus = QDBusConnection::sessionBus());

    bool isRunning() const override;

private:
    QDBusConnection m_bus;
};

} // namespace brimlet
