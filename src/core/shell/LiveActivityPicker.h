#pragma once

#include "core/Clock.h"

#include <optional>
#include <string_view>

namespace brimlet {

/// What the closed island shows beside the notch, in precedence order. The first two are alerts:
/// the island drops down for them.
enum class LiveActivityKind {
    TimerAlert,
    ClaudeAlert,
    ClaudeFinished,
    Metronome,
    Timer,
    Music,
    ClaudeWorking,
    KeepAwake,
    None,
};

/// Which of music and timer wins when both are active.
enum class LiveActivityPriority { Music, Timer };

namespace live_activity_priority {
/// "music" or "timer".
std::string_view rawValue(LiveActivityPriority priority);
/// Exactly "music" or "timer"; any other text is none.
std::optional<LiveActivityPriority> fromRawValue(std::string_view text);
} // namespace live_activity_priority

/// Everything that wants the closed island at one moment.
struct LiveActivityCandidates {
    bool isShowingDone = false;
    bool claudeAlert = false;
    bool claudeFinished = false;
    bool claudeWorking = false;
    bool keepAwake = false;
    bool metronomeActive = false;
    bool timerActive = false;
    bool musicActive = false;
    LiveActivityPriority priority = LiveActivityPriority::Music;

    friend bool operator==(
        const LiveActivityCandidates &, const LiveActivityCandidates &) = default;
};

struct LiveActivityPicker {
    static LiveActivityKind pick(const LiveActivityCandidates &candidates);
};

/// A paused track keeps its place beside the notch for a little while.
struct MusicLiveActivity {
    static constexpr Seconds kPausedGrace{10};

    /// \p trackIsPlaying is none when no track is shown. A pause time in the future counts as
    /// active.
    static bool isActive(
        std::optional<bool> trackIsPlaying, std::optional<Date> pausedSince, Date now);
};

} // namespace brimlet
