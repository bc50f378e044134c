// The metronome's two hot paths: the mixer's render callback on the audio thread and the model's
// scheduling pass on the main thread.

#include "core/metronome/ClickMixer.h"
#include "core/metronome/MetronomeModel.h"
#include "core/metronome/SleepNotifying.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/SystemClock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<long> g_allocations{0};

} // namespace

// Counts every allocation, so the render path can show it makes none.
void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void *memory) noexcept
{
    std::free(memory);
}
void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace brimlet {
namespace {

constexpr std::size_t kBlock = 1024;
constexpr int kVoices = 16;

/// 16 beeps (2880 frames each) that all cover the whole of the next block: the worst case of
/// 16 voices mixing every frame.
void scheduleSixteenVoices(ClickMixer &mixer, std::int64_t blockStart)
{
    const std::int64_t start = blockStart + static_cast<std::int64_t>(kBlock) - 2880;
    for (int voice = 0; voice < kVoices; ++voice) {
        mixer.schedule(
            MetronomeSound::Beep, voice % 3 ? ClickAccent::Normal : ClickAccent::Accented, start);
    }
}

void BM_MixerRenderSixteenVoices(benchmark::State &state)
{
    ClickMixer mixer;
    mixer.setVolume(0.8F);
    std::vector<float> block(kBlock);
    std::int64_t position = 0;
    // Warm up: both beeps synthesized and cached.
    scheduleSixteenVoices(mixer, position);
    mixer.render(block);
    position += kBlock;

    const long allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        scheduleSixteenVoices(mixer, position);
        mixer.render(block);
        benchmark::DoNotOptimize(block.data());
        position += kBlock;
    }
    state.counters["allocations"] = static_cast<double>(g_allocations.load() - allocationsBefore);
    state.counters["frames/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kBlock), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerRenderSixteenVoices);

void BM_MixerRenderSilence(benchmark::State &state)
{
    ClickMixer mixer;
    std::vector<float> block(kBlock);
    for (auto _ : state) {
        mixer.render(block);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_MixerRenderSilence);

/// A player that moves 100 ms per loop pass and drops what it is given.
class SteppingPlayer final : public MetronomePlaying
{
public:
    std::optional<std::int64_t> currentSample() const override { return m_sample; }
    double sampleRate() const override { return 48000; }
    std::int64_t outputLatency() const override { return 0; }
    std::int64_t start() override { return m_sample + 4800; }
    void stop() override {}
    void schedule(MetronomeSound, ClickAccent, std::int64_t) override { ++m_scheduled; }
    void setVolume(float) override {}
    Connection onConfigurationChange(std::function<void()>) override { return {}; }

    void step() { m_sample += 4800; }
    long scheduled() const { return m_scheduled; }

private:
    std::int64_t m_sample = 0;
    long m_scheduled = 0;
};

/// Keeps the one pending loop pass so the benchmark can run it by hand.
class HandScheduler final : public Scheduler
{
public:
    Task after(Seconds, std::function<void()> work) override
    {
        auto state = std::make_shared<TaskState>();
        m_state = state;
        m_work = std::move(work);
        return Task(state);
    }
    void post(std::function<void()> work) override { work(); }
    void runPending()
    {
        auto work = std::move(m_work);
        if (work && m_state && !m_state->isCancelled()) {
            work();
        }
    }

protected:
    void runInBackground(
        std::shared_ptr<TaskState>, std::function<std::function<void()>()> work) override
    {
        work()();
    }

private:
    std::shared_ptr<TaskState> m_state;
    std::function<void()> m_work;
};

class NoSleep final : public SleepNotifying
{
public:
    Connection onWillSleep(std::function<void()>) override { return {}; }
};

void BM_LoopPassAt300BpmAfterManyTempoChanges(benchmark::State &state)
{
    MemorySettingsStore settings;
    SettingsKeys::registerDefaults(settings);
    SteppingPlayer player;
    HandScheduler scheduler;
    SystemClock clock;
    NoSleep sleep;
    MetronomeModel model(settings, player, scheduler, clock, sleep);
    model.start();
    // Each change lands on a new beat, so the tempo map gains a segment every time.
    const auto changes = state.range(0);
    for (long change = 0; change < changes; ++change) {
        model.setBpm(change % 2 ? 299 : 300);
        player.step();
        scheduler.runPending();
    }
    model.setBpm(300);
    const long scheduledBefore = player.scheduled();
    for (auto _ : state) {
        player.step();
        scheduler.runPending();
    }
    state.counters["clicks/pass"] = static_cast<double>(player.scheduled() - scheduledBefore)
        / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoopPassAt300BpmAfterManyTempoChanges)->Arg(0)->Arg(1000)->Arg(10000);

} // namespace
} // namespace brimlet
