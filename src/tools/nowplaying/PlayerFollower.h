#pragma once

#include "core/Clock.h"
#include "platform/music/MprisPlayer.h"

#include <QDBusConnection>
#include <QObject>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>

class QDBusMessage;
class QSocketNotifier;

namespace brimlet {

/// Follows every MPRIS player on the bus, picks the current one and prints its item as adapter
/// lines on standard output; takes "send N" commands on standard input for that player.
class PlayerFollower final : public QObject
{
    Q_OBJECT

public:
    explicit PlayerFollower(QDBusConnection bus, QObject *parent = nullptr);
    ~PlayerFollower() override;

    /// False when the bus is not there.
    bool start();

    /// The method of a media command number, or nothing for an unknown one.
    static std::optional<QString> commandMethod(int command);

private Q_SLOTS:
    void onNameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void onPlayerSignal(const QDBusMessage &message);

private:
    struct Player {
        QString owner;
        /// The player's own name for people (its MPRIS Identity); empty until read.
        QString identity;
        MprisPlayerState state;
        bool hasState = false;
        Date readAt{};
        std::uint64_t startedPlaying = 0;
        std::uint64_t lastPlaying = 0;
        std::uint64_t appeared = 0;
    };
    struct Artwork {
        QString path;
        qint64 size = -1;
        /// The file's modification time in nanoseconds, wrapped to 64 bits: only compared.
        std::uint64_t modified = 0;
        std::string base64;
    };

    void addPlayer(const QString &name, const QString &owner);
    void readPlayer(const QString &name);
    void readIdentity(const QString &name);
    void publish();
    nlohmann::json payloadOf(const QString &name, const Player &player);
    std::string artworkOf(const QString &artUrl);
    void readCommands();
    void runCommand(int command);

    QDBusConnection m_bus;
    bool m_hooked = false;
    std::map<QString, Player> m_players;
    std::uint64_t m_tick = 0;
    std::optional<QString> m_current;
    std::optional<nlohmann::json> m_lastPayload;
    bool m_published = false;
    Artwork m_artwork;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_inputBuffer;
};

/// One-shot "send N": the playing player if there is one, else the first paused one.
int sendCommandOnce(QDBusConnection bus, int command);

} // namespace brimlet
