#include "ui/metronome/MetronomeWidget.h"

#include "ui/metronome/MetronomeViewRig.h"

#include "support/QtEventLoop.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/RollProbe.h"

#include <QFontMetricsF>

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace test {
namespace {

using namespace std::chrono_literals;

class MetronomeWidgetTest : public MetronomeViewRig
{
};

TEST_F(MetronomeWidgetTest, EachSizePlacesItsPadsKeysAndLabels)
{
    const struct {
        WidgetSize size;
        std::vector<std::string> keys;
        bool label;
        bool numbered;
    } rows[] = {
        {WidgetSize::Small, {"Start*"}, false, false},
        {WidgetSize::Wide, {"Tap", "\u2212", "+", "Start*"}, true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        MetronomeWidget view(metronome, haptic, row.size);
        const int width = int(widget_id::width(WidgetID::Metronome, row.size));
        view.resize(width, 112);
        view.show();
        EXPECT_EQ(view.width(), width);
        EXPECT_EQ(view.signatureKey()->text(), QStringLiteral("4/4"));
        EXPECT_EQ(view.tempo()->text(), QStringLiteral("120"));
        EXPECT_EQ(view.label()->isVisible(), row.label);
        EXPECT_EQ(keyLabels(*view.keys()), row.keys);
        ASSERT_EQ(view.pads()->pads().size(), 4u);
        EXPECT_EQ(!view.pads()->pads()[0].number.empty(), row.numbered);
        EXPECT_FALSE(litPad(*view.pads()));
        for (QWidget *part : std::vector<QWidget *>{
                 view.signatureKey(), view.tempo(), view.pads(), view.keys()->buttons().back()}) {
            const QRect inTile(part->mapTo(&view, QPoint()), part->size());
            EXPECT_TRUE(view.rect().contains(inTile)) << part->metaObject()->className();
        }
    }
}

TEST_F(MetronomeWidgetTest, PadsLightInStepWithTheHeardBeats)
{
    MetronomeWidget view(metronome, haptic, WidgetSize::Wide);
    view.resize(230, 112);
    view.show();
    view.keys()->buttons().back()->click(); // Start
    ASSERT_TRUE(metronome.isRunning());
    EXPECT_EQ(keyLabels(*view.keys()).back(), "Stop*");
    EXPECT_TRUE(view.timeline()->isRunning());

    // Beat 0 is heard 0.1 s after the start, then one beat every half second at 120.
    std::vector<std::optional<std::size_t>> lit;
    for (int beat = 0; beat < 5; ++beat) {
        scheduler.advance(beat == 0 ? 0.2s : 0.5s);
        view.redraw();
        lit.push_back(litPad(*view.pads()));
    }
    EXPECT_EQ(lit, (std::vector<std::optional<std::size_t>>{0, 1, 2, 3, 0}));

    view.signatureKey()->click(); // 4/4 to 5/4
    EXPECT_EQ(view.signatureKey()->text(), QStringLiteral("5/4"));
    EXPECT_EQ(view.pads()->pads().size(), 5u);

    view.keys()->buttons().back()->click(); // Stop
    EXPECT_FALSE(metronome.isRunning());
    EXPECT_FALSE(litPad(*view.pads()));
    EXPECT_FALSE(view.timeline()->isRunning());
}

TEST_F(MetronomeWidgetTest, EachBeatWakesTheTileOnceAndRepaintsOnlyThePadsItDimsAndLights)
{
    for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
        SCOPED_TRACE(units(size));
        // The tile inside a window, as in the rack, where the parts behind it repaint too.
        QWidget window;
        window.resize(400, 200);
        auto *view = new MetronomeWidget(metronome, haptic, size, &window);
        view->setGeometry(20, 30, int(widget_id::width(WidgetID::Metronome, size)), 112);
        window.show();
        metronome.start();
        scheduler.advance(0.2s); // into the downbeat
        view->redraw();
        settle(100);
        ASSERT_EQ(litPad(*view->pads()), 0u);
        // 0.1 s into a half-second beat, nothing changes for 0.4 s.
        EXPECT_GE(view->timeline()->interval(), 399ms);
        EXPECT_LE(view->timeline()->interval(), 401ms);

        const auto padInTile = [&](std::size_t index) {
            const QRect pad = view->pads()->padRect(index).toAlignedRect();
            return pad.translated(view->pads()->mapTo(view, QPoint()));
        };
        PaintRecorder recorder(*view);
        scheduler.advance(0.5s);
        view->redraw();
        settle(100);
        ASSERT_EQ(litPad(*view->pads()), 1u);
        // The pad going dark and the pad lighting up, with a pixel of their edges' smoothing.
        const QRegion changed = QRegion(padInTile(0).adjusted(-1, -1, 1, 1))
            + QRegion(padInTile(1).adjusted(-1, -1, 1, 1));
        EXPECT_TRUE(recorder.painted.intersects(padInTile(0)));
        EXPECT_TRUE(recorder.painted.intersects(padInTile(1)));
        EXPECT_TRUE(recorder.painted.subtracted(changed).isEmpty())
            << "repainted beyond the two pads: " << recorder.painted.boundingRect().x() << ","
            << recorder.painted.boundingRect().y() << " " << recorder.painted.boundingRect().width()
            << "x" << recorder.painted.boundingRect().height();
        metronome.stop();
    }
}

TEST_F(MetronomeWidgetTest, AKeyDoesWhatItShowedWhenItWentDown)
{
    MetronomeWidget view(metronome, haptic, WidgetSize::Wide);
    view.resize(230, 112);
    view.show();
    view.keys()->buttons().back()->click(); // Start
    ASSERT_EQ(keyLabels(*view.keys()).back(), "Stop*");

    // The computer goes to sleep between the press on Stop and its release: the key now reads
    // Start, but the press was on Stop.
    QAbstractButton *key = view.keys()->buttons().back();
    const QPointF centre = QRectF(key->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, key->mapToGlobal(centre), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(key, &press);
    sleep.announceSleep();
    ASSERT_FALSE(metronome.isRunning());
    ASSERT_EQ(keyLabels(*view.keys()).back(), "Start*");
    QMouseEvent release(QEvent::MouseButtonRelease, centre, key->mapToGlobal(centre),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(key, &release);
    EXPECT_FALSE(metronome.isRunning());
}

TEST_F(MetronomeWidgetTest, ScrollAndKeysChangeTheTempoWithinItsBounds)
{
    MetronomeWidget view(metronome, haptic, WidgetSize::Wide);
    view.show();
    metronome.setBpm(298);
    for (int notch = 0; notch < 3; ++notch) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.catcher(), &wheel);
    }
    EXPECT_EQ(view.tempo()->text(), QStringLiteral("300"));
    EXPECT_EQ(haptic.alignments, 2);
    view.keys()->buttons()[2]->click(); // + at 300
    EXPECT_EQ(haptic.alignments, 2);
    view.keys()->buttons()[1]->click(); // −
    EXPECT_EQ(view.tempo()->text(), QStringLiteral("299"));
    EXPECT_EQ(haptic.alignments, 3);
}

TEST_F(MetronomeWidgetTest, TheTempoRollsOnItsSpringAndItsUnitMovesWithTheDigits)
{
    for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
        SCOPED_TRACE(units(size));
        MetronomeWidget view(metronome, haptic, size);
        view.resize(int(widget_id::width(WidgetID::Metronome, size)), 112);
        view.show();
        FittedText &tempo = *view.tempo();
        const auto showAtRest = [&](int bpm) {
            metronome.setBpm(bpm);
            while (tempo.isRolling()) {
                tempo.advanceRollForTesting(1s);
            }
            applyLayouts();
            // The unit's place in the tile: a small tile centres the whole readout.
            return view.unit()->mapTo(&view, QPoint()).x();
        };
        const int unitAt100 = showAtRest(100);
        const QImage hundred = drawnOnBlack(tempo);
        const int unitAt99 = showAtRest(99);
        ASSERT_NE(unitAt99, unitAt100);

        // A notch up: 99 becomes 100, its new 1 rolling in from below at the left.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.catcher(), &wheel);
        ASSERT_EQ(tempo.text(), QStringLiteral("100"));
        ASSERT_TRUE(tempo.isRolling());
        constexpr int frames = 5;
        const Seconds frame(1.0 / 30);
        for (int step = 0; step < frames; ++step) {
            tempo.advanceRollForTesting(frame);
        }
        applyLayouts();
        const double progress = rollProgressAfter(MetronomeFace::kTempoRoll.spring, frames, frame);
        // The island's own spring would stand far enough from this one to tell them apart.
        ASSERT_GT(
            std::abs(rollProgressAfter(BrimletStyle::motion, frames, frame) - progress), 0.15);

        // The unit is on its way, as far along as the digits.
        EXPECT_NEAR(view.unit()->mapTo(&view, QPoint()).x(),
            unitAt99 + (unitAt100 - unitAt99) * progress, 1.5);

        // What shows of the 1 is its right part (the rest is still left of the text's edge),
        // as far below its resting place as the roll puts it.
        const QFontMetricsF metrics(tempo.fittedFont());
        const double advance = metrics.horizontalAdvance(QStringLiteral("1"));
        const double shown = std::clamp(progress, 0.0, 1.0);
        const auto rolling = inkTop(drawnOnBlack(tempo), 0, int(std::floor(advance * shown)) - 2);
        const auto resting =
            inkTop(hundred, int(std::ceil(advance * (1 - shown))), int(std::floor(advance)) - 2);
        ASSERT_TRUE(rolling && resting);
        const RollGlyphs glyphs = rollGlyphs(MetronomeFace::kTempoRoll.direction, progress);
        EXPECT_NEAR(*rolling - *resting, glyphs.enteringOffset * metrics.height(), 1.5);
    }
}

} // namespace
} // namespace test
} // namespace brimlet
