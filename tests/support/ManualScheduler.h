#pragma once

#include "core/Scheduler.h"
#include "support/FakeClock.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brimlet {

/// A scheduler for tests: nothing runs until the test advances it. Advancing moves the linked
/// fake clock to each due task in turn and runs tasks in time order (posted work first, then by due
/// time, ties in the order they were scheduled). Background work runs on the calling thread when
/// its turn comes, like posted work.
class ManualScheduler final : public Scheduler
{
public:
    /// \p clock must outlive the scheduler.
    explicit ManualScheduler(FakeClock &clock);

    Task after(Seconds delay, std::function<void()> work) override;
    void post(std::function<void()> work) override;

    /// Moves time forward by \p by, running everything due on the way, including work that the
    /// tasks themselves schedule within the interval.
    void advance(Seconds by);
    /// Runs posted work and tasks due now, without moving time.
    void runPending() { advance(Seconds(0)); }
    /// Number of tasks still waiting and not cancelled.
    std::size_t pendingCount() const;
    /// Time until the next live task, if any.
    std::optional<Seconds> nextDelay() const;

protected:
    void runInBackground(
        std::shared_ptr<TaskState> state, std::function<std::function<void()>()> work) override;

private:
    struct Entry {
        MonotonicTime due;
        std::uint64_t order = 0;
        std::shared_ptr<TaskState> state;
        std::function<void()> work;
    };

    void schedule(MonotonicTime due, std::shared_ptr<TaskState> state, std::function<void()> work);
    bool runNextDueBy(MonotonicTime limit);

    FakeClock &m_clock;
    std::vector<Entry> m_entries;
    std::uint64_t m_nextOrder = 0;
};

} // namespace brimlet
