/*
 * Drives the plain keep-awake state against settings, the power port, the clock and a scheduler.
 * Each mutator changes the state, fires onStateChange, then calls apply, which recomputes the
 * hold, hands it to the power port only when it differs, and fires onChange. While a manual hold
 * runs, a one-second scheduled tick notices its end and re-arms itself.
 */
#include "core/awake/KeepAwakeModel.h"

#include "core/HapticFeedback.h"
#include "core/awake/PowerAsserting.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

namespace brimlet {
KeepAwakeModel::KeepAwakeModel(
    SettingsStore &settings, PowerAsserting &power, Clock &clock, Scheduler &scheduler)
    : m_settings(settings), m_power(power), m_clock(clock), m_scheduler(scheduler)
{
    m_state.keepsDisplayOn = m_settings.boolValue(SettingsKeys::keepAwakeDisplay);
    m_state.whileClaudeWorks = m_settings.boolValue(SettingsKeys::keepAwakeWhileClaude);
    // Any settings change triggers a reread; applySettings returns early when both flags stay as
    // they are.
    m_settingsConnection = m_settings.onChange([this](const std::string &) { applySettings(); });
}

Date KeepAwakeModel::now() const
{
    return m_clock.now();
}

void KeepAwakeModel::setClaudeIsWorking(bool working)
{
    if (working == m_state.claudeIsWorking) {
        return;
    }
    m_state.claudeIsWorking = working;
    onStateChange();
    apply();
}

void KeepAwakeModel::setWhileClaudeWorks(bool allowed)
{
    m_settings.set(SettingsKeys::keepAwakeWhileClaude, allowed);
}

void KeepAwakeModel::start(std::optional<Seconds> duration)
{
    m_state.start(duration, now());
    onStateChange();
    apply();
    scheduleTick();
}

void KeepAwakeModel::stop()
{
    // Cancels the pending tick first so it does not run against the stopped state.
    m_tickTask.cancel();
    m_state.stop();
    onStateChange();
    apply();
}

void KeepAwakeModel::adjust(long long steps)
{
    m_state.adjust(steps, now());
    onStateChange();
    // Only the end time moves and the hold stays manual, so apply and the power port are skipped.
    onChange();
}

void KeepAwakeModel::step(long long steps, HapticFeedback &haptic)
{
    const std::optional<Seconds> before = remaining();
    adjust(steps);
    // When a step leaves the time left as it was, as at the 12-hour limit once snapped, no haptic
    // plays.
    if (remaining() != before) {
        haptic.performAlignment();
    }
}

void KeepAwakeModel::tick()
{
    // Clears only a timed hold whose end has passed; apply still runs so an agent hold can take
    // over.
    if (!m_state.isManualActive(now()) && m_state.endsAt) {
        m_state.stop();
        onStateChange();
    }
    apply();
}

void KeepAwakeModel::scheduleTick()
{
    // Each tick schedules the next only while a manual hold is on, so the loop ends by itself
    // after expiry or stop.
    m_tickTask = m_scheduler.after(kTickInterval, [this] {
        tick();
        if (isOn()) {
            scheduleTick();
        }
    });
}

void KeepAwakeModel::apply()
{
    const auto hold = m_state.hold(now());
    // The port is called only on a real change, so ticks once a second do not re-take holds.
    if (hold != m_hold) {
        m_hold = hold;
        onStateChange();
        m_power.apply(m_hold);
    }
    onChange();
}

void KeepAwakeModel::applySettings()
{
    const bool display = m_settings.boolValue(SettingsKeys::keepAwakeDisplay);
    const bool whileClaude = m_settings.boolValue(SettingsKeys::keepAwakeWhileClaude);
    if (display == m_state.keepsDisplayOn && whileClaude == m_state.whileClaudeWorks) {
        return;
    }
    m_state.keepsDisplayOn = display;
    m_state.whileClaudeWorks = whileClaude;
    onStateChange();
    apply();
}

} // namespace brimlet
