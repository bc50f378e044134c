/*
 * Implements the keep-awake rules as pure functions of a moment passed in, with no clock of its
 * own.
 */
#include "core/awake/KeepAwakeState.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

void KeepAwakeState::start(std::optional<Seconds> duration, Date now)
{
    if (!duration) {
        endsAt.reset();
        isIndefinite = true;
        return;
    }
    double seconds = duration->count();
    // NaN would pass through clamp unchanged, so it becomes 1 s first; the clamp then turns zero
    // or negative durations into a 1 s hold.
    if (std::isnan(seconds)) {
        seconds = 1;
    }
    seconds = std::clamp(seconds, 1.0, kLongest.count());
    endsAt = now + toDateDuration(Seconds(seconds));
    isIndefinite = false;
}

void KeepAwakeState::stop()
{
    endsAt.reset();
    isIndefinite = false;
}

bool KeepAwakeState::isManualActive(Date now) const
{
    return isIndefinite || (endsAt && now < *endsAt);
}

std::optional<Seconds> KeepAwakeState::remaining(Date now) const
{
    // An end time equal to now already counts as ended.
    if (isIndefinite || !endsAt || !(now < *endsAt)) {
        return std::nullopt;
    }
    // Rounded to whole seconds but never below 1 while running: 0.4 s left reads as 1 s.
    return Seconds(std::max(1.0, std::round(Seconds(*endsAt - now).count())));
}

void KeepAwakeState::adjust(long long steps, Date now)
{
    const auto current = isIndefinite ? std::nullopt : remaining(now);
    if (!current) {
        return;
    }
    // Example: 22 min left is 1320 s, 1320/900 rounds to 1, so it snaps to 15 min; one step more
    // gives 30 min, and -5 steps clamp to 15 min.
    const double snapped = std::round(current->count() / kStep.count()) * kStep.count();
    // In floating point, so a huge step count cannot overflow before the clamp.
    const double target = static_cast<double>(steps) * kStep.count() + snapped;
    endsAt = now + toDateDuration(Seconds(std::clamp(target, kStep.count(), kLongest.count())));
}

std::optional<KeepAwakeHold> KeepAwakeState::hold(Date now) const
{
    if (isManualActive(now)) {
        // A manual hold takes the display choice; the agent hold never keeps the display on.
        return KeepAwakeHold{keepsDisplayOn, KeepAwakeHold::Reason::Manual};
    }
    if (whileClaudeWorks && claudeIsWorking) {
        return KeepAwakeHold{false, KeepAwakeHold::Reason::Claude};
    }
    return std::nullopt;
}

} // namespace brimlet
