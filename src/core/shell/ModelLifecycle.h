#pragma once

#include "core/Signal.h"
#include "core/shell/IslandModels.h"

namespace brimlet {

class SettingsStore;

/// Starts and stops the models the island shows, apart from the island's window: music data
/// while it is needed, the agent monitors and following Spotify from start; music data, the
/// metronome, the agent monitors and keep-awake at stop. From construction on, keep-awake's agent
/// flag follows whether some agent session works, so the machine stays awake only through that
/// flag.
class ModelLifecycle
{
public:
    /// The models and \p settings must outlive this.
    ModelLifecycle(IslandModels models, SettingsStore &settings);
    ModelLifecycle(const ModelLifecycle &) = delete;
    ModelLifecycle &operator=(const ModelLifecycle &) = delete;

    /// Asks for music data while the rack holds the music widget or the music activity is on,
    /// looking again at every settings change; then starts the Claude monitor, then the Codex
    /// monitor, then follows Spotify.
    void start();
    /// Ends music data, the metronome, the agent monitors and keep-awake with its agent flag;
    /// agent and settings changes no longer reach them.
    void stop();

private:
    void agentsChanged();
    void updateMusicNeed();

    IslandModels m_models;
    SettingsStore &m_settings;
    Connection m_agentsConnection;
    Connection m_settingsConnection;
};

} // namespace brimlet
