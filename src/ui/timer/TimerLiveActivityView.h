#pragma once

#include "core/shell/LiveActivityMetrics.h"
#include "core/shell/Rect.h"

#include <QWidget>

namespace brimlet {

class AccentFollower;
class EasedValue;
class FittedText;
class SegmentedMeter;
class TimerModel;
class ViewTimeline;

/// The running timer beside the closed notch: a draining meter in the left wing and the time
/// left in the right one, redrawn four times a second while it shows. Draws nothing without a
/// countdown.
class TimerLiveActivityView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kMeterWidth = 25;

    /// \p timer and the text measure behind \p metrics must outlive the view.
    TimerLiveActivityView(TimerModel &timer, const LiveActivityMetrics &metrics, Size notchSize,
        QWidget *parent = nullptr);

    void redraw();
    /// The width of each wing for the present countdown; 0 without one.
    double wingWidth() const;

    SegmentedMeter *meter() const { return m_meter; }
    FittedText *time() const { return m_time; }
    ViewTimeline *timeline() const { return m_timeline; }
    /// How far the meter and the time stand toward the urgent tint, 0...1.
    EasedValue *urgency() const { return m_urgency; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void applyTint();

    TimerModel &m_timer;
    LiveActivityMetrics m_metrics;
    Size m_notch;
    SegmentedMeter *m_meter;
    FittedText *m_time;
    ViewTimeline *m_timeline;
    EasedValue *m_urgency;
    AccentFollower *m_accent;
    bool m_shownFace = false;
};

} // namespace brimlet
