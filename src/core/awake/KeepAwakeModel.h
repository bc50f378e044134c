#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/Signal.h"
#include "core/awake/KeepAwakeState.h"

#include <optional>

namespace brimlet {

class HapticFeedback;
class PowerAsserting;
class SettingsStore;

/// Keeps the machine awake: manual holds for a time or until stopped, and a hold while an agent
/// session works when the user allows it. Hands every change of the derived hold to the power port
/// and ticks once a second while a manual hold is in force, so its expiry is noticed.
class KeepAwakeModel
{
public:
    static constexpr Seconds kTickInterval{1};

    /// Reads the two keep-awake settings and follows their changes; takes no hold yet.
    /// The services must outlive the model.
    KeepAwakeModel(
        SettingsStore &settings, PowerAsserting &power, Clock &clock, Scheduler &scheduler);
    KeepAwakeModel(const KeepAwakeModel &) = delete;
    KeepAwakeModel &operator=(const KeepAwakeModel &) = delete;

    const KeepAwakeState &state() const { return m_state; }
    /// The hold last handed to the power port.
    const std::optional<KeepAwakeHold> &hold() const { return m_hold; }
    /// The model's clock; the island compares the state's end time with it.
    Date now() const;
    /// A manual hold is in force; the agent hold does not count.
    bool isOn() const { return m_state.isManualActive(now()); }
    /// Time left of a timed manual hold.
    std::optional<Seconds> remaining() const { return m_state.remaining(now()); }

    bool claudeIsWorking() const { return m_state.claudeIsWorking; }
    /// Setting the value it already has does nothing at all.
    void setClaudeIsWorking(bool working);
    bool whileClaudeWorks() const { return m_state.whileClaudeWorks; }
    /// Writes the setting only; the state follows the settings change.
    void setWhileClaudeWorks(bool allowed);

    /// Starts or replaces the manual hold; none means until stopped.
    void start(std::optional<Seconds> duration);
    void stop();
    /// Moves a running timed hold by whole 15-minute steps; never changes the power hold.
    void adjust(long long steps);
    /// Adjusts by \p steps and plays the haptic when the time left changed.
    void step(long long steps, HapticFeedback &haptic);
    /// One step of the tick loop: clears an expired manual hold and re-applies.
    void tick();

    /// After every change the island must see (once a second while a manual hold runs).
    Signal<> onChange;
    /// After the state or the hold changed.
    Signal<> onStateChange;

private:
    void apply();
    void applySettings();
    void scheduleTick();

    SettingsStore &m_settings;
    PowerAsserting &m_power;
    Clock &m_clock;
    Scheduler &m_scheduler;

    KeepAwakeState m_state;
    std::optional<KeepAwakeHold> m_hold;
    Task m_tickTask;
    Connection m_settingsConnection;
};

} // namespace brimlet
