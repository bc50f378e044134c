/*
 * Tests LogindSleepNotifier on a private dbus-daemon started for each test, with named connections
 * for a fake logind, an unrelated sender and the watcher. The callback must fire only for
 * PrepareForSleep true from the owner of the login1 name. Without a bus the notifier must stay
 * silent.
 */
#include "platform/metronome/LogindSleepNotifier.h"

#include "support/QtEventLoop.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

/// A private message bus standing in for the system bus.
class LogindSleepNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            GTEST_SKIP() << "no private message bus: dbus-daemon is not installed";
        }
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
        // A loaded machine can take long to start it: only a daemon that fails waits this out.
        waitFor(
            [&] {
                // Each check blocks up to 10 ms for output. The wait ends once a whole address
                // line is readable or the daemon has exited, so a failed start ends early and a
                // slow one gets up to 120 seconds.
                m_daemon.waitForReadyRead(10);
                return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning;
            },
            120000);
        ASSERT_TRUE(m_daemon.canReadLine())
            << "dbus-daemon printed no address: " << m_daemon.errorString().toStdString();
        m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    }

    void TearDown() override
    {
        // Every name handed out by connect is disconnected before the daemon is killed.
        for (const QString &name : m_names) {
            QDBusConnection::disconnectFromBus(name);
        }
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    // Each caller passes a distinct name, because Qt shares connections opened under the same
    // name.
    QDBusConnection connect(const QString &name)
    {
        m_names.push_back(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

    static void sendPrepareForSleep(QDBusConnection &bus, bool starting)
    {
        QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        message << starting;
        bus.send(message);
        // The blocking call returns only after the daemon answers on this connection, by which
        // point the signal sent before it has gone out.
        bus.interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.DBus")); // a round trip
    }

    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

TEST_F(LogindSleepNotifierTest, AnnouncesSleepFromLogindOnly)
{
    QDBusConnection logind = connect(QStringLiteral("logind"));
    QDBusConnection intruder = connect(QStringLiteral("intruder"));
    ASSERT_TRUE(logind.isConnected());
    // Owning the login1 name is what sets this connection apart from the intruder.
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    LogindSleepNotifier notifier(connect(QStringLiteral("watcher")));
    int sleeps = 0;
    const auto connection = notifier.onWillSleep([&] { ++sleeps; });

    sendPrepareForSleep(intruder, true); // not logind: ignored
    sendPrepareForSleep(logind, false); // waking up: nothing to do
    sendPrepareForSleep(logind, true);
    ASSERT_TRUE(waitFor([&] { return sleeps > 0; }));
    settle();
    // settle gives any late signal time to land, so a count of one proves the intruder's signal
    // and the waking signal were both ignored.
    EXPECT_EQ(sleeps, 1);
}

TEST(LogindSleepNotifierWithoutBusTest, StaysSilentWithoutABus)
{
    // Nothing was ever opened under this name, so the connection is unconnected; the notifier must
    // still construct and accept a callback.
    LogindSleepNotifier notifier(QDBusConnection(QStringLiteral("nothing")));
    int sleeps = 0;
    const auto connection = notifier.onWillSleep([&] { ++sleeps; });
    EXPECT_EQ(sleeps, 0);
}

} // namespace
} // namespace brimlet
