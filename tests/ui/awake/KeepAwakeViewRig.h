/*
 * Shared fixture and helper for the keep-awake view tests. It provides a KeepAwakeModel built over
 * registered settings, a fake power assertion, a fake clock and a manual scheduler, plus the text
 * metrics that live activities lay out with. It also has a helper that turns wheel notches into
 * wheel events.
 */
#pragma once

#include "ui/awake/KeepAwakeWidget.h"

#include "core/awake/KeepAwakeModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/QtTextMeasure.h"
#include "support/FakeHapticFeedback.h"
#include "support/FakePowerAsserting.h"
#include "support/ManualScheduler.h"
#include "support/NotchedScreen.h"
#include "support/RegisteredSettings.h"
#include "ui/awake/KeepAwakeLiveActivityView.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/KeyButton.h"
#include "ui/controls/KeyRow.h"
#include "ui/controls/KeyRowLabels.h"
#include "ui/controls/PlainButton.h"
#include "ui/controls/ScrollWheelCatcher.h"
#include "ui/controls/Symbols.h"
#include "ui/controls/ViewTimeline.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimlet {
namespace test {

// Sends one vertical wheel event of 120 units, one standard notch, per notch: upward for positive
// counts, downward for negative. For -2, sign is -1 and the loop sends two events of -120; zero
// sends nothing. sendEvent delivers each event straight to target, not through the event queue.
inline void scroll(QWidget &target, int notches)
{
    const int sign = notches < 0 ? -1 : 1;
    for (int notch = 0; notch < notches * sign; ++notch) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120 * sign),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&target, &wheel);
    }
}

/// A keep-awake model over fakes, for its views.
class KeepAwakeViewRig : public ::testing::Test
{
protected:
    FakeClock clock;
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    FakePowerAsserting power;
    FakeHapticFeedback haptic;
    // keepAwake takes settings, power, clock and scheduler, so those members must stay declared
    // above it.
    KeepAwakeModel keepAwake{registered(settings), power, clock, scheduler};
    QtTextMeasure measure;
    LiveActivityMetrics metrics{measure};
    // The infinity glyph that holds with no end show, kept for comparisons.
    const QString infinity = Symbols::glyph("infinity");
};

} // namespace test
} // namespace brimlet
