#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/Signal.h"
#include "core/timer/Countdown.h"

#include <array>
#include <optional>

namespace brimlet {

class HapticFeedback;
class SettingsStore;
class SoundPlaying;
class TimerNotifying;

/// The island's one countdown timer: starts, pauses, extends and cancels countdowns, wakes at the
/// end time to raise the done alert for a while, plays the chosen sound and posts a notification.
///
/// A countdown and the done alert never exist together.
class TimerModel
{
public:
    static constexpr std::array<int, 3> kPresetMinutes{5, 15, 25};
    static constexpr Seconds kDoneAlertDuration{15};

    /// \p notifier may be null (no notifications); the other services must outlive the model.
    TimerModel(TimerNotifying *notifier, SettingsStore &settings, Clock &clock,
        Scheduler &scheduler, SoundPlaying &sound, HapticFeedback &haptic);
    TimerModel(const TimerModel &) = delete;
    TimerModel &operator=(const TimerModel &) = delete;

    /// The countdown in progress, running or paused; none when idle or while the done alert shows.
    const std::optional<Countdown> &countdown() const { return m_countdown; }
    bool isShowingDone() const { return m_isShowingDone; }
    /// The length in whole minutes that the picker shows and start() uses.
    int selectedMinutes() const { return m_selectedMinutes; }
    /// The whole length of the countdown that finished last.
    std::optional<Seconds> lastDuration() const { return m_lastDuration; }
    bool isLiveActivityVisible() const { return m_countdown.has_value(); }
    /// The model's clock, for views that read the countdown at the present moment.
    Date now() const;

    /// Stores \p minutes clamped to the table's first and last entries, not snapped to it.
    void select(int minutes);
    /// Moves through the lengths table; a haptic marks each real change.
    void adjustSelection(long long steps);
    void start();
    /// Starts again with the last finished length; nothing without one.
    void restart();
    void pause();
    void resume();
    /// Extends by whole minutes; a countdown with no time left becomes a new one of that length.
    void add(int minutes);
    void cancel();
    void dismissDone();
    /// Finishes the countdown only when its time is up; otherwise waits again for the rest.
    void finishIfDue();

    /// After every change that may alter what the closed island shows.
    Signal<> onPresentationChange;
    /// After any readable value above really changed (pause, resume and add always report).
    Signal<> onStateChange;

private:
    void start(Seconds duration);
    void scheduleFinish();
    void clearDone();
    void setCountdown(std::optional<Countdown> countdown);
    void setShowingDone(bool showing);

    TimerNotifying *m_notifier;
    SettingsStore &m_settings;
    Clock &m_clock;
    Scheduler &m_scheduler;
    SoundPlaying &m_sound;
    HapticFeedback &m_haptic;

    std::optional<Countdown> m_countdown;
    bool m_isShowingDone = false;
    int m_selectedMinutes = 5;
    std::optional<Seconds> m_lastDuration;
    Task m_finishTask;
    Task m_alertTask;
};

} // namespace brimlet
