/*
 * Shows a running countdown as a tile. redraw asks TimerFace for the face of the countdown at the
 * model's present moment and pushes its text, sizes, meter and lamp into the child widgets;
 * applyTint colours them for the urgency. The view timeline calls redraw every 250 ms, the accent
 * follower calls it when the accent changes, and the eased urgency calls applyTint at each step of
 * its easing. applyTint builds the keys from the face that redraw stored last.
 */
#include "ui/timer/RunningTimerView.h"

#include "core/timer/TimerFace.h"
#include "core/timer/TimerModel.h"
#include "ui/controls/AccentFollower.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/EasedValue.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/KeyRow.h"
#include "ui/controls/SegmentedMeter.h"
#include "ui/controls/StatusLight.h"
#include "ui/controls/ViewTimeline.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brimlet {

using namespace std::chrono_literals;

RunningTimerView::RunningTimerView(TimerModel &timer, WidgetSize size, QWidget *parent)
    : QWidget(parent), m_timer(timer), m_size(size),
      m_header(new BrimletLabel(QStringLiteral("Timer"), BrimletStyle::textSecondary(), this)),
      m_lamp(new StatusLight(6, std::nullopt, this)),
      m_time(new FittedText(QFont(), BrimletStyle::textPrimary(), this)),
      m_meter(new SegmentedMeter({0, 6, 2, false, false, std::nullopt}, this)),
      m_keys(new KeyRow(this)), m_timeline(new ViewTimeline(*this, 250ms, [this] { redraw(); })),
      m_urgency(new EasedValue(
          TimerFace::kTintChange, 0, [this] { applyTint(); }, this)),
      m_accent(new AccentFollower(*this, [this] { redraw(); }))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(m_header);
    headerRow->addStretch(1);
    headerRow->addWidget(m_lamp);
    column->addLayout(headerRow);
    column->addWidget(m_time);
    column->addWidget(m_meter);
    column->addStretch(1);
    column->addWidget(m_keys);
    // Matches the six-pixel tick height given in the meter's options. The segment count starts at
    // 0 and comes from the face.
    m_meter->setFixedHeight(6);

    m_time->setRoll(TimerFace::kTimeRoll);
    // The row is handed m_drawnKeys, which applyTint refreshes along with the drawn keys.
    m_keys->setOnPressed<TimerAction>(
        m_drawnKeys, [this](const TimerKey &key) { TimerFace::perform(key, m_timer); });
    redraw();
}

void RunningTimerView::redraw()
{
    const auto &countdown = m_timer.countdown();
    // Without a countdown, the view keeps the face it drew last.
    if (!countdown) {
        return;
    }
    const RunningTimerFace face = TimerFace::running(*countdown, m_timer.now(), m_size);
    // Kept for applyTint, which runs between redraws as the urgency eases and rebuilds the keys
    // from this face.
    m_face = face;
    m_header->setCaption(QString::fromStdString(face.header));
    m_lamp->setOn(face.isLampOn);
    m_time->setFont(BrimletStyle::monospacedFont(face.timeSize, QFont::DemiBold));
    m_meter->setSegments(face.meterSegments);
    m_time->setText(QString::fromStdString(face.time));
    m_meter->setFraction(face.meterFraction);
    m_meter->setOpacity(face.meterOpacity);
    // Out of sight there is nothing to ease: the view shows the colours it has come to.
    const bool eases = isVisible() && m_shownFace;
    m_shownFace = true;
    // The first face, or one drawn while hidden, takes its urgency at once instead of easing
    // toward it.
    m_urgency->setTarget(face.isUrgent ? 1 : 0,
        eases ? EasedValue::Motion::Animated : EasedValue::Motion::Immediate);
    applyTint();
}

void RunningTimerView::applyTint()
{
    const double urgency = m_urgency->value();
    const Accent accent = m_accent->accent();
    // At urgency 0.5, for example, the tint lies halfway between the accent and urgent colours,
    // and the time lies halfway between primary text and urgent. At 0 there is no tint.
    const QColor urgent = BrimletStyle::urgentColor(accent);
    // At rest on the accent the parts keep no tint of their own, and follow the accent.
    const std::optional<QColor> tint = urgency > 0
        ? std::optional(BrimletStyle::blended(BrimletStyle::accentColor(accent), urgent, urgency))
        : std::nullopt;
    m_lamp->setTint(tint);
    m_time->setColor(BrimletStyle::blended(BrimletStyle::textPrimary(), urgent, urgency));
    m_meter->setTint(tint);
    std::vector<KeyRow::Key> keys;
    for (const TimerKey &key : m_face.keys) {
        // Only Pause or Resume carries the tint; other keys get none.
        const bool tinted = key.action == TimerAction::Pause || key.action == TimerAction::Resume;
        keys.push_back(KeyRow::keyOf(key, tinted ? tint : std::nullopt));
    }
    m_drawnKeys = m_face.keys;
    m_keys->setKeys(keys);
}

} // namespace brimlet
