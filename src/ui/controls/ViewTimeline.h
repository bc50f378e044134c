#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

namespace brimlet {

/// Redraws a view at a steady pace, but only while the view is visible and allowed to run, so a
/// closed or hidden island spends nothing on it.
class ViewTimeline final : public QObject
{
    Q_OBJECT

public:
    /// Watches \p view (which owns the timeline) and calls \p onTick every \p interval while it
    /// shows; also once at once whenever the timeline starts.
    ViewTimeline(QWidget &view, std::chrono::milliseconds interval, std::function<void()> onTick,
        Qt::TimerType type = Qt::CoarseTimer);

    /// A condition of its own besides visibility (the metronome plays, a countdown exists).
    void setAllowed(bool allowed);
    bool isRunning() const { return m_timer.isActive(); }
    /// Waits \p interval for the next tick, counted from now: a view whose picture changes at
    /// known moments sleeps until the next one rather than looking at every frame.
    void setInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds interval() const { return m_timer.intervalAsDuration(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reconsider();

    QWidget &m_view;
    std::function<void()> m_onTick;
    QTimer m_timer;
    bool m_allowed = true;
};

} // namespace brimlet
