#include "ui/controls/FrameLoop.h"

#include <algorithm>

namespace brimlet {

FrameLoop::FrameLoop(
    std::chrono::milliseconds interval, std::function<void(Seconds)> onFrame, QObject *parent)
    : QObject(parent), m_onFrame(std::move(onFrame))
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
    m_timer.start();
}

void FrameLoop::stop()
{
    m_timer.stop();
}

void FrameLoop::setInterval(std::chrono::milliseconds interval)
{
    m_timer.setInterval(interval);
}

void FrameLoop::frame()
{
    const Seconds elapsed(double(m_clock.nsecsElapsed()) / 1e9);
    m_clock.restart();
    m_onFrame(std::min(elapsed, longestFrame()));
}

} // namespace brimlet
