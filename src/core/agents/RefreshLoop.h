#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"

#include <functional>

namespace brimlet {

/// Runs a step at a fixed interval on the scheduler, the first one an interval after start,
/// until stopped or destroyed.
class RefreshLoop
{
public:
    /// \p scheduler must outlive the loop.
    RefreshLoop(Scheduler &scheduler, Seconds interval, std::function<void()> step);

    /// Starts the loop afresh; a loop already running is replaced, never doubled.
    void start();
    void stop() { m_task.cancel(); }
    bool isRunning() const { return m_task.isActive(); }

private:
    void scheduleNext();

    Scheduler &m_scheduler;
    const Seconds m_interval;
    const std::function<void()> m_step;
    Task m_task;
};

} // namespace brimlet
