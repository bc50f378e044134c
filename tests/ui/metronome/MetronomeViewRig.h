/*
 * Sets up shared fixtures for the metronome view tests. The fixture builds a metronome model on
 * fake parts: a manual clock and scheduler, a fake player that follows the clock, and an in-memory
 * settings store. This lets a test move time forward by hand and redraw. Alongside it are helpers
 * to find the lit pad in a row and to gather, in one widget's coordinates, every region its window
 * repaints.
 */
#pragma once

#include "ui/metronome/MetronomeWidget.h"

#include "core/metronome/MetronomeModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/QtTextMeasure.h"
#include "support/FakeHapticFeedback.h"
#include "support/FakeMetronomePlayer.h"
#include "support/FakeSleepNotifier.h"
#include "support/ManualScheduler.h"
#include "support/NotchedScreen.h"
#include "support/RegisteredSettings.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/KeyButton.h"
#include "ui/controls/KeyRow.h"
#include "ui/controls/KeyRowLabels.h"
#include "ui/controls/PlainButton.h"
#include "ui/controls/ScrollWheelCatcher.h"
#include "ui/controls/ViewTimeline.h"
#include "ui/metronome/MetronomeLiveActivityView.h"
#include "ui/metronome/PadRow.h"

#include <QApplication>
#include <QPaintEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimlet {
namespace test {

// Returns the index of the first lit pad, or none when no pad is lit.
inline std::optional<std::size_t> litPad(const PadRow &row)
{
    for (std::size_t index = 0; index < row.pads().size(); ++index) {
        if (row.pads()[index].isLit) {
            return index;
        }
    }
    return std::nullopt;
}

/// What a window repaints while it lives, in the coordinates of one of its widgets.
class PaintRecorder final : public QObject
{
public:
    // Filters at the application level so it sees the paint events of every widget, child widgets
    // included. The destructor removes the filter, so recording lasts only as long as this object.
    explicit PaintRecorder(QWidget &within) : m_within(within) { qApp->installEventFilter(this); }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }

    QRegion painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Keeps only paints in the same top-level window as the watched widget, so other windows
        // do not add to the region.
        if (event->type() == QEvent::Paint && widget && widget->window() == m_within.window()) {
            // Both origins go through global positions, so a paint in any widget of the window
            // lands in the watched widget's coordinates.
            const QPoint offset = widget->mapToGlobal(QPoint()) - m_within.mapToGlobal(QPoint());
            painted += static_cast<QPaintEvent *>(event)->region().translated(offset);
        }
        // Returns false so every paint still reaches its widget.
        return false;
    }

private:
    QWidget &m_within;
};

/// A metronome model over a fake player that follows the fake clock, for its views.
class MetronomeViewRig : public ::testing::Test
{
protected:
    MetronomeViewRig()
    {
        // The player starts at sample 0 and follows the fake clock from then on, so advancing the
        // scheduler also moves playback.
        player.setCurrentSample(0);
        player.followClock();
    }

    // Members are constructed in the order they are declared, so the clock, settings, player and
    // sleep notifier all exist before the scheduler and model that take them.
    FakeClock clock;
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    FakeMetronomePlayer player{clock};
    FakeSleepNotifier sleep;
    FakeHapticFeedback haptic;
    MetronomeModel metronome{registered(settings), player, scheduler, clock, sleep};
    QtTextMeasure measure;
    // Wing widths are measured with real Qt text metrics.
    LiveActivityMetrics metrics{measure};
};

} // namespace test
} // namespace brimlet
