#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace brimlet {

/// Names every MPRIS player shares.
struct Mpris {
    static inline const QString kNamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
    static inline const QString kSpotifyName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
    static inline const QString kProxyName = QStringLiteral("org.mpris.MediaPlayer2.playerctld");
    static inline const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
    /// The interface with the player's own name ("Identity").
    static inline const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
    static inline const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
    static inline const QString kPropertiesInterface =
        QStringLiteral("org.freedesktop.DBus.Properties");
};

/// The player properties we read, taken from a GetAll reply of the player interface.
struct MprisPlayerState {
    QString status;
    QString title;
    QStringList artists;
    QString album;
    std::optional<qint64> lengthMicroseconds;
    std::optional<qint64> positionMicroseconds;
    QString trackID;
    QString artUrl;

    bool isPlaying() const { return status == QStringLiteral("Playing"); }

    /// Missing or mistyped properties stay empty.
    static MprisPlayerState fromProperties(const QVariantMap &properties);
    /// The metadata map alone (from Get of "Metadata").
    static MprisPlayerState fromMetadata(const QVariant &metadata);
};

} // namespace brimlet
