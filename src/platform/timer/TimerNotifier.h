#pragma once

#include "core/timer/TimerNotifying.h"

#include <memory>

class QDBusConnection;

namespace brimlet {

/// Posts "Timer done" through the desktop's notification service; each new notice replaces the
/// previous one. Without a notification service nothing is shown.
class TimerNotifier final : public TimerNotifying
{
public:
    /// On the session bus.
    TimerNotifier();
    explicit TimerNotifier(const QDBusConnection &bus);
    ~TimerNotifier() override;

    /// Desktop notifications need no permission: nothing to ask.
    void requestPermission() override {}
    void timerFinished(Seconds duration) override;

private:
    struct State;
    static void post(const std::shared_ptr<State> &state, Seconds duration);

    std::shared_ptr<State> m_state;
};

} // namespace brimlet
