#pragma once

#include "core/Scheduler.h"

#include <QObject>
#include <QThreadPool>

namespace brimlet {

/// Runs scheduled work on the thread that created it, through Qt's event loop.
///
/// Short waits use precise Qt timers. Waits of a second or more sleep on a timerfd of
/// CLOCK_BOOTTIME, which keeps counting while the machine is suspended, so a countdown that ended
/// during sleep fires at wake-up rather than after the slept time again.
class QtScheduler final : public QObject, public Scheduler
{
    Q_OBJECT

public:
    explicit QtScheduler(QObject *parent = nullptr);
    ~QtScheduler() override;

    Task after(Seconds delay, std::function<void()> work) override;
    void post(std::function<void()> work) override;

    /// Drops background work that has not begun and waits for what is running to end. For the
    /// program's end, before the ports that work reads through are destroyed.
    void finishBackgroundWork();

protected:
    void runInBackground(
        std::shared_ptr<TaskState> state, std::function<std::function<void()>()> work) override;

private:
    void afterOnBootClock(std::chrono::nanoseconds delay, std::shared_ptr<TaskState> state,
        std::function<void()> work);

    QThreadPool m_pool;
};

} // namespace brimlet
