/*
 * Fixtures shared by the bus tests: a private copy of the now-playing adapter, a music model wired
 * to real platform services, a scripted MPRIS player, and two loopback servers for cover
 * downloads. FakeMprisPlayer answers property reads and player commands from state that play and
 * setDenying change under one mutex, and it announces each change as a PropertiesChanged signal.
 * LoopbackTlsServer makes a self-signed certificate with openssl, makes the whole process trust
 * it, and answers each request with the response routed to its path; CountingTcpServer only counts
 * connections, so a test can show that nothing went over plain http.
 */
#pragma once

#include "core/music/MusicModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "platform/QtScheduler.h"
#include "platform/SystemClock.h"
#include "platform/music/AdapterProcessRunner.h"
#include "platform/music/MprisPlayer.h"
#include "platform/music/MprisScriptRunner.h"
#include "platform/music/MprisSpotifyApplication.h"
#include "platform/music/QtCoverImages.h"
#include "support/QtEventLoop.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

namespace brimlet {

/// This test process's own copy of the now-playing adapter. A running Brimlet ends every adapter
/// at its own path whose parent is not a Brimlet, and so does the orphan sweep under test: the
/// window-system tests start real Brimlets beside these tests, and these tests run beside each
/// other, so each keeps its adapters at a path nobody else sweeps.
inline const QString &privateAdapter()
{
    // Built on the first call only; the folder is static too, so the copy lives until the process
    // ends, and later calls return the same path.
    static const QString path = [] {
        static QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("brimlet-nowplaying"));
        QFile::copy(QStringLiteral(BRIMLET_NOWPLAYING_PATH), copy);
        // Owner-only read, write and execute, so the copy can run.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return copy;
    }();
    return path;
}

/// A music model over the real platform services and this process's own adapter.
struct AdapterMusicModel {
    MemorySettingsStore settings;
    MprisScriptRunner scripts;
    AdapterProcessRunner runner{privateAdapter()};
    MprisSpotifyApplication spotify;
    QtCoverImages covers;
    SystemClock clock;
    QtScheduler scheduler;
    // Declared after every service it takes, so each is built before the model and destroyed after
    // it.
    MusicModel model{settings, scripts, runner, spotify, covers, clock, scheduler};
};

/// An MPRIS player (Spotify unless told otherwise) on its own connection to the test's private
/// bus.
class FakeMprisPlayer final : public QDBusVirtualObject
{
public:
    explicit FakeMprisPlayer(
        QString name = Mpris::kSpotifyName, QString identity = QStringLiteral("Spotify"))
        : m_name(std::move(name)), m_identity(std::move(identity))
    {
        // A connection of its own, named after the player; the player's bus name is only taken by
        // appear.
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name));
        // Every call to the MPRIS object path on this connection goes to handleMessage.
        m_bus->registerVirtualObject(Mpris::kPath, this);
    }
    ~FakeMprisPlayer() override
    {
        // The name goes first, so watchers see the player leave, then the object; the handle is
        // dropped before the named connection is closed.
        m_bus->unregisterService(m_name);
        m_bus->unregisterObject(Mpris::kPath);
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_name);
    }

    // False when the connection failed or the name could not be taken.
    bool appear() { return m_bus->isConnected() && m_bus->registerService(m_name); }
    // Gives up the bus name but stays connected, which watchers see as the player quitting.
    void quit() { m_bus->unregisterService(m_name); }

    /// Changes the track and state and announces it.
    void play(const QString &status, const QString &title, const QString &trackID,
        const QString &artUrl = {}, qint64 positionUs = 0)
    {
        // Built under the lock, sent after the lock is released.
        QVariantMap changed;
        {
            std::lock_guard lock(m_mutex);
            m_status = status;
            m_positionUs = positionUs;
            // Apart from title, track ID and cover, every track has the same metadata: two
            // artists, an album and a length of 215000000 microseconds, which is 215 seconds.
            m_metadata = {
                {QStringLiteral("xesam:title"), title},
                {QStringLiteral("xesam:artist"),
                    QStringList{QStringLiteral("Band"), QStringLiteral("Guest")}},
                {QStringLiteral("xesam:album"), QStringLiteral("Album")},
                {QStringLiteral("mpris:length"), qlonglong(215000000)},
                {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackID))},
                {QStringLiteral("mpris:artUrl"), artUrl},
            };
            changed = {{QStringLiteral("PlaybackStatus"), m_status},
                {QStringLiteral("Metadata"), m_metadata}};
        }
        auto signal = QDBusMessage::createSignal(
            Mpris::kPath, Mpris::kPropertiesInterface, QStringLiteral("PropertiesChanged"));
        // Interface, changed properties, and an empty list of invalidated ones: the arguments a
        // PropertiesChanged signal carries.
        signal << Mpris::kPlayerInterface << changed << QStringList();
        m_bus->send(signal);
    }

    void setDenying(bool denying)
    {
        std::lock_guard lock(m_mutex);
        m_denying = denying;
    }
    QStringList calls()
    {
        std::lock_guard lock(m_mutex);
        // Returned as a copy taken under the lock.
        return m_calls;
    }

    QString introspect(const QString &) const override { return {}; }
    // Position, in microseconds, is only given by GetAll; a Get of Identity answers with the
    // identity, and a Get of any other property answers with the metadata. Player commands are
    // recorded in m_calls unless denying is on, when they fail with AccessDenied and are not
    // recorded; anything else gets UnknownMethod. Returning true every time tells Qt the message
    // was handled.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        std::lock_guard lock(m_mutex);
        QDBusConnection bus(connection);
        const QString member = message.member();
        if (message.interface() == Mpris::kPropertiesInterface
            && member == QStringLiteral("GetAll")) {
            const QVariantMap all{{QStringLiteral("PlaybackStatus"), m_status},
                {QStringLiteral("Metadata"), m_metadata},
                {QStringLiteral("Position"), qlonglong(m_positionUs)}};
            bus.send(message.createReply(QVariant(all)));
        } else if (message.interface() == Mpris::kPropertiesInterface
            && member == QStringLiteral("Get")
            && message.arguments().value(1).toString() == QStringLiteral("Identity")) {
            bus.send(message.createReply(QVariant::fromValue(QDBusVariant(m_identity))));
        } else if (message.interface() == Mpris::kPropertiesInterface
            && member == QStringLiteral("Get")) {
            bus.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant(m_metadata)))));
        } else if (message.interface() == Mpris::kPlayerInterface) {
            if (m_denying) {
                bus.send(message.createErrorReply(
                    QDBusError::AccessDenied, QStringLiteral("not allowed")));
            } else {
                m_calls.append(member);
                bus.send(message.createReply());
            }
        } else {
            bus.send(message.createErrorReply(QDBusError::UnknownMethod, member));
        }
        return true;
    }

private:
    QString m_name;
    QString m_identity;
    std::unique_ptr<QDBusConnection> m_bus;
    std::mutex m_mutex;
    QString m_status = QStringLiteral("Stopped");
    QVariantMap m_metadata;
    qint64 m_positionUs = 0;
    bool m_denying = false;
    QStringList m_calls;
};

/// Serves fixed bodies over TLS on loopback with a certificate made for the test, which the
/// process trusts from then on.
class LoopbackTlsServer
{
public:
    struct Response {
        QByteArray status = "200 OK";
        QByteArray headers;
        QByteArray body;
    };

    /// Whether openssl, which makes the certificate, is installed: the only reason to go without
    /// the server.
    static bool isAvailable()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty();
    }

    /// Makes the certificate and listens; a failure says why.
    ::testing::AssertionResult start(const std::filesystem::path &folder)
    {
        const QString key = QString::fromStdString((folder / "key.pem").string());
        const QString cert = QString::fromStdString((folder / "cert.pem").string());
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"),
                QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // Making a key can take long on a loaded machine: only a failing openssl waits this out.
        if (!openssl.waitForFinished(120000) || openssl.exitStatus() != QProcess::NormalExit
            || openssl.exitCode() != 0) {
            return ::testing::AssertionFailure()
                << "openssl made no certificate: " << openssl.errorString().toStdString() << ": "
                << openssl.readAll().toStdString();
        }
        QFile keyFile(key);
        QFile certFile(cert);
        if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
            return ::testing::AssertionFailure() << "openssl left no key or certificate";
        }
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
        m_server.setSslConfiguration(configuration);

        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(certificate);
        // Changes the default for the whole process: every TLS connection set up from here on
        // trusts this certificate.
        QSslConfiguration::setDefaultConfiguration(trusting);

        // Takes every connection waiting, not just one, each time the signal fires.
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (auto *socket = m_server.nextPendingConnection()) {
                serve(socket);
            }
        });
        // Listening on loopback with no port given takes a free one, which address reads back.
        if (!m_server.listen(QHostAddress::LocalHost)) {
            return ::testing::AssertionFailure()
                << "cannot listen on loopback: " << m_server.errorString().toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    QString address(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // A later route for the same path replaces the earlier one.
    void route(const QByteArray &path, Response response) { m_routes[path] = std::move(response); }
    // Zero for a path never asked for.
    int requests(const QByteArray &path) const { return m_requests.value(path); }

private:
    void serve(QTcpSocket *socket)
    {
        // One buffer per connection, kept alive by the lambda, gathers the bytes until the request
        // headers end.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n")) {
                return;
            }
            // The path is the second space-separated word of the request line: for GET /cover.png
            // HTTP/1.1 it is /cover.png.
            const QByteArray path = buffer->split(' ').value(1);
            // Counted for every path, routed or not.
            ++m_requests[path];
            const Response response = m_routes.value(path, Response{"404 Not Found", {}, {}});
            // Route headers must each end in CRLF; the bare CRLF after them closes the header
            // block. The server closes the connection after each response, and deleteLater frees
            // the socket once it is disconnected.
            socket->write("HTTP/1.1 " + response.status
                + "\r\nContent-Length: " + QByteArray::number(response.body.size())
                + "\r\nConnection: close\r\n" + response.headers + "\r\n" + response.body);
            socket->disconnectFromHost();
        });
    }

    QSslServer m_server;
    QMap<QByteArray, Response> m_routes;
    QMap<QByteArray, int> m_requests;
};

/// A plain-text listener that only counts who connects: nothing may ever reach it.
class CountingTcpServer
{
public:
    bool start()
    {
        // Each connection is counted, closed unread and freed.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (auto *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                socket->close();
                socket->deleteLater();
            }
        });
        if (!m_server.listen(QHostAddress::LocalHost)) {
            return ::testing::AssertionFailure()
                << "cannot listen on loopback: " << m_server.errorString().toStdString();
        }
        return ::testing::AssertionSuccess();
    }
    QString address(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    int m_connections = 0;
};

} // namespace brimlet
