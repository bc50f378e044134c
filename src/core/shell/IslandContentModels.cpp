/*
 * Narrows the full model set to the window's part: the rack and agents pass as their shell
 * interfaces, and keep-awake becomes a pointer.
 */
#include "core/shell/IslandContentModels.h"

#include "core/agents/AgentsModel.h"
#include "core/rack/RackModel.h"

namespace brimlet {

IslandModels IslandContentModels::island() const
{
    return {.timer = timer,
        .rack = rack,
        .music = music,
        .metronome = metronome,
        .agents = agents,
        .keepAwake = &keepAwake};
}

} // namespace brimlet
