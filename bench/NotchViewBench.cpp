// How long one animation frame of the island takes: moving the spring and painting the panel.
#include "ui/shell/NotchView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace brimlet {
namespace {

// The two looks the frame benchmark swings between; kOpen is also the settled look painted by
// droppedDownFrame.
constexpr IslandLook kClosed{212, 24, 6, 8, false};
constexpr IslandLook kOpen{720, 180, 12, 16, true};

// Function-local statics build one QApplication on the first call and every benchmark here reuses
// it; the offscreen platform is requested before that construction, so widgets paint without a
// display.
QApplication &application()
{
    static int argc = 1;
    static char name[] = "brimlet_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

void animatedFrames(benchmark::State &state)
{
    application();
    NotchView view;
    view.resize(1134, 248);
    view.setLook(kClosed, NotchView::Motion::Immediate);
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    // The view already heads for kOpen, so the first settle flips `opening` to false and sends it
    // back to kClosed, keeping every timed frame inside a running spring.
    bool opening = true;
    view.setLook(kOpen);
    for (auto _ : state) {
        if (!view.isAnimating()) {
            opening = !opening;
            view.setLook(opening ? kOpen : kClosed);
        }
        // One 60 Hz step (about 16.7 ms) of spring motion per iteration, followed by a full paint
        // into the same image.
        view.advanceForTesting(Seconds(1.0 / 60));
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(animatedFrames)->Unit(benchmark::kMicrosecond);

void droppedDownFrame(benchmark::State &state)
{
    application();
    NotchView view;
    view.resize(1134, 248);
    view.setLook(kOpen, NotchView::Motion::Immediate);
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(droppedDownFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace brimlet
