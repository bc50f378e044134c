#include "core/agents/RefreshLoop.h"

namespace brimlet {

RefreshLoop::RefreshLoop(Scheduler &scheduler, Seconds interval, std::function<void()> step)
    : m_scheduler(scheduler), m_interval(interval), m_step(std::move(step))
{
}

void RefreshLoop::start()
{
    scheduleNext();
}

void RefreshLoop::scheduleNext()
{
    m_task = m_scheduler.after(m_interval, [this] {
        // Scheduled before the step, so a step that stops the loop ends it for good.
        scheduleNext();
        m_step();
    });
}

} // namespace brimlet
