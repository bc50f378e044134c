/*
 * Stacks the picker and the running view in a QStackedLayout and switches between them on each
 * state change of the timer model: the running view while a countdown exists, the picker
 * otherwise. follow redraws the chosen page before making it current, and runs once at
 * construction.
 */
#include "ui/timer/TimerWidget.h"

#include "core/timer/TimerModel.h"
#include "ui/timer/RunningTimerView.h"
#include "ui/timer/TimerPickerView.h"

#include <QStackedLayout>

namespace brimlet {

TimerWidget::TimerWidget(TimerModel &timer, WidgetSize size, QWidget *parent)
    : QWidget(parent), m_timer(timer), m_running(new RunningTimerView(timer, size, this)),
      m_picker(new TimerPickerView(timer, size, this))
{
    setFixedWidth(int(widget_id::width(WidgetID::Timer, size)));
    auto *pages = new QStackedLayout(this);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(m_picker);
    pages->addWidget(m_running);
    m_timerConnection = m_timer.onStateChange.connect([this] { follow(); });
    follow();
}

void TimerWidget::follow()
{
    // The layout set in the constructor is the QStackedLayout, which makes this cast valid.
    auto *pages = static_cast<QStackedLayout *>(layout());
    if (m_timer.countdown()) {
        m_running->redraw();
        pages->setCurrentWidget(m_running);
    } else {
        m_picker->redraw();
        pages->setCurrentWidget(m_picker);
    }
}

} // namespace brimlet
