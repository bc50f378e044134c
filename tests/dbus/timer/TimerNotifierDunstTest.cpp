#include "platform/timer/TimerNotifier.h"

#include "support/FakeBusService.h"
#include "support/QtEventLoop.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kDunst = QStringLiteral("org.dunstproject.cmd0");

/// A real notification daemon from the distribution (dunst) on a virtual display, on the test's
/// private bus.
class TimerNotifierDunstTest : public BusTest
{
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString dunst = QStandardPaths::findExecutable(QStringLiteral("dunst"));
        if (xvfb.isEmpty() || dunst.isEmpty()) {
            GTEST_SKIP() << "Xvfb or dunst is not installed (scripts/install-deps installs them)";
        }
        ASSERT_TRUE(startDisplay(xvfb));
        ASSERT_TRUE(m_folder.isValid());
        const QString config = m_folder.filePath(QStringLiteral("dunstrc"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_dunst.setProcessEnvironment(environment);
        m_dunst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_dunst.setStandardOutputFile(QProcess::nullDevice());
        m_dunst.start(dunst, {QStringLiteral("-config"), config});
        ASSERT_TRUE(m_dunst.waitForStarted(5000));
        ASSERT_TRUE(waitFor([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value();
        }));
    }

    void TearDown() override
    {
        for (QProcess *process : {&m_dunst, &m_xvfb}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(3000)) {
                    process->kill();
                    process->waitForFinished(3000);
                }
            }
        }
    }

    /// Starts Xvfb on the first free display number from a pid-based guess.
    bool startDisplay(const QString &xvfb)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int number = 200 + (static_cast<int>(::getpid()) + attempt * 7) % 700;
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
                continue;
            }
            m_display = QStringLiteral(":%1").arg(number);
            m_xvfb.setProcessChannelMode(QProcess::MergedChannels);
            m_xvfb.setStandardOutputFile(QProcess::nullDevice());
            m_xvfb.start(xvfb, {m_display, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_xvfb.waitForStarted(5000)) {
                return false;
            }
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (waitFor(
                    [&] { return QFile::exists(socket) || m_xvfb.state() == QProcess::NotRunning; })
                && m_xvfb.state() == QProcess::Running) {
                return true;
            }
        }
        return false;
    }

    qulonglong dunstCount(const QString &property)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << kDunst << property;
        const QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(get);
        return reply.isValid() ? reply.value().variant().toULongLong() : 0;
    }

    QTemporaryDir m_folder;
    QString m_display;
    QProcess m_xvfb;
    QProcess m_dunst;
};

TEST_F(TimerNotifierDunstTest, SecondFinishReplacesTheFirstBanner)
{
    TimerNotifier notifier;
    notifier.timerFinished(1800s);
    ASSERT_TRUE(waitFor([&] {
        return dunstCount(QStringLiteral("displayedLength"))
            + dunstCount(QStringLiteral("waitingLength"))
            == 1;
    }));
    settle(); // the daemon's answer carries the id the next notice replaces

    notifier.timerFinished(5400s);
    settle(500);
    EXPECT_EQ(
        dunstCount(QStringLiteral("displayedLength")) + dunstCount(QStringLiteral("waitingLength")),
        1u);

    // Closing moves what is shown into the history, where its texts can be read back.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        kService, kPath, kDunst, QStringLiteral("NotificationCloseAll")));
    ASSERT_TRUE(waitFor([&] { return dunstCount(QStringLiteral("historyLength")) == 1; }));
    const QDBusMessage history = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        kService, kPath, kDunst, QStringLiteral("NotificationListHistory")));
    ASSERT_EQ(history.type(), QDBusMessage::ReplyMessage);
    const auto entries = qdbus_cast<QList<QVariantMap>>(history.arguments().value(0));
    ASSERT_EQ(entries.size(), 1);
    const auto text = [&](const char *key) {
        return entries[0].value(QString::fromLatin1(key)).toString().toStdString();
    };
    EXPECT_EQ(text("summary"), "Timer done");
    EXPECT_EQ(text("body"), "Your 1 hr, 30 min timer finished.");
    EXPECT_EQ(text("appname"), "Brimlet");
}

} // namespace
} // namespace brimlet
