#pragma once

#include "core/metronome/SleepNotifying.h"

namespace brimlet {

/// A SleepNotifying whose sleep the test announces.
class FakeSleepNotifier final : public SleepNotifying
{
public:
    [[nodiscard]] Connection onWillSleep(std::function<void()> handler) override
    {
        return m_willSleep.connect(std::move(handler));
    }
    void announceSleep() { m_willSleep.emit(); }

private:
    Signal<> m_willSleep;
};

} // namespace brimlet
