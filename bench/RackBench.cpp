// What the open rack costs: one frame while a widget is dragged (the pointer moves, the preview
// order and the ghost follow, the rack is painted), and one sample of the system meters.
#include "core/rack/RackModel.h"
#include "core/rack/SystemSampler.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/NoHapticFeedback.h"
#include "platform/QtScheduler.h"
#include "platform/SystemClock.h"
#include "platform/rack/LinuxSystemProbes.h"
#include "ui/rack/ClockWidget.h"
#include "ui/rack/MetersWidget.h"
#include "ui/rack/RackView.h"
#include "ui/rack/WidgetViewFactory.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace brimlet {
namespace {

QApplication &application()
{
    static int argc = 1;
    static char name[] = "brimlet_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

void send(QWidget *widget, QEvent::Type type, QPointF at)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void dragFrame(benchmark::State &state)
{
    application();
    MemorySettingsStore settings;
    SettingsKeys::registerDefaults(settings);
    settings.set(SettingsKeys::widgetLayout, "clock,meters:2,music,timer");
    NoHapticFeedback haptic;
    RackModel model(settings, haptic);
    SystemClock clock;
    QtScheduler scheduler;
    LinuxSystemProbes probes;
    SystemSampler sampler(probes, scheduler);
    WidgetViewFactory views;
    views.add(WidgetID::Clock,
        [&](WidgetSize, QWidget *parent) -> QWidget * { return new ClockWidget(clock, parent); });
    views.add(WidgetID::Meters, [&](WidgetSize size, QWidget *parent) -> QWidget * {
        return new MetersWidget(size, sampler, parent);
    });
    QWidget window;
    window.resize(794, 224);
    auto *rack = new RackView(model, views, scheduler, &window);
    rack->setGeometry(window.rect());
    rack->setRackRect(QRect(32, 42, 730, 112));
    window.show();
    model.enterEditing();
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);

    // Pick up the clock and sweep it back and forth over the meters, inside the edge bands.
    const QPointF start(32 + 75, 98);
    send(rack, QEvent::MouseButtonPress, start);
    send(rack, QEvent::MouseMove, start + QPointF(10, 0));
    double x = start.x() + 10;
    double step = 7;
    for (auto _ : state) {
        x += step;
        if (x > 700 || x < 80) {
            step = -step;
        }
        send(rack, QEvent::MouseMove, QPointF(x, 98));
        window.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    send(rack, QEvent::MouseButtonRelease, QPointF(x, 98));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(dragFrame)->Unit(benchmark::kMicrosecond);

/// One reading of /proc/stat, /proc/meminfo, the power supplies and the root volume, as the
/// sampler makes every two seconds while a meters widget shows.
void systemSample(benchmark::State &state)
{
    LinuxSystemProbes probes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(probes.cpuTicks());
        benchmark::DoNotOptimize(probes.memoryUsed());
        const auto battery = probes.batteryReading();
        benchmark::DoNotOptimize(battery);
        if (!battery) {
            benchmark::DoNotOptimize(probes.diskUsage());
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(systemSample)->Unit(benchmark::kMicrosecond);

/// Painting the wide meters widget once, as after a sample that changed a reading.
void metersRepaint(benchmark::State &state)
{
    application();
    QtScheduler scheduler;
    LinuxSystemProbes probes;
    SystemSampler sampler(probes, scheduler);
    MetersWidget widget(WidgetSize::Wide, sampler);
    widget.resize(230, 112);
    widget.show();
    QImage frame(widget.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        widget.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(metersRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace brimlet
