#pragma once

#include "core/metronome/MetronomePlaying.h"
#include "support/FakeClock.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brimlet {

/// A MetronomePlaying that records what it is told. Its timeline stands still at the sample the
/// test sets, or, once told to follow the fake clock, moves 48 000 samples per second with it.
class FakeMetronomePlayer final : public MetronomePlaying
{
public:
    struct Click {
        MetronomeSound sound = MetronomeSound::Click;
        ClickAccent accent = ClickAccent::Normal;
        std::int64_t sample = 0;

        friend bool operator==(const Click &, const Click &) = default;
    };

    /// \p clock must outlive the player.
    explicit FakeMetronomePlayer(FakeClock &clock);

    std::optional<std::int64_t> currentSample() const override;
    double sampleRate() const override { return 48000; }
    std::int64_t outputLatency() const override { return m_latency; }
    std::int64_t start() override;
    void stop() override;
    void schedule(MetronomeSound sound, ClickAccent accent, std::int64_t atSample) override;
    void setVolume(float volume) override { m_volumes.push_back(volume); }
    [[nodiscard]] Connection onConfigurationChange(std::function<void()> handler) override;

    /// Nothing means no render time yet.
    void setCurrentSample(std::optional<std::int64_t> sample);
    /// From now on the timeline moves with the fake clock.
    void followClock(bool follow = true);
    void setOutputLatency(std::int64_t samples) { m_latency = samples; }
    /// While set, start() throws as a player without an output does.
    void setFailing(bool failing) { m_failing = failing; }
    void changeConfiguration() { m_configurationChanged.emit(); }

    bool isPlaying() const { return m_playing; }
    int startCount() const { return m_startCount; }
    int stopCount() const { return m_stopCount; }
    /// Every click scheduled, in order, including those a stop discarded.
    const std::vector<Click> &scheduled() const { return m_scheduled; }
    /// The player's position when each of scheduled() was scheduled.
    const std::vector<std::optional<std::int64_t>> &scheduledAt() const { return m_scheduledAt; }
    const std::vector<float> &volumes() const { return m_volumes; }
    void clearRecord()
    {
        m_scheduled.clear();
        m_scheduledAt.clear();
        m_volumes.clear();
    }

private:
    FakeClock &m_clock;
    std::optional<std::int64_t> m_anchorSample;
    MonotonicTime m_anchorTime;
    bool m_following = false;
    std::int64_t m_latency = 0;
    bool m_failing = false;
    bool m_playing = false;
    int m_startCount = 0;
    int m_stopCount = 0;
    std::vector<Click> m_scheduled;
    std::vector<std::optional<std::int64_t>> m_scheduledAt;
    std::vector<float> m_volumes;
    Signal<> m_configurationChanged;
};

} // namespace brimlet
