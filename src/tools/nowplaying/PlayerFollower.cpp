/*
 * Follows MPRIS media players on the session bus and prints the current one's item as adapter
 * lines on standard output. Signals and asynchronous property reads update one Player record per
 * bus name in m_players, and each reply ends in publish(), which picks the current player and
 * writes a line only when adapterOutputLine returns one. The m_tick counter orders appearing,
 * starting and playing across all players, so their order can be compared. start() must run once
 * before anything is followed; after that, "send N" lines on standard input become method calls on
 * the current player. sendCommandOnce does the same choice and call blocking, without a follower.
 */
#include "PlayerFollower.h"

#include "core/music/AdapterOutput.h"
#include "core/music/NowPlaying.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QSocketNotifier>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimlet {
namespace {

// Every D-Bus call made here, waiting or not, gives up after this many milliseconds.
constexpr int kCallTimeoutMs = 3000;
// Covers are read whole into every full line, so a large file is left out.
constexpr qint64 kMaxArtworkBytes = 4 * 1024 * 1024;
// Bytes of an unfinished input line kept between reads; a longer fragment is dropped.
constexpr std::size_t kMaxCommandLine = 64;

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

// Every bus name under the MPRIS prefix counts as a player, except Mpris::kProxyName.
bool isFollowedPlayer(const QString &name)
{
    return name.startsWith(Mpris::kNamePrefix) && name != Mpris::kProxyName;
}

// Spotify's bus name maps to MusicSource::kSpotifyBundleID; any other player reports its bus name
// as its bundle identifier.
std::string bundleIdentifierOf(const QString &name)
{
    if (name == Mpris::kSpotifyName) {
        return std::string(MusicSource::kSpotifyBundleID);
    }
    return name.toStdString();
}

Date systemNow()
{
    return std::chrono::system_clock::now();
}

// Flushed after each line so the reader gets every line at once, not when the buffer fills.
void writeLine(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A blocking call; a failed reply gives an empty list, so no player is found.
QStringList mprisNames(QDBusConnection &bus)
{
    QStringList names;
    const QDBusReply<QStringList> reply = bus.interface()->registeredServiceNames();
    if (!reply.isValid()) {
        return names;
    }
    for (const auto &name : reply.value()) {
        if (isFollowedPlayer(name)) {
            names.append(name);
        }
    }
    return names;
}

/// Calls \p apply with the service, path, interface, name and slot of each signal we follow, so
/// that hooking and unhooking name them alike.
template <typename Apply> void forEachFollowedSignal(Apply apply)
{
    // The bus daemon reports players appearing, changing owner and leaving.
    apply(kBusService, kBusPath, kBusService, QStringLiteral("NameOwnerChanged"),
        SLOT(onNameOwnerChanged(QString, QString, QString)));
    // Players are told apart by the sender of their signals, so listen to every sender.
    apply(QString(), Mpris::kPath, Mpris::kPropertiesInterface, QStringLiteral("PropertiesChanged"),
        SLOT(onPlayerSignal(QDBusMessage)));
    apply(QString(), Mpris::kPath, Mpris::kPlayerInterface, QStringLiteral("Seeked"),
        SLOT(onPlayerSignal(QDBusMessage)));
}

// Asks for all properties of the player interface in one call; both readPlayer and sendCommandOnce
// read the reply with MprisPlayerState::fromProperties.
QDBusMessage getAllMessage(const QString &name)
{
    auto message = QDBusMessage::createMethodCall(
        name, Mpris::kPath, Mpris::kPropertiesInterface, QStringLiteral("GetAll"));
    message << Mpris::kPlayerInterface;
    return message;
}

} // namespace

PlayerFollower::PlayerFollower(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

PlayerFollower::~PlayerFollower()
{
    // start() never hooked anything (no bus), so there is nothing to unhook.
    if (!m_hooked) {
        return;
    }
    // Qt closes a connection on the bus's own thread and there disconnects every receiver still
    // hooked on it, which may be while this one is being freed here. Qt unhooks a receiver on its
    // destroyed signal only while that thread runs, so we unhook ourselves.
    forEachFollowedSignal([this](const QString &service, const QString &path,
                              const QString &interface, const QString &name, const char *slot) {
        m_bus.disconnect(service, path, interface, name, this, slot);
    });
}

// Any number other than 2, 4 or 5 gives nothing, so runCommand ignores it and sendCommandOnce
// returns 2.
std::optional<QString> PlayerFollower::commandMethod(int command)
{
    switch (command) {
    case 2:
        return QStringLiteral("PlayPause");
    case 4:
        return QStringLiteral("Next");
    case 5:
        return QStringLiteral("Previous");
    default:
        return std::nullopt;
    }
}

bool PlayerFollower::start()
{
    // Without a bus no signal is hooked, no input notifier is made and the destructor unhooks
    // nothing.
    if (!m_bus.isConnected()) {
        return false;
    }
    forEachFollowedSignal([this](const QString &service, const QString &path,
                              const QString &interface, const QString &name, const char *slot) {
        m_bus.connect(service, path, interface, name, this, slot);
    });
    m_hooked = true;

    // readCommands runs each time standard input becomes readable.
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, [this] { readCommands(); });

    // Picks up players already on the bus. If the owner lookup fails, the owner stays empty and
    // none of that player's signals will match it.
    for (const auto &name : mprisNames(m_bus)) {
        const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(name);
        addPlayer(name, owner.isValid() ? owner.value() : QString());
    }
    // Publishes once even when no player has a state yet.
    publish();
    return true;
}

void PlayerFollower::onNameOwnerChanged(
    const QString &name, const QString &, const QString &newOwner)
{
    if (!isFollowedPlayer(name)) {
        return;
    }
    // An empty new owner means the name was released: the player is dropped and the choice made
    // again.
    if (newOwner.isEmpty()) {
        m_players.erase(name);
        publish();
        return;
    }
    // A new owner for a known name resets its record through addPlayer.
    addPlayer(name, newOwner);
}

void PlayerFollower::onPlayerSignal(const QDBusMessage &message)
{
    // Signals come from unique connection names, so each is matched against owners; one owner
    // holding several names has each of them read again.
    for (const auto &[name, player] : m_players) {
        if (player.owner == message.service()) {
            readPlayer(name);
        }
    }
}

void PlayerFollower::addPlayer(const QString &name, const QString &owner)
{
    // The whole record is reset, so a new owner starts with no identity and no state. With
    // hasState false, publish leaves it out until the first GetAll reply.
    Player &player = m_players[name];
    player = Player{};
    player.owner = owner;
    // One counter serves appeared, startedPlaying and lastPlaying, so their values compare across
    // fields and players: A appearing at 1 and B at 2 means B is newer.
    player.appeared = ++m_tick;
    readIdentity(name);
    readPlayer(name);
}

void PlayerFollower::readIdentity(const QString &name)
{
    auto message = QDBusMessage::createMethodCall(
        name, Mpris::kPath, Mpris::kPropertiesInterface, QStringLiteral("Get"));
    message << Mpris::kRootInterface << QStringLiteral("Identity");
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kCallTimeoutMs), this);
    // Keeps the owner so that an answer meant for an earlier owner of the same name is ignored.
    const QString owner = m_players.at(name).owner;
    connect(call, &QDBusPendingCallWatcher::finished, this,
        [this, name, owner](QDBusPendingCallWatcher *watcher) {
            watcher->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *watcher;
            const auto found = m_players.find(name);
            // A player without the property keeps the name its bus name gives it.
            if (reply.isError() || found == m_players.end() || found->second.owner != owner) {
                return;
            }
            found->second.identity = reply.value().variant().toString().trimmed();
            publish();
        });
}

void PlayerFollower::readPlayer(const QString &name)
{
    auto *call =
        new QDBusPendingCallWatcher(m_bus.asyncCall(getAllMessage(name), kCallTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
        [this, name](QDBusPendingCallWatcher *watcher) {
            watcher->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *watcher;
            const auto found = m_players.find(name);
            // The player may have left while the call was pending.
            if (reply.isError() || found == m_players.end()) {
                return;
            }
            Player &player = found->second;
            // A player read for the first time counts as not playing before.
            const bool wasPlaying = player.hasState && player.state.isPlaying();
            player.state = MprisPlayerState::fromProperties(reply.value());
            player.hasState = true;
            player.readAt = systemNow();
            const bool playing = player.state.isPlaying();
            // Only a change to playing moves startedPlaying. lastPlaying also moves on the first
            // read after a pause: playing at tick 5, then read paused, gives lastPlaying 6 with
            // startedPlaying still 5.
            if (playing && !wasPlaying) {
                player.startedPlaying = ++m_tick;
            }
            if (playing || wasPlaying) {
                player.lastPlaying = ++m_tick;
            }
            publish();
        });
}

void PlayerFollower::publish()
{
    std::vector<AdapterPlayer> players;
    for (const auto &[name, player] : m_players) {
        if (player.hasState) {
            players.push_back({name.toStdString(), player.state.isPlaying(), player.startedPlaying,
                player.lastPlaying, player.appeared});
        }
    }
    // Only players whose state has arrived take part in the choice.
    const auto current = currentAdapterPlayer(players);
    const std::optional<QString> currentName =
        current ? std::optional(QString::fromStdString(*current)) : std::nullopt;
    // With no current player, the payload is an empty object.
    const nlohmann::json payload = currentName ? payloadOf(*currentName, m_players.at(*currentName))
                                               : nlohmann::json::object();
    // A new player gets a whole line, so nothing of the previous one lingers in the reader.
    const bool samePlayer = m_published && currentName == m_current;
    // Passing no previous payload makes adapterOutputLine start afresh for a different player;
    // when it returns nothing, no line is written.
    const auto line = adapterOutputLine(samePlayer ? m_lastPayload : std::nullopt, payload);
    m_current = currentName;
    m_published = true;
    // The payload is stored even when no line was written, so the next comparison is against it.
    m_lastPayload = payload;
    if (line) {
        writeLine(*line);
    }
}

nlohmann::json PlayerFollower::payloadOf(const QString &name, const Player &player)
{
    const auto &state = player.state;
    nlohmann::json payload = nlohmann::json::object();
    if (!state.title.isEmpty()) {
        payload["title"] = state.title.toStdString();
    }
    if (!state.artists.isEmpty()) {
        payload["artist"] = state.artists.join(QStringLiteral(", ")).toStdString();
    }
    if (!state.album.isEmpty()) {
        payload["album"] = state.album.toStdString();
    }
    // Microseconds to seconds: 215000000 becomes 215.0; a length of zero or less is left out.
    if (state.lengthMicroseconds && *state.lengthMicroseconds > 0) {
        payload["duration"] = static_cast<double>(*state.lengthMicroseconds) / 1e6;
    }
    // The timestamp carries whole seconds only, so the position is taken back to that second.
    const auto stamp = std::chrono::floor<std::chrono::seconds>(player.readAt);
    // Example: read 10.7 s past a whole second at position 42.7 s gives timestamp at that second
    // and elapsed 42.0. A paused position is not moved, and a negative result is clamped to 0.
    double elapsed =
        state.positionMicroseconds ? static_cast<double>(*state.positionMicroseconds) / 1e6 : 0;
    if (state.isPlaying()) {
        elapsed -= std::chrono::duration_cast<Seconds>(player.readAt - stamp).count();
    }
    payload["elapsedTime"] = std::max(elapsed, 0.0);
    payload["timestamp"] = formatInternetDateTime(stamp);
    payload["playing"] = state.isPlaying();
    payload["bundleIdentifier"] = bundleIdentifierOf(name);
    if (!player.identity.isEmpty()) {
        payload["playerName"] = player.identity.toStdString();
    }
    if (!state.trackID.isEmpty()) {
        payload["contentItemIdentifier"] = state.trackID.toStdString();
    }
    const std::string artwork = artworkOf(state.artUrl);
    if (!artwork.empty()) {
        payload["artworkData"] = artwork;
    }
    return payload;
}

std::string PlayerFollower::artworkOf(const QString &artUrl)
{
    // Only covers on this machine; a web address is never fetched here.
    const QUrl url(artUrl);
    if (artUrl.isEmpty() || !url.isLocalFile()) {
        return {};
    }
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return {};
    }
    std::string result;
    struct stat info {
    };
    // An empty file, a non-regular file or one over 4 MiB gives no artwork.
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
        && info.st_size <= kMaxArtworkBytes) {
        // Unsigned, so a file dated past 2262 wraps instead of overflowing.
        const std::uint64_t modified = static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000000000u
            + static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
        const QString pathText = url.toLocalFile();
        // The last cover is reused while path, size and modification time all match; a rewritten
        // file differing in either size or time is read again.
        if (m_artwork.path == pathText && m_artwork.size == info.st_size
            && m_artwork.modified == modified) {
            result = m_artwork.base64;
        } else {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t count = ::read(descriptor, bytes.data() + done, bytes.size() - done);
                if (count <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(count);
            }
            // A short read gives no artwork and leaves the cache as it was.
            if (done == bytes.size()) {
                result = encodeBase64(bytes);
                m_artwork = {pathText, info.st_size, modified, result};
            }
        }
    }
    ::close(descriptor);
    return result;
}

void PlayerFollower::readCommands()
{
    char chunk[256];
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // Disabling stops a closed input from waking the loop over and over.
    if (count <= 0) {
        // Our parent closed our input; we keep reporting until we are ended.
        m_input->setEnabled(false);
        return;
    }
    // A line split across reads stays in the buffer until its line feed arrives.
    m_inputBuffer.append(chunk, count);
    qsizetype end = 0;
    while ((end = m_inputBuffer.indexOf('\n')) >= 0) {
        // "send 4" gives command 4, which runCommand turns into Next; other lines and non-numbers
        // are skipped.
        const QByteArray line = m_inputBuffer.left(end).trimmed();
        m_inputBuffer.remove(0, end + 1);
        if (line.startsWith("send ")) {
            bool isNumber = false;
            const int command = line.mid(5).toInt(&isNumber);
            if (isNumber) {
                runCommand(command);
            }
        }
    }
    // Checked only after complete lines are removed: 100 bytes with no line feed are dropped
    // whole.
    if (static_cast<std::size_t>(m_inputBuffer.size()) > kMaxCommandLine) {
        m_inputBuffer.clear();
    }
}

void PlayerFollower::runCommand(int command)
{
    const auto method = commandMethod(command);
    // With no current player or an unknown command, nothing is sent; the reply is never awaited.
    if (!method || !m_current) {
        return;
    }
    m_bus.asyncCall(
        QDBusMessage::createMethodCall(*m_current, Mpris::kPath, Mpris::kPlayerInterface, *method),
        kCallTimeoutMs);
}

// Returns 2 for an unknown command or no bus, 1 when no player answers or the call fails, 0 on a
// reply.
int sendCommandOnce(QDBusConnection bus, int command)
{
    const auto method = PlayerFollower::commandMethod(command);
    if (!method || !bus.isConnected()) {
        return 2;
    }
    QString chosen;
    // The first playing player ends the search; otherwise the first that answered at all is used,
    // in the bus's listing order.
    for (const auto &name : mprisNames(bus)) {
        const QDBusReply<QVariantMap> reply =
            bus.call(getAllMessage(name), QDBus::Block, kCallTimeoutMs);
        if (!reply.isValid()) {
            continue;
        }
        if (MprisPlayerState::fromProperties(reply.value()).isPlaying()) {
            chosen = name;
            break;
        }
        if (chosen.isEmpty()) {
            chosen = name;
        }
    }
    if (chosen.isEmpty()) {
        return 1;
    }
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(chosen, Mpris::kPath, Mpris::kPlayerInterface, *method),
        QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
}

} // namespace brimlet
