#pragma once

#include "core/Signal.h"
#include "core/shell/LiveActivityMetrics.h"
#include "core/shell/Rect.h"

#include <QWidget>

namespace brimlet {

class AccentFollower;
class FittedText;
class KeepAwakeModel;
class ViewTimeline;

/// Keep-awake beside the closed notch: a cup in the left wing and the time left (or infinity) in
/// the right one, redrawn every second while it shows.
class KeepAwakeLiveActivityView final : public QWidget
{
    Q_OBJECT

public:
    /// \p keepAwake and the text measure behind \p metrics must outlive the view.
    KeepAwakeLiveActivityView(KeepAwakeModel &keepAwake, const LiveActivityMetrics &metrics,
        Size notchSize, QWidget *parent = nullptr);

    void redraw();
    double wingWidth() const { return m_metrics.keepAwakeWing(); }

    FittedText *icon() const { return m_icon; }
    FittedText *text() const { return m_text; }
    ViewTimeline *timeline() const { return m_timeline; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    KeepAwakeModel &m_keepAwake;
    LiveActivityMetrics m_metrics;
    Size m_notch;
    FittedText *m_icon;
    FittedText *m_text;
    ViewTimeline *m_timeline;
    AccentFollower *m_accent;
    Connection m_modelConnection;
};

} // namespace brimlet
