/*
 * Maps settings text to the music/timer priority and back, and picks one live activity from the
 * candidate flags. pick tests the flags from the top and returns at the first one set, so the two
 * alerts beat everything and only music and timer swap order with the priority. MusicLiveActivity
 * decides whether a paused track still counts as a music candidate.
 */
#include "core/shell/LiveActivityPicker.h"

namespace brimlet {

namespace live_activity_priority {

std::string_view rawValue(LiveActivityPriority priority)
{
    switch (priority) {
    case LiveActivityPriority::Music:
        return "music";
    case LiveActivityPriority::Timer:
        return "timer";
    }
    // Reached only for a value outside the enum; it falls back to music.
    return "music";
}

std::optional<LiveActivityPriority> fromRawValue(std::string_view text)
{
    // The match is exact and case-sensitive: "Music" gives none.
    if (text == "music") {
        return LiveActivityPriority::Music;
    }
    if (text == "timer") {
        return LiveActivityPriority::Timer;
    }
    return std::nullopt;
}

} // namespace live_activity_priority

LiveActivityKind LiveActivityPicker::pick(const LiveActivityCandidates &candidates)
{
    if (candidates.isShowingDone) {
        return LiveActivityKind::TimerAlert;
    }
    if (candidates.claudeAlert) {
        return LiveActivityKind::ClaudeAlert;
    }
    if (candidates.claudeFinished) {
        return LiveActivityKind::ClaudeFinished;
    }
    if (candidates.metronomeActive) {
        return LiveActivityKind::Metronome;
    }
    // With both music and timer active, priority Timer shows the timer and Music shows music; with
    // only one active, that one shows under either priority.
    if (candidates.priority == LiveActivityPriority::Music) {
        if (candidates.musicActive) {
            return LiveActivityKind::Music;
        }
        if (candidates.timerActive) {
            return LiveActivityKind::Timer;
        }
    } else {
        if (candidates.timerActive) {
            return LiveActivityKind::Timer;
        }
        if (candidates.musicActive) {
            return LiveActivityKind::Music;
        }
    }
    // Agent work and keep-awake show only when nothing above them wants the island.
    if (candidates.claudeWorking) {
        return LiveActivityKind::ClaudeWorking;
    }
    if (candidates.keepAwake) {
        return LiveActivityKind::KeepAwake;
    }
    return LiveActivityKind::None;
}

bool MusicLiveActivity::isActive(
    std::optional<bool> trackIsPlaying, std::optional<Date> pausedSince, Date now)
{
    // With no track shown a pause time does not matter.
    if (!trackIsPlaying) {
        return false;
    }
    if (*trackIsPlaying) {
        return true;
    }
    if (!pausedSince) {
        return false;
    }
    // A track paused 9 seconds ago is still active, and one paused 10 seconds ago is not; a pause
    // in the future gives a negative span and stays active.
    return now - *pausedSince < kPausedGrace;
}

} // namespace brimlet
