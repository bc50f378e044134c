#pragma once

#include "core/shell/IslandContentModels.h"
#include "ui/rack/WidgetViewFactory.h"

namespace brimlet {

/// The view of every rack widget that has one, each built over \p models. A widget without an
/// entry leaves its slot empty; without agents, so do the agents' sessions and usage tiles.
WidgetViewFactory rackWidgetViews(const IslandContentModels &models);

} // namespace brimlet
