/*
 * Shared fixture for the timer view tests: a TimerModel wired to a fake clock, a manual scheduler,
 * in-memory settings and fake sound and haptics, plus LiveActivityMetrics over Qt text
 * measurement. Tests move time with scheduler.advance, or with advance, which also redraws a
 * running view so its labels show the new moment. scrollUp and colourShare are free helpers for
 * wheel input and colour checks.
 */
#pragma once

#include "ui/timer/TimerWidget.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/timer/TimerModel.h"
#include "platform/QtTextMeasure.h"
#include "support/FakeHapticFeedback.h"
#include "support/FakeSoundPlayer.h"
#include "support/ManualScheduler.h"
#include "support/NotchedScreen.h"
#include "support/QtEventLoop.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/EasedValue.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/Fuse.h"
#include "ui/controls/KeyButton.h"
#include "ui/controls/KeyRow.h"
#include "ui/controls/KeyRowLabels.h"
#include "ui/controls/ScrollWheelCatcher.h"
#include "ui/controls/SegmentedMeter.h"
#include "ui/controls/StatusLight.h"
#include "ui/controls/ViewTimeline.h"
#include "ui/timer/RunningTimerView.h"
#include "ui/timer/TimerDoneAlertView.h"
#include "ui/timer/TimerLiveActivityView.h"
#include "ui/timer/TimerPickerView.h"

#include <QApplication>
#include <QLabel>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimlet {
namespace test {

// Each notch is one wheel event with a vertical angle delta of 120, which Qt treats as one
// standard notch, sent at (5, 5) and handled synchronously.
inline void scrollUp(QWidget &target, int notches)
{
    for (int notch = 0; notch < notches; ++notch) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&target, &wheel);
    }
}

/// How far \p colour lies on the way from \p from to \p to, 0...1.
inline double colourShare(const QColor &colour, const QColor &from, const QColor &to)
{
    // Projects the colour's RGB offset from from onto the from-to line: with from black and to
    // white, a mid grey gives 0.5. It returns 0 when from equals to, and can fall outside 0 to 1
    // for colours beyond either end.
    double along = 0;
    double length = 0;
    const double delta[] = {
        to.redF() - from.redF(), to.greenF() - from.greenF(), to.blueF() - from.blueF()};
    const double offset[] = {colour.redF() - from.redF(), colour.greenF() - from.greenF(),
        colour.blueF() - from.blueF()};
    for (int channel = 0; channel < 3; ++channel) {
        along += delta[channel] * offset[channel];
        length += delta[channel] * delta[channel];
    }
    return length > 0 ? along / length : 0;
}

/// A timer model over fakes, for the timer's views.
class TimerViewRig : public ::testing::Test
{
protected:
    // Members are initialised before the constructor body runs, so the timer already exists when
    // the defaults are registered.
    TimerViewRig() { SettingsKeys::registerDefaults(settings); }

    /// Moves time on and lets a shown view's timeline draw the new moment.
    void advance(Seconds by, RunningTimerView &view)
    {
        scheduler.advance(by);
        view.redraw();
    }

    FakeClock clock;
    // The scheduler uses the clock declared above it, and the timer and metrics use members
    // declared before them, so the order of these declarations matters.
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    FakeSoundPlayer sound;
    FakeHapticFeedback haptic;
    TimerModel timer{nullptr, settings, clock, scheduler, sound, haptic};
    QtTextMeasure measure;
    LiveActivityMetrics metrics{measure};
};

} // namespace test
} // namespace brimlet
