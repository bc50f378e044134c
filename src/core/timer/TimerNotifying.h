#pragma once

#include "core/Clock.h"

namespace brimlet {

/// Where the timer posts its "Timer done" notification.
class TimerNotifying
{
public:
    TimerNotifying() = default;
    TimerNotifying(const TimerNotifying &) = delete;
    TimerNotifying &operator=(const TimerNotifying &) = delete;
    virtual ~TimerNotifying() = default;

    /// Asks to be allowed to show notifications; the answer is not awaited.
    virtual void requestPermission() = 0;
    /// Posts that a countdown of \p duration has finished, replacing the previous such notice.
    virtual void timerFinished(Seconds duration) = 0;
};

} // namespace brimlet
