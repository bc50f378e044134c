#pragma once

#include "core/Signal.h"
#include "core/rack/WidgetLayout.h"

#include <QWidget>

namespace brimlet {

class RunningTimerView;
class TimerModel;
class TimerPickerView;

/// The timer's rack tile: the picker while no countdown exists, the running view while one does.
class TimerWidget final : public QWidget
{
    Q_OBJECT

public:
    /// \p timer must outlive the view.
    TimerWidget(TimerModel &timer, WidgetSize size, QWidget *parent = nullptr);

    RunningTimerView *running() const { return m_running; }
    TimerPickerView *picker() const { return m_picker; }

private:
    void follow();

    TimerModel &m_timer;
    RunningTimerView *m_running;
    TimerPickerView *m_picker;
    Connection m_timerConnection;
};

} // namespace brimlet
