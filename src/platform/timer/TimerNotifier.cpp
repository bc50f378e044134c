#include "platform/timer/TimerNotifier.h"

#include "core/timer/TimerFormat.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace brimlet {

struct TimerNotifier::State {
    explicit State(const QDBusConnection &bus) : bus(bus) {}
    QDBusConnection bus;
    /// What the service called our last notice, so the next one replaces it.
    uint lastId = 0;
};

TimerNotifier::TimerNotifier() : TimerNotifier(QDBusConnection::sessionBus()) {}

TimerNotifier::TimerNotifier(const QDBusConnection &bus) : m_state(std::make_shared<State>(bus)) {}

TimerNotifier::~TimerNotifier() = default;

void TimerNotifier::timerFinished(Seconds duration)
{
    // Without a bus nothing can be shown, and a call on it would never report back.
    if (!m_state->bus.isConnected()) {
        return;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString body = QStringLiteral("Your ")
        + QString::fromStdString(TimerFormat::lengthDescription(duration))
        + QStringLiteral(" timer finished.");
    // The timer plays its own sound, so the service must not add one.
    const QVariantMap hints{{QStringLiteral("suppress-sound"), true}};
    message << QStringLiteral("Brimlet") << m_state->lastId << QString()
            << QStringLiteral("Timer done") << body << QStringList() << hints << -1;

    auto *watcher = new QDBusPendingCallWatcher(m_state->bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [weak = std::weak_ptr<State>(m_state)](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusPendingReply<uint> reply = *call;
            const auto state = weak.lock();
            if (state && reply.isValid()) {
                state->lastId = reply.value();
            }
        });
}

} // namespace brimlet
