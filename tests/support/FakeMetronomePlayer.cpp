#include "support/FakeMetronomePlayer.h"

#include <cmath>

namespace brimlet {

FakeMetronomePlayer::FakeMetronomePlayer(FakeClock &clock)
    : m_clock(clock), m_anchorTime(clock.monotonicNow())
{
}

std::optional<std::int64_t> FakeMetronomePlayer::currentSample() const
{
    if (!m_anchorSample || !m_following) {
        return m_anchorSample;
    }
    const Seconds elapsed = m_clock.monotonicNow() - m_anchorTime;
    return *m_anchorSample + static_cast<std::int64_t>(std::floor(elapsed.count() * sampleRate()));
}

void FakeMetronomePlayer::setCurrentSample(std::optional<std::int64_t> sample)
{
    m_anchorSample = sample;
    m_anchorTime = m_clock.monotonicNow();
}

void FakeMetronomePlayer::followClock(bool follow)
{
    setCurrentSample(currentSample());
    m_following = follow;
}

std::int64_t FakeMetronomePlayer::start()
{
    if (m_failing) {
        throw MetronomeStartError(MetronomeError::EngineFailed);
    }
    ++m_startCount;
    m_playing = true;
    return currentSample().value_or(0) + 4800;
}

void FakeMetronomePlayer::stop()
{
    ++m_stopCount;
    m_playing = false;
}

void FakeMetronomePlayer::schedule(MetronomeSound sound, ClickAccent accent, std::int64_t atSample)
{
    m_scheduled.push_back({sound, accent, atSample});
    m_scheduledAt.push_back(currentSample());
}

Connection FakeMetronomePlayer::onConfigurationChange(std::function<void()> handler)
{
    return m_configurationChanged.connect(std::move(handler));
}

} // namespace brimlet
