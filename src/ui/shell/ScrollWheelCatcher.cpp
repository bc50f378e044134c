#include "ui/shell/ScrollWheelCatcher.h"

#include <QWheelEvent>

namespace brimlet {

ScrollWheelCatcher::ScrollWheelCatcher(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void ScrollWheelCatcher::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // The coasting after a trackpad flick is not the user's scrolling.
    if (event->phase() == Qt::ScrollMomentum) {
        return;
    }
    // Trackpads report points moved; wheels report notches in eighths of a degree.
    const bool isPrecise = !event->pixelDelta().isNull();
    double delta = isPrecise ? event->pixelDelta().y() : event->angleDelta().y();
    // The same finger movement gives the same sign whatever the natural-scrolling setting.
    if (event->inverted()) {
        delta = -delta;
    }
    const int steps = m_stepper.steps(delta, isPrecise);
    if (steps != 0 && m_onSteps) {
        m_onSteps(steps);
    }
}

} // namespace brimlet
