#pragma once

#include "core/Clock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace brimlet {

/// Shared between a Task handle and the scheduler that holds its work.
class TaskState
{
public:
    void cancel() { m_cancelled.store(true, std::memory_order_release); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_cancelled{false};
};

/// Move-only handle of scheduled work: destroying or cancelling it means the work never runs.
class Task
{
public:
    Task() = default;
    explicit Task(std::shared_ptr<TaskState> state) : m_state(std::move(state)) {}
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    Task(Task &&other) noexcept = default;
    Task &operator=(Task &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    ~Task() { cancel(); }

    void cancel()
    {
        if (m_state) {
            m_state->cancel();
            m_state.reset();
        }
    }
    /// True while the handle still refers to work that has not been cancelled.
    bool isActive() const { return m_state && !m_state->isCancelled(); }

private:
    std::shared_ptr<TaskState> m_state;
};

/// Main-thread timed work. Every "sleep, then do" loop is a chain of after() calls.
class Scheduler
{
public:
    Scheduler() = default;
    Scheduler(const Scheduler &) = delete;
    Scheduler &operator=(const Scheduler &) = delete;
    virtual ~Scheduler() = default;

    /// Runs \p work on the main thread once \p delay has passed, unless the Task is gone by then.
    /// A negative or non-finite delay counts as zero.
    virtual Task after(Seconds delay, std::function<void()> work) = 0;
    /// Runs \p work on the main thread soon; safe to call from any thread.
    virtual void post(std::function<void()> work) = 0;

    /// Runs \p work on a worker thread, then hands its result to \p then on the main thread.
    /// \p then is dropped when the returned Task is gone. \p work must not capture `this`.
    template <typename Work, typename Then> Task background(Work work, Then then)
    {
        using Result = std::invoke_result_t<Work &>;
        auto state = std::make_shared<TaskState>();
        auto thenHolder = std::make_shared<Then>(std::move(then));
        runInBackground(state, [work = std::make_shared<Work>(std::move(work)), thenHolder]() {
            auto result = std::make_shared<Result>((*work)());
            return std::function<void()>(
                [thenHolder, result] { (*thenHolder)(std::move(*result)); });
        });
        return Task(std::move(state));
    }

protected:
    /// Runs \p work off the main thread; the closure it returns runs on the main thread unless
    /// \p state was cancelled by then.
    virtual void runInBackground(
        std::shared_ptr<TaskState> state, std::function<std::function<void()>()> work) = 0;
};

} // namespace brimlet
