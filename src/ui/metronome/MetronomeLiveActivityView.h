#pragma once

#include "core/Signal.h"
#include "core/metronome/MetronomeFace.h"
#include "core/shell/LiveActivityMetrics.h"
#include "core/shell/Rect.h"

#include <QWidget>

namespace brimlet {

class FittedText;
class MetronomeModel;
class ViewTimeline;

/// The playing metronome beside the closed notch: a dot that flashes on every heard beat in the
/// left wing, the tempo in the right one. While it plays it wakes only when the dot lights or goes
/// dark, twice a beat.
class MetronomeLiveActivityView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kDotSide = 8;

    /// \p metronome must outlive the view.
    MetronomeLiveActivityView(MetronomeModel &metronome, const LiveActivityMetrics &metrics,
        Size notchSize, QWidget *parent = nullptr);

    void redraw();
    double wingWidth() const { return m_wing; }
    /// The dot as last drawn.
    BeatDotFace dot() const { return m_dot; }
    /// Where the dot is drawn, in this view's coordinates.
    QRectF dotRect() const;

    FittedText *tempo() const { return m_tempo; }
    ViewTimeline *timeline() const { return m_timeline; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    MetronomeModel &m_metronome;
    /// Measured once: the dot is placed by it on every beat, and measuring text is not cheap.
    double m_wing;
    Size m_notch;
    BeatDotFace m_dot;
    FittedText *m_tempo;
    ViewTimeline *m_timeline;
    Connection m_modelConnection;
};

} // namespace brimlet
