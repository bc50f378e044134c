#include "support/ManualScheduler.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

ManualScheduler::ManualScheduler(FakeClock &clock) : m_clock(clock) {}

Task ManualScheduler::after(Seconds delay, std::function<void()> work)
{
    if (!std::isfinite(delay.count()) || delay.count() < 0) {
        delay = Seconds(0);
    }
    auto state = std::make_shared<TaskState>();
    schedule(m_clock.monotonicNow() + std::chrono::round<MonotonicTime::duration>(delay), state,
        std::move(work));
    return Task(std::move(state));
}

void ManualScheduler::post(std::function<void()> work)
{
    schedule(m_clock.monotonicNow(), std::make_shared<TaskState>(), std::move(work));
}

void ManualScheduler::runInBackground(
    std::shared_ptr<TaskState> state, std::function<std::function<void()>()> work)
{
    schedule(m_clock.monotonicNow(), state, [state, work = std::move(work)] {
        auto then = work();
        if (!state->isCancelled()) {
            then();
        }
    });
}

void ManualScheduler::schedule(
    MonotonicTime due, std::shared_ptr<TaskState> state, std::function<void()> work)
{
    m_entries.push_back({due, m_nextOrder++, std::move(state), std::move(work)});
}

bool ManualScheduler::runNextDueBy(MonotonicTime limit)
{
    std::erase_if(m_entries, [](const Entry &entry) { return entry.state->isCancelled(); });
    const auto next =
        std::min_element(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
    if (next == m_entries.end() || next->due > limit) {
        return false;
    }
    Entry entry = std::move(*next);
    m_entries.erase(next);
    if (entry.due > m_clock.monotonicNow()) {
        m_clock.advance(entry.due - m_clock.monotonicNow());
    }
    entry.work();
    return true;
}

void ManualScheduler::advance(Seconds by)
{
    const auto limit = m_clock.monotonicNow() + std::chrono::round<MonotonicTime::duration>(by);
    while (runNextDueBy(limit)) {}
    if (limit > m_clock.monotonicNow()) {
        m_clock.advance(limit - m_clock.monotonicNow());
    }
}

std::size_t ManualScheduler::pendingCount() const
{
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(),
        [](const Entry &entry) { return !entry.state->isCancelled(); }));
}

std::optional<Seconds> ManualScheduler::nextDelay() const
{
    std::optional<MonotonicTime> earliest;
    for (const auto &entry : m_entries) {
        if (!entry.state->isCancelled() && (!earliest || entry.due < *earliest)) {
            earliest = entry.due;
        }
    }
    if (!earliest) {
        return std::nullopt;
    }
    return Seconds(*earliest - m_clock.monotonicNow());
}

} // namespace brimlet
