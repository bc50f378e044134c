#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace brimlet {

/// Spins the event loop until \p done or the deadline; whether \p done held. It is not asked
/// again once it held: what passes on its way, as an animating window's size, may be gone by
/// then. The deadline is generous, for a loaded machine: a test only waits it out when it fails.
inline bool waitFor(const std::function<bool()> &done, int deadlineMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() >= deadlineMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is queued: do not spin a core meanwhile.
        QThread::msleep(1);
    }
    return true;
}

/// Lets the event loop run for \p milliseconds: for events already on their way, or to show
/// that something does not happen.
inline void settle(int milliseconds = 200)
{
    waitFor([] { return false; }, milliseconds);
}

} // namespace brimlet
