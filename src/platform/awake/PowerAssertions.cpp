#include "platform/awake/PowerAssertions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <cstdint>
#include <vector>

namespace brimlet {
namespace {

const QString kApplicationName = QStringLiteral("Brimlet");

void releaseDisplay(const QDBusConnection &bus, uint cookie)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
    message << cookie;
    if (bus.isConnected()) {
        QDBusConnection(bus).asyncCall(message);
    }
}

} // namespace

struct PowerAssertions::Holds {
    Holds(const QDBusConnection &sleepBus, const QDBusConnection &displayBus)
        : sleepBus(sleepBus), displayBus(displayBus)
    {
    }

    void release()
    {
        // Closing our copy of the descriptor is what ends logind's inhibitor.
        sleepLocks.clear();
        for (const uint cookie : displayCookies) {
            releaseDisplay(displayBus, cookie);
        }
        displayCookies.clear();
        ++generation;
    }

    QDBusConnection sleepBus;
    QDBusConnection displayBus;
    std::vector<QDBusUnixFileDescriptor> sleepLocks;
    std::vector<uint> displayCookies;
    /// Moves on every release, so answers to earlier requests can tell they are stale.
    std::uint64_t generation = 0;
};

PowerAssertions::PowerAssertions()
    : PowerAssertions(QDBusConnection::systemBus(), QDBusConnection::sessionBus())
{
}

PowerAssertions::PowerAssertions(const QDBusConnection &sleepBus, const QDBusConnection &displayBus)
    : m_holds(std::make_shared<Holds>(sleepBus, displayBus))
{
}

PowerAssertions::~PowerAssertions()
{
    m_holds->release();
}

void PowerAssertions::apply(const std::optional<KeepAwakeHold> &hold)
{
    m_holds->release();
    if (!hold) {
        return;
    }
    const QString name = QString::fromUtf8(powerAssertionName(hold->reason));
    const std::uint64_t generation = m_holds->generation;
    const std::weak_ptr<Holds> weak = m_holds;
    // Each hold asks its own bus. A bus that is missing (no system bus in a container or a
    // minimal session) has nobody to ask, and a call on it would never report back, but it
    // must not keep the other hold from being asked.
    if (m_holds->sleepBus.isConnected()) {
        requestSleepHold(name, generation, weak);
    }
    if (hold->display && m_holds->displayBus.isConnected()) {
        requestDisplayHold(name, generation, weak);
    }
}

void PowerAssertions::requestSleepHold(
    const QString &name, std::uint64_t generation, const std::weak_ptr<Holds> &weak)
{
    QDBusMessage inhibit = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep") << kApplicationName << name << QStringLiteral("block");
    auto *sleepCall = new QDBusPendingCallWatcher(m_holds->sleepBus.asyncCall(inhibit));
    QObject::connect(sleepCall, &QDBusPendingCallWatcher::finished, sleepCall,
        [weak, generation](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
            const auto holds = weak.lock();
            // A stale descriptor is simply dropped with the reply, which closes it.
            if (holds && holds->generation == generation && reply.isValid()
                && reply.value().isValid()) {
                holds->sleepLocks.push_back(reply.value());
            }
        });
}

void PowerAssertions::requestDisplayHold(
    const QString &name, std::uint64_t generation, const std::weak_ptr<Holds> &weak)
{
    QDBusMessage displayInhibit =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
    displayInhibit << kApplicationName << name;
    auto *displayCall = new QDBusPendingCallWatcher(m_holds->displayBus.asyncCall(displayInhibit));
    QObject::connect(displayCall, &QDBusPendingCallWatcher::finished, displayCall,
        [weak, generation, bus = m_holds->displayBus](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusPendingReply<uint> reply = *call;
            if (!reply.isValid()) {
                return;
            }
            const auto holds = weak.lock();
            if (holds && holds->generation == generation) {
                holds->displayCookies.push_back(reply.value());
            } else {
                releaseDisplay(bus, reply.value());
            }
        });
}

} // namespace brimlet
