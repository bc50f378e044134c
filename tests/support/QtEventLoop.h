#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace brimlet {

/// Makes sure a QCoreApplication exists, for tests that spin Qt's event loop.
inline void ensureCoreApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "tests";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

/// Spins the event loop until \p done or the deadline; the last answer of \p done.
inline bool waitFor(const std::function<bool()> &done, int deadlineMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < deadlineMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is queued: do not spin a core meanwhile.
        QThread::msleep(1);
    }
    return done();
}

} // namespace brimlet
