/*
 * Decides which live activity the closed island shows and how wide its wings are. readIsland first
 * copies the models' state at one moment into IslandReadings. closedIslandActivity then gates each
 * reading with its user switch, passes the resulting LiveActivityCandidates to
 * LiveActivityPicker::pick, and sizes the wing for the chosen kind from LiveActivityMetrics.
 */
#include "core/shell/ClosedIslandActivity.h"

#include "core/awake/KeepAwakeModel.h"
#include "core/metronome/MetronomeModel.h"
#include "core/music/MusicModel.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/IslandModels.h"
#include "core/shell/LiveActivityMetrics.h"
#include "core/timer/TimerModel.h"

#include <algorithm>

namespace brimlet {

IslandReadings readIsland(const IslandModels &models, Date now)
{
    IslandReadings readings;
    readings.timerShowingDone = models.timer.isShowingDone();
    if (const auto &countdown = models.timer.countdown()) {
        readings.countdownDuration = countdown->duration;
    }
    if (const auto &track = models.music.track()) {
        readings.musicTrackIsPlaying = track->isPlaying;
    }
    readings.musicPausedSince = models.music.pausedSince();
    readings.metronomeRunning = models.metronome.isRunning();
    // The agents and keep-awake models are optional; without them their readings stay none and
    // their candidates stay off.
    if (models.agents) {
        const auto waits = models.agents->approvalWaits();
        // any_of is false for an empty list, so approval counts only once some wait is shown at
        // now.
        readings.agents = IslandReadings::Agents{
            std::any_of(waits.begin(), waits.end(),
                [now](const ApprovalWait &wait) { return wait.isShownAt(now); }),
            models.agents->hasPendingRequests(),
            models.agents->hasFinishedSession(),
            models.agents->hasWorkingSession(),
        };
    }
    if (models.keepAwake) {
        readings.manualKeepAwake = models.keepAwake->isOn();
    }
    return readings;
}

ClosedIslandActivity closedIslandActivity(const IslandReadings &readings,
    const SettingsStore &settings, Date now, const LiveActivityMetrics &metrics)
{
    LiveActivityCandidates candidates;
    candidates.musicActive = settings.boolValue(SettingsKeys::musicLiveActivity)
        && MusicLiveActivity::isActive(
            readings.musicTrackIsPlaying, readings.musicPausedSince, now);
    // Only the exact text "timer" gives timer priority; a missing setting or any other text,
    // "Timer" included, gives music.
    candidates.priority = settings.textValue(SettingsKeys::liveActivityPriority) == "timer"
        ? LiveActivityPriority::Timer
        : LiveActivityPriority::Music;
    if (const auto &agents = readings.agents) {
        // Either a shown approval wait or a pending request raises the alert, but only while the
        // alerts switch is on.
        candidates.claudeAlert = settings.boolValue(SettingsKeys::claudeApprovalAlerts)
            && (agents->waitingForApproval || agents->hasPendingRequests);
        candidates.claudeFinished =
            settings.boolValue(SettingsKeys::claudeFinishedActivity) && agents->hasFinished;
        candidates.claudeWorking =
            settings.boolValue(SettingsKeys::claudeWorkingActivity) && agents->hasWorking;
    }
    candidates.keepAwake = settings.boolValue(SettingsKeys::keepAwakeLiveActivity)
        && readings.manualKeepAwake.value_or(false);
    candidates.isShowingDone = readings.timerShowingDone;
    candidates.metronomeActive = readings.metronomeRunning;
    // A countdown counts as active whenever one exists, whatever time it has left.
    candidates.timerActive = readings.countdownDuration.has_value();

    ClosedIslandActivity activity;
    activity.kind = LiveActivityPicker::pick(candidates);
    // Alerts and no activity leave wingWidth empty; music gets a fixed width, and the other kinds
    // get a width computed by metrics.
    switch (activity.kind) {
    case LiveActivityKind::TimerAlert:
    case LiveActivityKind::ClaudeAlert:
    case LiveActivityKind::None:
        break;
    case LiveActivityKind::ClaudeFinished:
        activity.wingWidth = metrics.claudeFinishedWing();
        break;
    case LiveActivityKind::Metronome:
        activity.wingWidth = metrics.metronomeWing();
        break;
    case LiveActivityKind::Timer:
        // The timer's width depends on the countdown's whole length; without a countdown reading,
        // the width stays none.
        if (readings.countdownDuration) {
            activity.wingWidth = metrics.wingWidth(*readings.countdownDuration);
        }
        break;
    case LiveActivityKind::Music:
        activity.wingWidth = LiveActivityMetrics::kMusicWing;
        break;
    case LiveActivityKind::ClaudeWorking:
        activity.wingWidth = metrics.claudeWorkingWing();
        break;
    case LiveActivityKind::KeepAwake:
        activity.wingWidth = metrics.keepAwakeWing();
        break;
    }
    return activity;
}

} // namespace brimlet
