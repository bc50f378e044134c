#include "ui/controls/ViewTimeline.h"

#include <QEvent>
#include <QWidget>

namespace brimlet {

ViewTimeline::ViewTimeline(QWidget &view, std::chrono::milliseconds interval,
    std::function<void()> onTick, Qt::TimerType type)
    : QObject(&view), m_view(view), m_onTick(std::move(onTick))
{
    m_timer.setInterval(interval);
    m_timer.setTimerType(type);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_onTick(); });
    m_view.installEventFilter(this);
    reconsider();
}

void ViewTimeline::setAllowed(bool allowed)
{
    m_allowed = allowed;
    reconsider();
}

void ViewTimeline::setInterval(std::chrono::milliseconds interval)
{
    // A running timer restarts from now with the new interval.
    m_timer.setInterval(interval);
}

bool ViewTimeline::eventFilter(QObject *watched, QEvent *event)
{
    // A parent shown or hidden sends these to every child it takes along.
    if (watched == &m_view && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        reconsider();
    }
    return QObject::eventFilter(watched, event);
}

void ViewTimeline::reconsider()
{
    const bool run = m_allowed && m_view.isVisible();
    if (run == m_timer.isActive()) {
        return;
    }
    if (!run) {
        m_timer.stop();
        return;
    }
    m_timer.start();
    m_onTick();
}

} // namespace brimlet
