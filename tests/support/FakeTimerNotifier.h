#pragma once

#include "core/timer/TimerNotifying.h"

#include <functional>
#include <vector>

namespace brimlet {

/// Records permission requests and finish notices.
class FakeTimerNotifier final : public TimerNotifying
{
public:
    void requestPermission() override { ++permissionRequests; }
    void timerFinished(Seconds duration) override
    {
        finished.push_back(duration);
        if (onFinished) {
            onFinished();
        }
    }

    int permissionRequests = 0;
    std::vector<Seconds> finished;
    /// Called after each finish notice, for tests that check the order of effects.
    std::function<void()> onFinished;
};

} // namespace brimlet
