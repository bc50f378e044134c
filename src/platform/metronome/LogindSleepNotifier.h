#pragma once

#include "core/metronome/SleepNotifying.h"

#include <QDBusConnection>
#include <QObject>

namespace brimlet {

/// Announces sleep from logind's PrepareForSleep signal on the system bus. Without a bus or
/// logind it stays silent.
class LogindSleepNotifier final : public QObject, public SleepNotifying
{
    Q_OBJECT

public:
    explicit LogindSleepNotifier(
        QDBusConnection bus = QDBusConnection::systemBus(), QObject *parent = nullptr);
    ~LogindSleepNotifier() override;

    [[nodiscard]] Connection onWillSleep(std::function<void()> handler) override;

private Q_SLOTS:
    void prepareForSleep(bool starting);

private:
    QDBusConnection m_bus;
    Signal<> m_willSleep;
};

} // namespace brimlet
