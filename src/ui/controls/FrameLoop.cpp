/*
 * Drives per-frame callbacks from a precise QTimer, measuring the real time between frames with
 * m_clock and passing each callback that span, capped. skipFrames stretches a single timer period
 * to leave frames out, and the next frame restores the normal interval.
 */
#include "ui/controls/FrameLoop.h"

#include <algorithm>

namespace brimlet {

FrameLoop::FrameLoop(
    std::chrono::milliseconds interval, std::function<void(Seconds)> onFrame, QObject *parent)
    : QObject(parent), m_onFrame(std::move(onFrame)), m_interval(interval)
{
    m_timer.setInterval(interval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { frame(); });
}

void FrameLoop::start()
{
    if (m_timer.isActive()) {
        return;
    }
    m_clock.start();
    m_skipped = 0;
    m_timer.start(m_interval);
}

void FrameLoop::stop()
{
    m_timer.stop();
}

void FrameLoop::setInterval(std::chrono::milliseconds interval)
{
    m_interval = interval;
    m_timer.setInterval(interval);
}

void FrameLoop::skipFrames(int count)
{
    if (!m_timer.isActive() || count < 0) {
        return;
    }
    // A skip cut short still lets the coming frame count the time already left out.
    m_skipped = std::max(m_skipped, count);
    // One period covers the skipped frames plus the next one: skipping 2 at 16 ms waits 48 ms.
    m_timer.start(m_interval * (count + 1));
}

void FrameLoop::frame()
{
    const Seconds elapsed(double(m_clock.nsecsElapsed()) / 1e9);
    m_clock.restart();
    // The cap grows by each skipped interval: two skipped 16 ms frames allow longestFrame() plus
    // 32 ms.
    const Seconds longest = longestFrame() + m_skipped * Seconds(m_interval);
    // The interval check also restores a timer stretched by a skip.
    if (m_skipped > 0 || m_timer.intervalAsDuration() != m_interval) {
        m_skipped = 0;
        m_timer.start(m_interval);
    }
    m_onFrame(std::min(elapsed, longest));
}

} // namespace brimlet
