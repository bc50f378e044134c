#include "platform/timer/TimerNotifier.h"

#include "core/timer/TimerFormat.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace brimlet {

struct TimerNotifier::State {
    explicit State(const QDBusConnection &bus) : bus(bus) {}
    QDBusConnection bus;
    /// What the service called our last notice, so the next one replaces it.
    uint lastId = 0;
    /// A Notify is on its way and its id not known yet.
    bool waiting = false;
    /// The notice to post once that id is known; only the latest counts.
    std::optional<Seconds> next;
};

void TimerNotifier::post(const std::shared_ptr<State> &state, Seconds duration)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString body = QStringLiteral("Your ")
        + QString::fromStdString(TimerFormat::lengthDescription(duration))
        + QStringLiteral(" timer finished.");
    // The timer plays its own sound, so the service must not add one.
    const QVariantMap hints{{QStringLiteral("suppress-sound"), true}};
    message << QStringLiteral("Brimlet") << state->lastId << QString()
            << QStringLiteral("Timer done") << body << QStringList() << hints << -1;

    state->waiting = true;
    auto *watcher = new QDBusPendingCallWatcher(state->bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [weak = std::weak_ptr<State>(state)](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusPendingReply<uint> reply = *call;
            const auto alive = weak.lock();
            if (!alive) {
                return;
            }
            alive->waiting = false;
            if (reply.isValid()) {
                alive->lastId = reply.value();
            }
            if (const auto next = std::exchange(alive->next, std::nullopt)) {
                post(alive, *next);
            }
        });
}

TimerNotifier::TimerNotifier() : TimerNotifier(QDBusConnection::sessionBus()) {}

TimerNotifier::TimerNotifier(const QDBusConnection &bus) : m_state(std::make_shared<State>(bus)) {}

TimerNotifier::~TimerNotifier() = default;

void TimerNotifier::timerFinished(Seconds duration)
{
    // Without a bus nothing can be shown, and a call on it would never report back.
    if (!m_state->bus.isConnected()) {
        return;
    }
    // A notice sent before the service has named the previous one could not replace it.
    if (m_state->waiting) {
        m_state->next = duration;
        return;
    }
    post(m_state, duration);
}

} // namespace brimlet
