#pragma once

#include "core/Signal.h"
#include "core/rack/WidgetLayout.h"
#include "core/timer/TimerFace.h"

#include <QWidget>

#include <vector>

namespace brimlet {

class AccentFollower;
class BrimletLabel;
class FittedText;
class KeyRow;
class ScrollWheelCatcher;
class SegmentedMeter;
class TimerModel;

/// The timer tile without a countdown: the selected length, set by scrolling over it or with the
/// preset keys, where it stands in the table of lengths, and the Start key.
class TimerPickerView final : public QWidget
{
    Q_OBJECT

public:
    /// \p timer must outlive the view.
    TimerPickerView(TimerModel &timer, WidgetSize size, QWidget *parent = nullptr);

    void redraw();

    BrimletLabel *header() const { return m_header; }
    BrimletLabel *hint() const { return m_hint; }
    FittedText *time() const { return m_time; }
    ScrollWheelCatcher *catcher() const { return m_catcher; }
    SegmentedMeter *meter() const { return m_meter; }
    KeyRow *keys() const { return m_keys; }

private:
    TimerModel &m_timer;
    WidgetSize m_size;
    BrimletLabel *m_header;
    BrimletLabel *m_hint;
    FittedText *m_time;
    ScrollWheelCatcher *m_catcher;
    SegmentedMeter *m_meter;
    KeyRow *m_keys;
    /// The keys as last drawn: a click does what its key showed.
    std::vector<TimerKey> m_drawnKeys;
    AccentFollower *m_accent;
};

} // namespace brimlet
