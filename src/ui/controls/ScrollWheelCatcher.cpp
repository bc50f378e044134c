#include "ui/controls/ScrollWheelCatcher.h"

#include "ui/controls/WheelReading.h"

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
    const WheelReading reading = WheelReading::of(*event);
    // The same finger movement gives the same sign whatever the natural-scrolling setting.
    const double delta = reading.isInverted ? -reading.delta.dy : reading.delta.dy;
    const int steps = m_stepper.steps(delta, reading.delta.isPrecise);
    if (steps != 0 && m_onSteps) {
        m_onSteps(steps);
    }
}

} // namespace brimlet
