#pragma once

#include "core/Clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace brimlet {

/// The frames of an animation: calls back at a steady pace, with the time since the frame
/// before, until stopped. A frame late by more than three intervals (a busy machine, a stalled
/// event loop) counts as three, so the animation slows for a moment rather than jumping.
class FrameLoop final : public QObject
{
    Q_OBJECT

public:
    /// \p onFrame gets the time since the frame before, or since the start for the first.
    FrameLoop(std::chrono::milliseconds interval, std::function<void(Seconds)> onFrame,
        QObject *parent = nullptr);

    /// Starts counting from now; a running loop goes on as it was.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    /// The pace of the frames to come.
    void setInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds interval() const { return m_interval; }
    /// The longest time one frame counts.
    Seconds longestFrame() const { return 3 * Seconds(interval()); }
    /// Leaves out the next \p count frames, for an animation that knows they would show nothing
    /// new: the frame after them counts all the time since the last one. 0 brings the next
    /// frame back to its usual place, one interval from now.
    void skipFrames(int count);

private:
    void frame();

    std::function<void(Seconds)> m_onFrame;
    std::chrono::milliseconds m_interval;
    /// Frames left out before the coming one: its elapsed time may be that much longer.
    int m_skipped = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace brimlet
