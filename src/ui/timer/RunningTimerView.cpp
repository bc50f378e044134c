#include "ui/timer/RunningTimerView.h"

#include "core/timer/TimerFace.h"
#include "core/timer/TimerModel.h"
#include "ui/shell/BrimletLabel.h"
#include "ui/shell/BrimletStyle.h"
#include "ui/shell/FittedText.h"
#include "ui/shell/KeyRow.h"
#include "ui/shell/SegmentedMeter.h"
#include "ui/shell/StatusLight.h"
#include "ui/shell/ViewTimeline.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brimlet {

using namespace std::chrono_literals;

RunningTimerView::RunningTimerView(TimerModel &timer, WidgetSize size, QWidget *parent)
    : QWidget(parent), m_timer(timer), m_size(size),
      m_header(new BrimletLabel(QStringLiteral("Timer"), BrimletStyle::textSecondary(), this)),
      m_lamp(new StatusLight(6, std::nullopt, this)),
      m_time(new FittedText(
          BrimletStyle::monospacedFont(size == WidgetSize::Small ? 26 : 30, QFont::DemiBold),
          BrimletStyle::textPrimary(), this)),
      m_meter(new SegmentedMeter(
          {size == WidgetSize::Small ? 10 : 24, 6, 2, false, false, std::nullopt}, this)),
      m_keys(new KeyRow(this)), m_timeline(new ViewTimeline(*this, 250ms, [this] { redraw(); }))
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
    m_meter->setFixedHeight(6);

    m_time->setRoll(FittedText::Roll::Down);
    m_keys->setOnPressed([this](int index) {
        const auto &countdown = m_timer.countdown();
        if (!countdown) {
            return;
        }
        const auto keys = TimerFace::running(*countdown, m_timer.now(), m_size).keys;
        const TimerKey *key = keyAt(keys, index);
        if (!key) {
            return;
        }
        switch (key->action) {
        case TimerAction::Pause:
            m_timer.pause();
            break;
        case TimerAction::Resume:
            m_timer.resume();
            break;
        case TimerAction::AddMinute:
        case TimerAction::AddFiveMinutes:
            m_timer.add(key->value);
            break;
        case TimerAction::End:
            m_timer.cancel();
            break;
        case TimerAction::Select:
        case TimerAction::Start:
            break;
        }
    });
    redraw();
}

void RunningTimerView::redraw()
{
    const auto &countdown = m_timer.countdown();
    if (!countdown) {
        return;
    }
    const RunningTimerFace face = TimerFace::running(*countdown, m_timer.now(), m_size);
    const Accent accent = BrimletStyle::accentOf(this);
    m_accent = accent;
    const std::optional<QColor> tint =
        face.isUrgent ? std::optional(BrimletStyle::urgentColor(accent)) : std::nullopt;
    m_header->setCaption(QString::fromStdString(face.header));
    m_lamp->setTint(tint);
    m_lamp->setOn(face.isLampOn);
    m_time->setText(QString::fromStdString(face.time));
    m_time->setColor(
        face.isUrgent ? BrimletStyle::urgentColor(accent) : BrimletStyle::textPrimary());
    m_meter->setTint(tint);
    m_meter->setFraction(face.meterFraction);
    m_meter->setOpacity(face.meterOpacity);
    std::vector<KeyRow::Key> keys;
    for (const TimerKey &key : face.keys) {
        const bool tinted = key.action == TimerAction::Pause || key.action == TimerAction::Resume;
        keys.push_back(KeyRow::keyOf(key, tinted ? tint : std::nullopt));
    }
    m_keys->setKeys(keys);
}

void RunningTimerView::paintEvent(QPaintEvent *)
{
    // The accent may have changed since the last redraw.
    if (BrimletStyle::accentOf(this) != m_accent) {
        redraw();
    }
}

} // namespace brimlet
