#pragma once

#include "core/rack/WidgetLayout.h"
#include "core/timer/TimerFace.h"

#include <QWidget>

#include <vector>

namespace brimlet {

class AccentFollower;
class BrimletLabel;
class EasedValue;
class FittedText;
class KeyRow;
class SegmentedMeter;
class StatusLight;
class TimerModel;
class ViewTimeline;

/// The timer tile while a countdown exists: the time left, a blinking lamp, a draining meter and
/// the Pause or Resume, +1, +5 and End keys. Redrawn four times a second while it shows.
class RunningTimerView final : public QWidget
{
    Q_OBJECT

public:
    /// \p timer must outlive the view.
    RunningTimerView(TimerModel &timer, WidgetSize size, QWidget *parent = nullptr);

    /// Reads the countdown at the model's present moment.
    void redraw();

    BrimletLabel *header() const { return m_header; }
    StatusLight *lamp() const { return m_lamp; }
    FittedText *time() const { return m_time; }
    SegmentedMeter *meter() const { return m_meter; }
    KeyRow *keys() const { return m_keys; }
    ViewTimeline *timeline() const { return m_timeline; }
    /// How far the view's colours stand toward the urgent tint, 0...1: it eases there and back.
    EasedValue *urgency() const { return m_urgency; }

private:
    /// Colours the lamp, time, meter and Pause or Resume key for the urgency as it stands.
    void applyTint();

    TimerModel &m_timer;
    WidgetSize m_size;
    RunningTimerFace m_face;
    bool m_shownFace = false;
    BrimletLabel *m_header;
    StatusLight *m_lamp;
    FittedText *m_time;
    SegmentedMeter *m_meter;
    KeyRow *m_keys;
    /// The keys as last drawn: a click does what its key showed.
    std::vector<TimerKey> m_drawnKeys;
    ViewTimeline *m_timeline;
    EasedValue *m_urgency;
    AccentFollower *m_accent;
};

} // namespace brimlet
