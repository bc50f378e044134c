#include "core/shell/ModelLifecycle.h"

#include "core/awake/KeepAwakeModel.h"
#include "core/metronome/MetronomeModel.h"
#include "core/music/MusicModel.h"

namespace brimlet {

ModelLifecycle::ModelLifecycle(IslandModels models) : m_models(models)
{
    if (m_models.agents) {
        m_agentsConnection = m_models.agents->connectChange([this] { agentsChanged(); });
    }
}

void ModelLifecycle::start()
{
    if (m_models.agents) {
        m_models.agents->start();
    }
    m_models.music.startObservingSpotify();
}

void ModelLifecycle::stop()
{
    m_agentsConnection.disconnect();
    m_models.music.setNeeded(false);
    m_models.metronome.stop();
    if (m_models.agents) {
        m_models.agents->stop();
    }
    if (m_models.keepAwake) {
        m_models.keepAwake->stop();
        m_models.keepAwake->setClaudeIsWorking(false);
    }
}

void ModelLifecycle::agentsChanged()
{
    if (m_models.keepAwake && m_models.agents) {
        m_models.keepAwake->setClaudeIsWorking(m_models.agents->hasWorkingSession());
    }
}

} // namespace brimlet
