/*
 * Starts and stops the island's models together and keeps two derived inputs in step: whether
 * music is needed, from the rack layout or the live-activity setting, and keep-awake's idea of
 * agent work. Construction subscribes to agent changes. start evaluates music need, subscribes to
 * settings and starts agents and Spotify observation. stop disconnects both subscriptions and
 * winds every model down.
 */
#include "core/shell/ModelLifecycle.h"

#include "core/awake/KeepAwakeModel.h"
#include "core/metronome/MetronomeModel.h"
#include "core/music/MusicModel.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

namespace brimlet {

ModelLifecycle::ModelLifecycle(IslandModels models, SettingsStore &settings)
    : m_models(models), m_settings(settings)
{
    if (m_models.agents) {
        // Connected at construction rather than in start; only stop disconnects it, and its
        // handler does nothing without keep-awake.
        m_agentsConnection = m_models.agents->connectChange([this] { agentsChanged(); });
    }
}

void ModelLifecycle::start()
{
    // Evaluated once up front, since the subscription only reacts to later changes.
    updateMusicNeed();
    // The rack writes its layout to the settings, so this also sees the music widget come and go.
    m_settingsConnection = m_settings.onChange([this](const std::string &) { updateMusicNeed(); });
    if (m_models.agents) {
        m_models.agents->start();
    }
    m_models.music.startObservingSpotify();
}

void ModelLifecycle::stop()
{
    m_agentsConnection.disconnect();
    m_settingsConnection.disconnect();
    // Set after the settings subscription is gone, so no later settings change turns music back
    // on.
    m_models.music.setNeeded(false);
    m_models.metronome.stop();
    if (m_models.agents) {
        m_models.agents->stop();
    }
    if (m_models.keepAwake) {
        m_models.keepAwake->stop();
        // Cleared as well, since agent changes no longer arrive to do it.
        m_models.keepAwake->setClaudeIsWorking(false);
    }
}

void ModelLifecycle::agentsChanged()
{
    if (m_models.keepAwake && m_models.agents) {
        m_models.keepAwake->setClaudeIsWorking(m_models.agents->hasWorkingSession());
    }
}

void ModelLifecycle::updateMusicNeed()
{
    // Any settings key re-runs this; music is needed if the rack shows its widget or the setting
    // is on, and it is not needed only when both are off.
    m_models.music.setNeeded(m_models.rack.layout().contains(WidgetID::Music)
        || m_settings.boolValue(SettingsKeys::musicLiveActivity));
}

} // namespace brimlet
