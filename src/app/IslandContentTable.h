#pragma once

#include "core/shell/IslandContentModels.h"
#include "ui/shell/IslandPresenter.h"

namespace brimlet {

/// The content view of every island state, each built over \p models when its state is shown.
/// A state without an entry shows the bare island.
IslandContents islandContentTable(const IslandContentModels &models);

} // namespace brimlet
