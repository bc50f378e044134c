/*
 * Draws a running countdown in the two wings beside the notch: a segmented meter centred in the
 * leading wing and the time left in the trailing one. redraw asks TimerFace for the activity face
 * at the model's present time, hands its fraction, text and opacities to the children, sets the
 * urgency target, then re-places them, because the wing width follows the countdown. The eased
 * urgency value and the AccentFollower both call applyTint, which blends the accent toward the
 * urgent colour by that value. The ViewTimeline is built with a 250 ms period and redraw as its
 * callback.
 */
#include "ui/timer/TimerLiveActivityView.h"

#include "core/shell/ActivityWings.h"
#include "core/timer/TimerFace.h"
#include "core/timer/TimerModel.h"
#include "ui/controls/AccentFollower.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/EasedValue.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/SegmentedMeter.h"
#include "ui/controls/ViewTimeline.h"

#include <cmath>

namespace brimlet {

using namespace std::chrono_literals;

TimerLiveActivityView::TimerLiveActivityView(
    TimerModel &timer, const LiveActivityMetrics &metrics, Size notchSize, QWidget *parent)
    : QWidget(parent), m_timer(timer), m_metrics(metrics), m_notch(notchSize),
      m_meter(new SegmentedMeter({6, 10, 1.5, false, false, std::nullopt}, this)),
      m_time(new FittedText(
          BrimletStyle::monospacedFont(12, QFont::DemiBold), BrimletStyle::textPrimary(), this)),
      m_timeline(new ViewTimeline(*this, 250ms, [this] { redraw(); })),
      m_urgency(new EasedValue(
          TimerFace::kTintChange, 0, [this] { applyTint(); }, this)),
      m_accent(new AccentFollower(*this, [this] { applyTint(); }))
{
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setRoll(TimerFace::kTimeRoll);
    // Drawn once at construction, so without a countdown both children start hidden.
    redraw();
}

double TimerLiveActivityView::wingWidth() const
{
    const auto &countdown = m_timer.countdown();
    // Measured from the countdown's duration, not from the time shown, so the wings do not change
    // width as the time drains.
    return countdown ? m_metrics.wingWidth(countdown->duration) : 0;
}

void TimerLiveActivityView::redraw()
{
    const auto &countdown = m_timer.countdown();
    // Both children are hidden before the early return, so an ended countdown leaves nothing drawn
    // and place is skipped.
    m_meter->setVisible(countdown.has_value());
    m_time->setVisible(countdown.has_value());
    if (!countdown) {
        return;
    }
    const TimerActivityFace face = TimerFace::activity(*countdown, m_timer.now());
    m_meter->setFraction(face.meterFraction);
    m_meter->setOpacity(face.meterOpacity);
    m_time->setText(QString::fromStdString(face.time));
    m_time->setOpacity(face.timeOpacity);
    // The first face, or one drawn while hidden, snaps to its tint instead of easing in from 0;
    // only later changes on screen animate.
    const bool eases = isVisible() && m_shownFace;
    m_shownFace = true;
    m_urgency->setTarget(face.isUrgent ? 1 : 0,
        eases ? EasedValue::Motion::Animated : EasedValue::Motion::Immediate);
    applyTint();
    // An extension past the hour widens the wings.
    place();
}

void TimerLiveActivityView::applyTint()
{
    const double urgency = m_urgency->value();
    const Accent accent = m_accent->accent();
    const QColor urgent = BrimletStyle::urgentColor(accent);
    // At urgency 0 the meter's tint is cleared rather than set to the accent; above 0 it blends
    // accent toward urgent, e.g. 0.5 lands halfway between them.
    m_meter->setTint(urgency > 0 ? std::optional(
                         BrimletStyle::blended(BrimletStyle::accentColor(accent), urgent, urgency))
                                 : std::nullopt);
    // The time blends from the primary text colour, so at urgency 0 it is exactly that colour.
    m_time->setColor(BrimletStyle::blended(BrimletStyle::textPrimary(), urgent, urgency));
}

void TimerLiveActivityView::resizeEvent(QResizeEvent *)
{
    place();
}

void TimerLiveActivityView::place()
{
    const double wing = wingWidth();
    const ActivityWings wings = ActivityWings::place(width(), m_notch.width, wing);
    const double rowHeight = m_notch.height;
    // Centres the notch-high row vertically: a 40 px view with a 32 px notch gives top 4.
    const double top = (height() - rowHeight) / 2;
    // Centres the fixed-width meter in the leading wing: a wing centre of 60 gives left 47.5,
    // rounded to 48.
    const double meterLeft = wings.leading.centre() - kMeterWidth / 2;
    m_meter->setGeometry(
        int(std::lround(meterLeft)), int(std::lround(top)), int(kMeterWidth), int(rowHeight));
    // Clipped to the view so a trailing wing reaching past its edge cannot place the text outside
    // it.
    m_time->setGeometry(QRectF(wings.trailing.left, top, wings.trailing.width, rowHeight)
                            .toAlignedRect()
                            .intersected(rect()));
}

} // namespace brimlet
