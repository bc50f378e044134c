/*
 * Drives the single timer. Actions update an optional Countdown and the done flag, with
 * onStateChange for each real change and onPresentationChange for the closed island. m_finishTask
 * is kept aimed at the running countdown's end and is cancelled when it pauses or goes. When that
 * task fires, finishIfDue either waits again or clears the countdown and raises the done alert,
 * which m_alertTask clears after kDoneAlertDuration.
 */
#include "core/timer/TimerModel.h"

#include "core/HapticFeedback.h"
#include "core/SoundPlaying.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/timer/TimerLengths.h"
#include "core/timer/TimerNotifying.h"

#include <algorithm>

namespace brimlet {
TimerModel::TimerModel(TimerNotifying *notifier, SettingsStore &settings, Clock &clock,
    Scheduler &scheduler, SoundPlaying &sound, HapticFeedback &haptic)
    : m_notifier(notifier), m_settings(settings), m_clock(clock), m_scheduler(scheduler),
      m_sound(sound), m_haptic(haptic)
{
}

Date TimerModel::now() const
{
    return m_clock.now();
}

void TimerModel::select(int minutes)
{
    const int clamped =
        std::clamp(minutes, TimerLengths::kMinutes.front(), TimerLengths::kMinutes.back());
    if (clamped != m_selectedMinutes) {
        m_selectedMinutes = clamped;
        onStateChange();
    }
}

void TimerModel::adjustSelection(long long steps)
{
    const int adjusted = TimerLengths::adjust(m_selectedMinutes, steps);
    // Returns early, so neither the signal nor the haptic fires when a step lands on the current
    // length, as when stepping up from 180.
    if (adjusted == m_selectedMinutes) {
        return;
    }
    m_selectedMinutes = adjusted;
    onStateChange();
    m_haptic.performAlignment();
}

void TimerModel::start()
{
    start(Seconds(m_selectedMinutes * 60.0));
}

void TimerModel::restart()
{
    if (m_lastDuration) {
        start(*m_lastDuration);
    }
}

void TimerModel::start(Seconds duration)
{
    // The done alert is dropped before the new countdown is set, so the two never exist together.
    clearDone();
    if (m_settings.boolValue(SettingsKeys::timerNotifications) && m_notifier) {
        m_notifier->requestPermission();
    }
    // scheduleFinish must come after this, because it reads m_countdown.
    setCountdown(Countdown(duration, m_clock.now()));
    scheduleFinish();
    onPresentationChange();
}

void TimerModel::pause()
{
    if (m_countdown) {
        m_countdown->pause(m_clock.now());
        onStateChange();
    }
    // Cancelled even when there is no countdown, so a paused timer never wakes.
    m_finishTask.cancel();
}

void TimerModel::resume()
{
    if (m_countdown) {
        m_countdown->resume(m_clock.now());
        onStateChange();
    }
    scheduleFinish();
}

void TimerModel::add(int minutes)
{
    if (m_countdown) {
        m_countdown->extend(Seconds(minutes * 60.0), m_clock.now());
        onStateChange();
    }
    // Rescheduled because extending moves the end time.
    scheduleFinish();
    onPresentationChange();
}

void TimerModel::cancel()
{
    m_finishTask.cancel();
    setCountdown(std::nullopt);
    clearDone();
    onPresentationChange();
}

void TimerModel::dismissDone()
{
    clearDone();
    onPresentationChange();
}

void TimerModel::scheduleFinish()
{
    m_finishTask.cancel();
    if (!m_countdown || m_countdown->isPaused()) {
        return;
    }
    // A countdown already past its end has zero remaining, so the task is scheduled with no delay.
    m_finishTask =
        m_scheduler.after(m_countdown->remaining(m_clock.now()), [this] { finishIfDue(); });
}

void TimerModel::finishIfDue()
{
    if (!m_countdown) {
        scheduleFinish();
        return;
    }
    const Date now = m_clock.now();
    bool finished = false;
    // Reads the phase directly: a running countdown is due once endsAt ≤ now, and a paused one
    // only when it was frozen at exactly zero.
    if (const auto *paused = std::get_if<Countdown::Paused>(&m_countdown->phase)) {
        finished = paused->remaining == Seconds(0);
    } else {
        finished = std::get<Countdown::Running>(m_countdown->phase).endsAt <= now;
    }
    if (!finished) {
        // Not yet due, as after an extension, so it waits again for what remains.
        scheduleFinish();
        return;
    }
    m_finishTask.cancel();
    // Read before setCountdown clears the countdown, then kept as the length for restart and the
    // done caption.
    const Seconds duration = m_countdown->duration;
    setCountdown(std::nullopt);
    if (m_lastDuration != duration) {
        m_lastDuration = duration;
        onStateChange();
    }
    setShowingDone(true);
    // No sound plays when the setting is missing or reads "None".
    if (const auto sound = m_settings.textValue(SettingsKeys::timerSound);
        sound && *sound != "None") {
        m_sound.play(*sound);
    }
    if (m_settings.boolValue(SettingsKeys::timerNotifications) && m_notifier) {
        m_notifier->timerFinished(duration);
    }
    m_alertTask = m_scheduler.after(kDoneAlertDuration, [this] {
        clearDone();
        onPresentationChange();
    });
    onPresentationChange();
}

void TimerModel::clearDone()
{
    m_alertTask.cancel();
    setShowingDone(false);
}

void TimerModel::setCountdown(std::optional<Countdown> countdown)
{
    // Countdown's defaulted equality compares duration and phase, so setting an equal value emits
    // nothing.
    if (countdown != m_countdown) {
        m_countdown = std::move(countdown);
        onStateChange();
    }
}

void TimerModel::setShowingDone(bool showing)
{
    if (showing != m_isShowingDone) {
        m_isShowingDone = showing;
        onStateChange();
    }
}

} // namespace brimlet
