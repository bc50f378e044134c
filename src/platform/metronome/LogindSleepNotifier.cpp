#include "platform/metronome/LogindSleepNotifier.h"

namespace brimlet {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSignal = QStringLiteral("PrepareForSleep");

} // namespace

LogindSleepNotifier::LogindSleepNotifier(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
    // Naming the service makes the bus deliver the signal only from logind's own connection, so
    // another client cannot stop the metronome by sending the same signal.
    m_bus.connect(kService, kPath, kInterface, kSignal, this, SLOT(prepareForSleep(bool)));
}

LogindSleepNotifier::~LogindSleepNotifier()
{
    m_bus.disconnect(kService, kPath, kInterface, kSignal, this, SLOT(prepareForSleep(bool)));
}

Connection LogindSleepNotifier::onWillSleep(std::function<void()> handler)
{
    return m_willSleep.connect(std::move(handler));
}

void LogindSleepNotifier::prepareForSleep(bool starting)
{
    // The same signal with false announces the wake-up, which changes nothing here.
    if (starting) {
        m_willSleep.emit();
    }
}

} // namespace brimlet
