/*
 * Shows the alert for a finished timer: a caption for the last duration, an accent-coloured DONE,
 * Restart and Dismiss keys that call the model, and a fuse below them. State changes and accent
 * changes both rerun redraw. The fuse flashes as a chain of single-shot timeouts. Each step of
 * TimerFace::kFuseFlash sets the fuse lit or dimmed and arms the timer for that step's hold. When
 * the table runs out, the fuse stays lit.
 */
#include "ui/timer/TimerDoneAlertView.h"

#include "core/timer/TimerFace.h"
#include "core/timer/TimerModel.h"
#include "ui/controls/AccentFollower.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/Fuse.h"
#include "ui/controls/KeyButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <chrono>

namespace brimlet {

TimerDoneAlertView::TimerDoneAlertView(TimerModel &timer, QWidget *parent)
    : QWidget(parent), m_timer(timer),
      m_caption(new BrimletLabel({}, BrimletStyle::textSecondary(), this)),
      m_done(new QLabel(QStringLiteral("DONE"), this)),
      m_restart(new KeyButton(QStringLiteral("Restart"), this)),
      m_dismiss(new KeyButton(QStringLiteral("Dismiss"), this)), m_fuse(new Fuse(2, {}, this)),
      m_accent(new AccentFollower(*this, [this] { redraw(); }))
{
    QFont doneFont = BrimletStyle::monospacedFont(24, QFont::DemiBold);
    doneFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_done->setFont(doneFont);
    m_restart->setPrimary(true);
    // The fuse stays full; only its opacity changes during the flash.
    m_fuse->setFraction(1);
    m_fuse->setFixedHeight(2);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_caption);
    texts->addWidget(m_done);
    row->addLayout(texts);
    row->addStretch(1);
    row->addWidget(m_restart);
    row->addWidget(m_dismiss);
    column->addLayout(row);
    column->addWidget(m_fuse);
    column->addStretch(1);

    connect(m_restart, &KeyButton::clicked, this, [this] { m_timer.restart(); });
    connect(m_dismiss, &KeyButton::clicked, this, [this] { m_timer.dismissDone(); });
    m_flash.setSingleShot(true);
    // Keeps each hold close to the duration given in the table.
    m_flash.setTimerType(Qt::PreciseTimer);
    connect(&m_flash, &QTimer::timeout, this, [this] { nextFlashStep(); });
    m_timerConnection = m_timer.onStateChange.connect([this] { redraw(); });
    redraw();
}

void TimerDoneAlertView::redraw()
{
    const std::string caption = TimerFace::doneCaption(m_timer.lastDuration());
    m_caption->setCaption(QString::fromStdString(caption));
    // An empty caption is hidden so it takes no room above DONE.
    m_caption->setVisible(!caption.empty());
    QPalette colors = m_done->palette();
    colors.setColor(QPalette::WindowText, BrimletStyle::accentColor(m_accent->accent()));
    m_done->setPalette(colors);
}

void TimerDoneAlertView::showEvent(QShowEvent *)
{
    // Each alert flashes once, when it first comes up.
    if (m_flashed) {
        return;
    }
    // Never cleared, so showing the alert again after a hide leaves the fuse lit instead of
    // flashing a second time.
    m_flashed = true;
    m_flashStep = 0;
    setFuseLit(TimerFace::kFuseFlash[0].isLit);
    // QTimer takes whole milliseconds, so the hold is rounded.
    m_flash.start(std::chrono::round<std::chrono::milliseconds>(TimerFace::kFuseFlash[0].hold));
}

void TimerDoneAlertView::hideEvent(QHideEvent *)
{
    // A flash cut short ends lit, as it would have.
    m_flash.stop();
    setFuseLit(true);
}

void TimerDoneAlertView::setFuseLit(bool lit)
{
    m_fuseLit = lit;
    m_fuse->setOpacity(lit ? 1.0 : kFuseDimmed);
}

void TimerDoneAlertView::nextFlashStep()
{
    // With a table of three steps, for example, showing the alert applies step 0 and two timeouts
    // apply steps 1 and 2. The third timeout finds step 3 out of range, lights the fuse and arms
    // nothing.
    ++m_flashStep;
    if (m_flashStep >= TimerFace::kFuseFlash.size()) {
        setFuseLit(true);
        return;
    }
    const FuseStep &step = TimerFace::kFuseFlash[m_flashStep];
    setFuseLit(step.isLit);
    m_flash.start(std::chrono::round<std::chrono::milliseconds>(step.hold));
}

} // namespace brimlet
