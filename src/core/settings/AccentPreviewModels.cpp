#include "core/settings/AccentPreviewModels.h"

#include "core/settings/SettingsKeys.h"

namespace brimlet {
namespace {

/// The program's defaults with a timer that ends in silence. They are defaults rather than stored
/// values, so even the private store is never written.
SettingsDictionary silentTimerDefaults()
{
    SettingsDictionary defaults = SettingsKeys::defaults();
    defaults[std::string(SettingsKeys::timerSound)] = std::string("None");
    defaults[std::string(SettingsKeys::timerNotifications)] = false;
    return defaults;
}

} // namespace

ScreenMetrics AccentPreviewModels::screen()
{
    return {{0, 0, 1512, 982}, 32, 663.5, 663.5, 33};
}

AccentPreviewModels::AccentPreviewModels(
    SettingsStore &settings, const TextMeasure &measure, Clock &clock, Scheduler &scheduler)
    : m_clock(clock), m_scheduler(scheduler), m_privateSettings({}, silentTimerDefaults()),
      m_timer(nullptr, m_privateSettings, clock, scheduler, m_silence, m_silence),
      m_music(m_privateSettings, m_players, m_players, m_players, m_covers, clock, scheduler),
      m_metronome(m_privateSettings, m_output, scheduler, clock, m_output),
      m_keepAwake(m_privateSettings, m_silence, clock, scheduler),
      m_rack(m_privateSettings, m_silence), m_sampler(m_system, scheduler),
      m_viewModel(NotchGeometry(screen()), contentModels().island(), settings, measure, clock)
{
    m_timer.select(kTimerMinutes);
    m_timer.start();
    // The island shows what the models report at the view model's clock; move it on with them.
    m_timerConnection =
        m_timer.onPresentationChange.connect([this] { m_viewModel.setClock(m_clock.now()); });
}

IslandContentModels AccentPreviewModels::contentModels()
{
    return {.timer = m_timer,
        .rack = m_rack,
        .music = m_music,
        .metronome = m_metronome,
        .agents = nullptr,
        .keepAwake = m_keepAwake,
        .sampler = m_sampler,
        .settings = m_privateSettings,
        .clock = m_clock,
        .scheduler = m_scheduler,
        .haptic = m_silence};
}

} // namespace brimlet
