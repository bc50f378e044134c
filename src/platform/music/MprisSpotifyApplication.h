#pragma once

#include "core/Signal.h"
#include "core/music/SpotifyApplication.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

class QDBusMessage;
class QDBusServiceWatcher;

namespace brimlet {

/// Spotify through its MPRIS name on the session bus: every property change, seek or owner change
/// is read back as Spotify's playback-state record.
class MprisSpotifyApplication final : public QObject, public SpotifyApplication
{
    Q_OBJECT

public:
    explicit MprisSpotifyApplication(
        QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~MprisSpotifyApplication() override;

    Connection observe(std::function<void(const SpotifyUserInfo &)> handler) override;
    /// Launches the installed desktop entry of Spotify, if any.
    void open() override;

    /// The record for one GetAll reply of the player interface.
    static SpotifyUserInfo userInfo(const QVariantMap &properties);

private Q_SLOTS:
    void onPropertiesChanged(
        const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void onSeeked(qlonglong position);

private:
    void startWatching();
    void readProperties();
    void reportStopped();

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    Signal<const SpotifyUserInfo &> m_reports;
    // Replies of older reads are dropped so that an owner change is never overtaken.
    quint64 m_readGeneration = 0;
};

} // namespace brimlet
