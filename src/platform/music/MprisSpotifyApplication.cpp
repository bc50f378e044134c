#include "platform/music/MprisSpotifyApplication.h"

#include "platform/music/MprisPlayer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace brimlet {
namespace {

constexpr int kReadTimeoutMs = 3000;

/// Calls \p apply with the interface, name and slot of each player signal we follow, so that
/// hooking and unhooking name them alike.
template <typename Apply> void forEachPlayerSignal(Apply apply)
{
    apply(Mpris::kPropertiesInterface, QStringLiteral("PropertiesChanged"),
        SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    apply(Mpris::kPlayerInterface, QStringLiteral("Seeked"), SLOT(onSeeked(qlonglong)));
}

/// The Exec line of a desktop entry, with its field codes removed, as program and arguments.
QStringList desktopEntryCommand(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || !line.startsWith(QStringLiteral("Exec="))) {
            continue;
        }
        QStringList words = QProcess::splitCommand(line.mid(5));
        QStringList command;
        for (QString &word : words) {
            // Field codes stand for files and URLs we never pass; a lone one is dropped.
            if (word.size() == 2 && word.startsWith(QLatin1Char('%'))
                && word != QStringLiteral("%%")) {
                continue;
            }
            word.replace(QStringLiteral("%%"), QStringLiteral("%"));
            command.append(word);
        }
        return command;
    }
    return {};
}

} // namespace

MprisSpotifyApplication::MprisSpotifyApplication(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

MprisSpotifyApplication::~MprisSpotifyApplication()
{
    if (m_watcher == nullptr) {
        return;
    }
    // Qt closes a connection on the bus's own thread and there disconnects every receiver still
    // hooked on it, which may be while this one is being freed here. Qt unhooks a receiver on its
    // destroyed signal only while that thread runs, and a watcher's destructor unhooks nothing,
    // so both are taken off the bus here.
    m_watcher->removeWatchedService(Mpris::kSpotifyName);
    forEachPlayerSignal([this](const QString &interface, const QString &name, const char *slot) {
        m_bus.disconnect(Mpris::kSpotifyName, Mpris::kPath, interface, name, this, slot);
    });
}

Connection MprisSpotifyApplication::observe(std::function<void(const SpotifyUserInfo &)> handler)
{
    auto connection = m_reports.connect(std::move(handler));
    startWatching();
    return connection;
}

void MprisSpotifyApplication::startWatching()
{
    if (m_watcher != nullptr || !m_bus.isConnected()) {
        return;
    }
    m_watcher = new QDBusServiceWatcher(
        Mpris::kSpotifyName, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString &, const QString &, const QString &newOwner) {
            if (newOwner.isEmpty()) {
                reportStopped();
            } else {
                readProperties();
            }
        });
    forEachPlayerSignal([this](const QString &interface, const QString &name, const char *slot) {
        m_bus.connect(Mpris::kSpotifyName, Mpris::kPath, interface, name, this, slot);
    });
    readProperties();
}

void MprisSpotifyApplication::onPropertiesChanged(
    const QString &interface, const QVariantMap &, const QStringList &)
{
    if (interface == Mpris::kPlayerInterface) {
        readProperties();
    }
}

void MprisSpotifyApplication::onSeeked(qlonglong)
{
    readProperties();
}

void MprisSpotifyApplication::readProperties()
{
    const quint64 generation = ++m_readGeneration;
    auto message = QDBusMessage::createMethodCall(
        Mpris::kSpotifyName, Mpris::kPath, Mpris::kPropertiesInterface, QStringLiteral("GetAll"));
    message << Mpris::kPlayerInterface;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, generation](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *call;
            if (generation != m_readGeneration) {
                return;
            }
            if (reply.isError()) {
                // No owner, or it does not answer: as far as we can tell it is not playing.
                reportStopped();
                return;
            }
            m_reports.emit(userInfo(reply.value()));
        });
}

void MprisSpotifyApplication::reportStopped()
{
    ++m_readGeneration;
    m_reports.emit(SpotifyUserInfo{{"Player State", std::string("Stopped")}});
}

SpotifyUserInfo MprisSpotifyApplication::userInfo(const QVariantMap &properties)
{
    const auto state = MprisPlayerState::fromProperties(properties);
    SpotifyUserInfo info;
    info["Player State"] = state.status.toStdString();
    if (!state.title.isEmpty()) {
        info["Name"] = state.title.toStdString();
    }
    if (!state.artists.isEmpty()) {
        info["Artist"] = state.artists.join(QStringLiteral(", ")).toStdString();
    }
    if (!state.album.isEmpty()) {
        info["Album"] = state.album.toStdString();
    }
    if (state.lengthMicroseconds) {
        info["Duration"] = static_cast<double>(*state.lengthMicroseconds) / 1000.0;
    }
    if (state.positionMicroseconds) {
        info["Playback Position"] = static_cast<double>(*state.positionMicroseconds) / 1e6;
    }
    if (!state.trackID.isEmpty()) {
        info["Track ID"] = state.trackID.toStdString();
    }
    return info;
}

void MprisSpotifyApplication::open()
{
    for (const auto &entry :
        {QStringLiteral("spotify.desktop"), QStringLiteral("com.spotify.Client.desktop"),
            QStringLiteral("spotify_spotify.desktop")}) {
        const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
        if (path.isEmpty()) {
            continue;
        }
        QStringList command = desktopEntryCommand(path);
        if (command.isEmpty()) {
            continue;
        }
        const QString program = command.takeFirst();
        QProcess::startDetached(program, command);
        return;
    }
}

} // namespace brimlet
