/*
 * Builds the timer tile shown without a countdown: a header row with title and hint, the time with
 * a scroll catcher over it, a meter, and a row of keys. Wheel steps go straight to
 * TimerModel::adjustSelection and key presses to TimerFace::perform. redraw takes everything it
 * shows from TimerFace::picker for the selected minutes, the done state and the tile size; it runs
 * at construction, on accent change, and whenever an owner calls it. The keys drawn last are kept
 * so a press acts on the key that was on screen.
 */
#include "ui/timer/TimerPickerView.h"

#include "core/timer/TimerFace.h"
#include "core/timer/TimerModel.h"
#include "ui/controls/AccentFollower.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/KeyRow.h"
#include "ui/controls/ScrollWheelCatcher.h"
#include "ui/controls/SegmentedMeter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brimlet {

TimerPickerView::TimerPickerView(TimerModel &timer, WidgetSize size, QWidget *parent)
    : QWidget(parent), m_timer(timer), m_size(size),
      m_header(new BrimletLabel(QStringLiteral("Timer"), BrimletStyle::textSecondary(), this)),
      m_hint(new BrimletLabel({}, BrimletStyle::textSecondary(), this)),
      m_time(new FittedText(QFont(), BrimletStyle::textPrimary(), this)),
      m_catcher(new ScrollWheelCatcher(this)),
      m_meter(new SegmentedMeter({0, 6, 2, false, false, std::nullopt}, this)),
      m_keys(new KeyRow(this)), m_accent(new AccentFollower(*this, [this] { redraw(); }))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(m_header);
    headerRow->addStretch(1);
    headerRow->addWidget(m_hint);
    column->addLayout(headerRow);
    // The catcher lies over the time, in the same cell.
    auto *timeCell = new QGridLayout;
    timeCell->setContentsMargins(0, 0, 0, 0);
    timeCell->addWidget(m_time, 0, 0);
    timeCell->addWidget(m_catcher, 0, 0);
    column->addLayout(timeCell);
    column->addWidget(m_meter);
    column->addStretch(1);
    column->addWidget(m_keys);
    // The meter's height is fixed so the stretch below it, not the meter, takes the tile's spare
    // height.
    m_meter->setFixedHeight(6);
    m_catcher->setToolTip(QStringLiteral("Scroll to change the time"));
    // Each wheel step changes the model's selection; the number shown only changes once redraw
    // runs.
    m_catcher->setOnSteps([this](int steps) { m_timer.adjustSelection(steps); });

    m_time->setRoll(TimerFace::kTimeRoll);
    m_keys->setOnPressed<TimerAction>(
        m_drawnKeys, [this](const TimerKey &key) { TimerFace::perform(key, m_timer); });
    redraw();
}

void TimerPickerView::redraw()
{
    const TimerPickerFace face =
        TimerFace::picker(m_timer.selectedMinutes(), m_timer.isShowingDone(), m_size);
    // The header uses this colour at full strength; its alpha is halved only at 287, after the
    // header is set, for the meter's tint.
    QColor halfAccent = BrimletStyle::accentColor(m_accent->accent());
    m_header->setCaption(QString::fromStdString(face.header));
    m_header->setColor(face.isHeaderAccent ? halfAccent : BrimletStyle::textSecondary());
    m_hint->setCaption(QString::fromStdString(face.hint));
    // An empty hint is hidden rather than left as a blank label.
    m_hint->setVisible(!face.hint.empty());
    m_time->setFont(BrimletStyle::monospacedFont(face.timeSize, QFont::DemiBold));
    m_meter->setSegments(face.meterSegments);
    m_time->setText(QString::fromStdString(face.time));
    halfAccent.setAlphaF(0.5f);
    m_meter->setTint(halfAccent);
    m_meter->setFraction(face.meterFraction);
    // Stored together with the key row's keys, so the press handler and what is drawn always come
    // from the same face.
    m_drawnKeys = face.keys;
    m_keys->setKeys(KeyRow::keysOf(face.keys));
}

} // namespace brimlet
