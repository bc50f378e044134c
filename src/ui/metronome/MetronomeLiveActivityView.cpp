/*
 * Draws the metronome's live activity: a beat dot in the leading wing and the tempo, as fitted
 * text, in the trailing wing at notch height. The dot is painted in the accent at the opacity its
 * face gives, and glows while it flashes. Model changes and timeline ticks both call redraw.
 * Redraw updates the tempo, sets the timeline to wake when the dot next changes, and repaints the
 * dot only when its face differs. The timeline runs only while the metronome runs and the view is
 * visible.
 */
#include "ui/metronome/MetronomeLiveActivityView.h"

#include "core/metronome/MetronomeModel.h"
#include "core/shell/ActivityWings.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/ViewTimeline.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <optional>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

constexpr auto kFrame = 16ms; // at most 60 frames a second
constexpr double kDotRadius = 1.5;

} // namespace

MetronomeLiveActivityView::MetronomeLiveActivityView(
    MetronomeModel &metronome, const LiveActivityMetrics &metrics, Size notchSize, QWidget *parent)
    : QWidget(parent), m_metronome(metronome), m_wing(metrics.metronomeWing()), m_notch(notchSize),
      m_tempo(new FittedText(
          BrimletStyle::monospacedFont(12, QFont::DemiBold), BrimletStyle::textPrimary(), this)),
      m_timeline(new ViewTimeline(
          *this, kFrame, [this] { redraw(); }, Qt::PreciseTimer))
{
    m_tempo->setAlignment(Qt::AlignCenter);
    m_modelConnection = m_metronome.onPropertyChange.connect([this] {
        m_timeline->setAllowed(m_metronome.isRunning());
        redraw();
    });
    m_timeline->setAllowed(m_metronome.isRunning());
    redraw();
}

void MetronomeLiveActivityView::redraw()
{
    m_tempo->setText(QString::number(m_metronome.bpm()));
    const std::optional<BeatPhase> phase = m_metronome.beatPhase();
    // The dot changes twice a beat: sleep until the next change, never longer than a frame
    // apart when the beat is not known yet.
    const Seconds wait = phase ? MetronomeFace::untilDotChanges(*phase) : Seconds(kFrame);
    // Rounded up so the wake lands at or after the change, and kept at least 1 ms: a wait of 12.3
    // ms sleeps 13 ms, and a wait of zero still sleeps 1 ms.
    m_timeline->setInterval(
        std::max(std::chrono::milliseconds(1), std::chrono::ceil<std::chrono::milliseconds>(wait)));
    const BeatDotFace dot = MetronomeFace::beatDot(phase);
    if (dot != m_dot) {
        m_dot = dot;
        // The repainted area reaches past the dot by the glow's reach plus a pixel for edge
        // smoothing, so a glow that goes out is erased as well.
        update(dotRect()
                   .adjusted(-BrimletStyle::kGlowReach - 1, -BrimletStyle::kGlowReach - 1,
                       BrimletStyle::kGlowReach + 1, BrimletStyle::kGlowReach + 1)
                   .toAlignedRect());
    }
}

QRectF MetronomeLiveActivityView::dotRect() const
{
    const ActivityWings wings = ActivityWings::place(width(), m_notch.width, wingWidth());
    return {wings.leading.centre() - kDotSide / 2, (height() - kDotSide) / 2, kDotSide, kDotSide};
}

void MetronomeLiveActivityView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = BrimletStyle::accentColor(BrimletStyle::accentOf(this));
    const QRectF square = dotRect();
    if (m_dot.isFlashing) {
        BrimletStyle::paintGlow(painter, square, kDotRadius, accent, 1);
    }
    QColor fill = accent;
    fill.setAlphaF(float(m_dot.opacity));
    QPainterPath shape;
    shape.addRoundedRect(square, kDotRadius, kDotRadius);
    painter.fillPath(shape, fill);
}

void MetronomeLiveActivityView::resizeEvent(QResizeEvent *)
{
    place();
}

void MetronomeLiveActivityView::place()
{
    const ActivityWings wings = ActivityWings::place(width(), m_notch.width, wingWidth());
    // The tempo is as tall as the notch and centred on the view's height; the intersection keeps
    // it from sticking out of the view.
    const double top = (height() - m_notch.height) / 2;
    m_tempo->setGeometry(QRectF(wings.trailing.left, top, wings.trailing.width, m_notch.height)
                             .toAlignedRect()
                             .intersected(rect()));
}

} // namespace brimlet
