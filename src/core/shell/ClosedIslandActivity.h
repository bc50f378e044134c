#pragma once

#include "core/Clock.h"
#include "core/shell/LiveActivityPicker.h"

#include <optional>

namespace brimlet {

class LiveActivityMetrics;
class SettingsStore;
struct IslandModels;

/// What the models say at one moment, as far as the closed island cares.
struct IslandReadings {
    bool timerShowingDone = false;
    /// The whole length of the countdown; none without one.
    std::optional<Seconds> countdownDuration;
    /// Whether the shown track plays; none without a track.
    std::optional<bool> musicTrackIsPlaying;
    std::optional<Date> musicPausedSince;
    bool metronomeRunning = false;

    struct Agents {
        /// Some session waits for approval, past the moment its request is given to arrive.
        bool waitingForApproval = false;
        bool hasPendingRequests = false;
        bool hasFinished = false;
        bool hasWorking = false;
        friend bool operator==(const Agents &, const Agents &) = default;
    };
    /// None without an agents model.
    std::optional<Agents> agents;
    /// Whether a manual keep-awake hold is on, by the keep-awake model's own clock; none without
    /// a keep-awake model. A hold taken only for a working agent does not count.
    std::optional<bool> manualKeepAwake;

    friend bool operator==(const IslandReadings &, const IslandReadings &) = default;
};

/// The closed island's live activity and the width of its wing on each side of the notch.
struct ClosedIslandActivity {
    LiveActivityKind kind = LiveActivityKind::None;
    /// None for alerts and for no activity.
    std::optional<double> wingWidth;

    bool isAlert() const
    {
        return kind == LiveActivityKind::TimerAlert || kind == LiveActivityKind::ClaudeAlert;
    }

    friend bool operator==(const ClosedIslandActivity &, const ClosedIslandActivity &) = default;
};

IslandReadings readIsland(const IslandModels &models, Date now);

/// Picks the closed island's activity from \p readings and the user's switches in \p settings,
/// read afresh on every call.
ClosedIslandActivity closedIslandActivity(const IslandReadings &readings,
    const SettingsStore &settings, Date now, const LiveActivityMetrics &metrics);

inline ClosedIslandActivity closedIslandActivity(const IslandModels &models,
    const SettingsStore &settings, Date now, const LiveActivityMetrics &metrics)
{
    return closedIslandActivity(readIsland(models, now), settings, now, metrics);
}

} // namespace brimlet
