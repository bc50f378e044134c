#include "platform/QtScheduler.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cmath>
#include <sys/timerfd.h>
#include <unistd.h>

namespace brimlet {
namespace {

constexpr Seconds kBootClockThreshold{1.0};

} // namespace

QtScheduler::QtScheduler(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(2);
}

QtScheduler::~QtScheduler()
{
    // Workers post their results to this object: let them finish while it still exists.
    finishBackgroundWork();
}

void QtScheduler::finishBackgroundWork()
{
    m_pool.clear();
    m_pool.waitForDone();
}

Task QtScheduler::after(Seconds delay, std::function<void()> work)
{
    auto state = std::make_shared<TaskState>();
    double seconds = delay.count();
    if (!std::isfinite(seconds) || seconds < 0) {
        seconds = 0;
    }
    // Beyond a day nothing the program waits for is meaningful; clamp so integer conversions hold.
    seconds = std::min(seconds, 86400.0 * 365);
    auto run = [state, work = std::move(work)] {
        if (!state->isCancelled()) {
            work();
        }
    };
    if (Seconds(seconds) >= kBootClockThreshold) {
        afterOnBootClock(std::chrono::duration_cast<std::chrono::nanoseconds>(Seconds(seconds)),
            state, std::move(run));
    } else {
        const auto milliseconds = static_cast<int>(std::ceil(seconds * 1000));
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, this, std::move(run));
    }
    return Task(std::move(state));
}

void QtScheduler::afterOnBootClock(
    std::chrono::nanoseconds delay, std::shared_ptr<TaskState> state, std::function<void()> work)
{
    const int descriptor = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (descriptor < 0) {
        QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(delay),
            Qt::PreciseTimer, this, std::move(work));
        return;
    }
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(delay.count() / 1'000'000'000);
    spec.it_value.tv_nsec = static_cast<long>(delay.count() % 1'000'000'000);
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) {
        spec.it_value.tv_nsec = 1;
    }
    timerfd_settime(descriptor, 0, &spec, nullptr);
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    // A poll timer lets a cancelled long wait give back its descriptor without waiting it out.
    auto *sweep = new QTimer(notifier);
    sweep->setInterval(std::chrono::seconds(5));
    auto finished = std::make_shared<bool>(false);
    auto finish = [notifier, descriptor, finished] {
        if (*finished) {
            return;
        }
        *finished = true;
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(descriptor);
    };
    connect(sweep, &QTimer::timeout, notifier, [state, finish] {
        if (state->isCancelled()) {
            finish();
        }
    });
    sweep->start();
    connect(
        notifier, &QSocketNotifier::activated, this, [finish, finished, work = std::move(work)] {
            if (*finished) {
                return;
            }
            finish();
            work();
        });
}

void QtScheduler::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void QtScheduler::runInBackground(
    std::shared_ptr<TaskState> state, std::function<std::function<void()>()> work)
{
    m_pool.start([this, state, work = std::move(work)] {
        auto then = work();
        QMetaObject::invokeMethod(
            this,
            [state, then = std::move(then)] {
                if (!state->isCancelled()) {
                    then();
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace brimlet
