#pragma once

#include "core/Signal.h"
#include "core/shell/IslandModels.h"

namespace brimlet {

/// Starts and stops the models the island shows, apart from the island's window: the agent
/// monitors and following Spotify at start; music data, the metronome, the agent monitors and
/// keep-awake at stop. From construction on, keep-awake's agent flag follows whether some agent
/// session works, so the machine stays awake only through that flag.
class ModelLifecycle
{
public:
    /// The models must outlive this.
    explicit ModelLifecycle(IslandModels models);
    ModelLifecycle(const ModelLifecycle &) = delete;
    ModelLifecycle &operator=(const ModelLifecycle &) = delete;

    /// Starts the Claude monitor, then the Codex monitor, then follows Spotify.
    void start();
    /// Ends music data, the metronome, the agent monitors and keep-awake with its agent flag;
    /// agent changes no longer reach keep-awake.
    void stop();

private:
    void agentsChanged();

    IslandModels m_models;
    Connection m_agentsConnection;
};

} // namespace brimlet
